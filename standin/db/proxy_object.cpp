/*
 * Holds an object's JSON record and answers from it on demand, without unpacking it into fields.
 * Lookups accept a missing or mistyped entry and fall back to an empty name or false. For filing,
 * the "data" entry is converted to items and replayed through the filer's write methods.
 */
#include "standin/db/proxy_object.h"

#include "standin/console.h"
#include "standin/db/dxf_filer.h"

TvDbProxyObject::TvDbProxyObject(nlohmann::json record) : record_(std::move(record)) {}

TvRxClass* TvDbProxyObject::desc() {
    static TvRxClass* cls = [] {
        TvDbObject::desc();
        // The factory is null, where TvDbPoint passes CreatePoint: a proxy can be constructed only
        // from a record.
        return newTvRxClass(u"TvDbProxyObject", u"TvDbObject", 0, 0, 0, nullptr, u"", u"", nullptr);
    }();
    return cls;
}

TvRxClass* TvDbProxyObject::isA() const { return desc(); }

std::u16string TvDbProxyObject::originalClassName() const {
    const auto it = record_.find("class");
    if (it == record_.end() || !it->is_string()) return u"";
    return standin::FromUtf8(it->get_ref<const std::string&>());
}

bool TvDbProxyObject::eraseAllowed() const {
    const auto it = record_.find("proxyFlags");
    // Only the lowest bit counts: flags 3 allow erasing, flags 2 do not.
    return it != record_.end() && it->is_number_integer() && (it->get<std::int64_t>() & 1) != 0;
}

Telv::ErrorStatus TvDbProxyObject::dxfOutFields(TvDbDxfFiler* filer) const {
    if (const Telv::ErrorStatus s = assertReadEnabled(); s != Telv::eOk) return s;
    auto* own = dynamic_cast<standin::db::ItemDxfFiler*>(filer);
    const auto it = record_.find("data");
    std::vector<standin::db::DxfItem> items;
    // The whole entry is converted before the first write, so malformed data leaves the filer
    // without a partial object.
    if (!own || it == record_.end() || !standin::db::ItemsFromJson(*it, &items, nullptr))
        return Telv::eNotApplicable;
    for (const standin::db::DxfItem& item : items) {
        switch (standin::db::KindOfGroup(item.group)) {
        case standin::db::DxfKind::Text: own->writeString(item.group, item.text.c_str()); break;
        case standin::db::DxfKind::Handle: own->writeHandle(item.group, item.handle); break;
        case standin::db::DxfKind::Int16:
        // writeInt32 picks the width from the group, and ItemsFromJson has already checked the
        // range, so a 16-bit item is accepted again.
        case standin::db::DxfKind::Int32: own->writeInt32(item.group, item.integer); break;
        case standin::db::DxfKind::Real: own->writeReal(item.group, item.real); break;
        case standin::db::DxfKind::Point: own->writePoint(item.group, item.point); break;
        case standin::db::DxfKind::Invalid: break;
        }
    }
    return own->filerStatus();
}

namespace {
const bool kProxyClassRegistered = TvDbProxyObject::desc() != nullptr;
}  // namespace
