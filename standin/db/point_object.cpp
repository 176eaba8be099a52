#include "standin/db/point_object.h"

#include <cmath>

#include "standin/db/dwg_filer.h"
#include "standin/db/dxf_filer.h"

namespace {
constexpr char16_t kSubclass[] = u"TvDbPoint";
constexpr int kNameGroup = 1;
constexpr int kPositionGroup = 10;

TvRxObject* CreatePoint() { return new TvDbPoint(); }
}  // namespace

TvRxClass* TvDbPoint::desc() {
    static TvRxClass* cls = [] {
        TvDbObject::desc();
        return newTvRxClass(kSubclass, u"TvDbObject", 0, 0, 0, &CreatePoint, u"POINT", u"",
                            nullptr);
    }();
    return cls;
}

TvRxClass* TvDbPoint::isA() const { return desc(); }

Telv::ErrorStatus TvDbPoint::setName(const std::u16string& name) {
    if (const Telv::ErrorStatus s = assertWriteEnabled(); s != Telv::eOk) return s;
    name_ = name;
    return Telv::eOk;
}

Telv::ErrorStatus TvDbPoint::setPosition(const TvGePoint3d& position) {
    // Bad coordinates are turned away before the object is asserted for write.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return Telv::eInvalidInput;
    if (const Telv::ErrorStatus s = assertWriteEnabled(); s != Telv::eOk) return s;
    position_ = position;
    return Telv::eOk;
}

Telv::ErrorStatus TvDbPoint::dwgOutFields(TvDbDwgFiler* filer) const {
    if (const Telv::ErrorStatus s = TvDbObject::dwgOutFields(filer); s != Telv::eOk) return s;
    // Reals need BufferDwgFiler's own writeReal, so another filer gets eNotApplicable, by then
    // with the base fields already written.
    auto* own = dynamic_cast<standin::db::BufferDwgFiler*>(filer);
    if (!own) return Telv::eNotApplicable;
    own->writeString(name_);
    own->writeReal(position_.x);
    own->writeReal(position_.y);
    own->writeReal(position_.z);
    // The filer's error lasts, so this one check covers the four writes above.
    return own->filerStatus();
}

Telv::ErrorStatus TvDbPoint::dwgInFields(TvDbDwgFiler* filer) {
    assertWriteEnabled();
    if (const Telv::ErrorStatus s = TvDbObject::dwgInFields(filer); s != Telv::eOk) return s;
    auto* own = dynamic_cast<standin::db::BufferDwgFiler*>(filer);
    if (!own) return Telv::eNotApplicable;
    // Reading into locals keeps the old name and position when the data ends early, for example
    // after x.
    std::u16string name;
    TvGePoint3d p;
    if (own->readString(&name) != Telv::eOk || own->readReal(&p.x) != Telv::eOk ||
        own->readReal(&p.y) != Telv::eOk || own->readReal(&p.z) != Telv::eOk)
        return own->filerStatus();
    name_ = std::move(name);
    position_ = p;
    return Telv::eOk;
}

Telv::ErrorStatus TvDbPoint::dxfOutFields(TvDbDxfFiler* filer) const {
    if (const Telv::ErrorStatus s = TvDbObject::dxfOutFields(filer); s != Telv::eOk) return s;
    auto* own = dynamic_cast<standin::db::ItemDxfFiler*>(filer);
    if (!own) return Telv::eNotApplicable;
    own->writeString(100, kSubclass);
    own->writeString(kNameGroup, name_.c_str());
    const double p[3] = {position_.x, position_.y, position_.z};
    own->writePoint(kPositionGroup, p);
    return own->filerStatus();
}

Telv::ErrorStatus TvDbPoint::dxfInFields(TvDbDxfFiler* filer) {
    assertWriteEnabled();
    if (const Telv::ErrorStatus s = TvDbObject::dxfInFields(filer); s != Telv::eOk) return s;
    if (!filer->atSubclassData(kSubclass)) return Telv::eUnexpectedDxfGroup;
    // At the end of the data readResBuf fails while the filer's status is still eOk, so that exit
    // means success. Name and position may come in either order or be absent, and a repeated group
    // overwrites the earlier value.
    for (;;) {
        resbuf item;
        if (filer->readResBuf(&item) != Telv::eOk) return filer->filerStatus();
        if (item.restype == kNameGroup) {
            name_ = item.resval.rstring;
        } else if (item.restype == kPositionGroup) {
            position_ = {item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]};
        } else {
            // Putting the item back lets the caller read the group that was not recognised here.
            filer->pushBackItem();
            return Telv::eUnexpectedDxfGroup;
        }
    }
}

namespace {
// Calling desc during static initialisation registers the class without an explicit call.
const bool kPointClassRegistered = TvDbPoint::desc() != nullptr;
}  // namespace
