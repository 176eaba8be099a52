// TvDbObject: open-state checks, the base object's own filing (handle,
// owner, reactor list) and the default notifications; the classes
// "TvGiDrawable" and "TvDbObject".
#include <cstdio>
#include <string>

#include "standin/console.h"
#include "standin/db/dwg_filer.h"
#include "standin/db/dxf_filer.h"
#include "standin/db/object_impl.h"
#include "standin/fault.h"

namespace {

// The two texts bracket the reactor handles in DXF output. dxfInFields compares them exactly, so
// changing either one makes records already written unreadable as reactor lists.
constexpr char16_t kReactorsOpen[] = u"{TELV_REACTORS";
constexpr char16_t kReactorsClose[] = u"}";
// More reactors than this in a DWG record means the record is damaged.
constexpr std::int32_t kMaxReactors = 1 << 20;

void Diagnose(const TvDbObject* object, const char* what) {
    const TvRxClass* cls = object->isA();
    const std::string name = cls ? standin::ToUtf8(cls->name()) : std::string("?");
    const std::string line = "telvane: object " + standin::db::FormatHandle(object->handle()) +
                             " (" + name + ") " + what + "\n";
    standin::ConsoleError(line);
}

// The base filing operations fail by injection as a filer error; the
// object's name for a rule is its handle in hexadecimal ("dxfOutFields@2A").
bool Faulted(standin::FaultOperation operation, const TvDbObject* object) {
    return standin::FaultHit(operation, object, [object] {
        return standin::FromUtf8(standin::db::FormatHandle(object->handle()));
    });
}

// The parent is given by name, so TvRxObject is registered before the class that refers to it.
TvRxClass* RegisterDrawableClass() {
    TvRxObject::desc();
    return newTvRxClass(u"TvGiDrawable", u"TvRxObject", 0, 0, 0, nullptr, u"", u"", nullptr);
}

}  // namespace

TvDbObject::TvDbObject() : impl_(new TvDbObjectImpl) {}
TvDbObject::~TvDbObject() { delete impl_; }

// The static local makes registration happen once, on the first call from anywhere, and in order
// from base to derived.
TvRxClass* TvDbObject::desc() {
    static TvRxClass* cls = [] {
        RegisterDrawableClass();
        return newTvRxClass(u"TvDbObject", u"TvGiDrawable", 0, 0, 0, nullptr, u"", u"", nullptr);
    }();
    return cls;
}

TvRxClass* TvDbObject::isA() const { return desc(); }

TvDbHandle TvDbObject::handle() const { return impl_->handle; }
TvDbHandle TvDbObject::ownerHandle() const { return impl_->owner; }

// One reason is enough to allow reading. A reactor that is not open can still read itself inside a
// notification, because Notify raises its notifying count around the call; assertWriteEnabled does
// not accept that count.
Telv::ErrorStatus TvDbObject::assertReadEnabled() const {
    const TvDbObjectImpl& s = *impl_;
    if (!s.resident || s.readers > 0 || s.openForWrite || s.notifying > 0 || s.internalAccess > 0)
        return Telv::eOk;
    Diagnose(this, "is not open for read");
    return Telv::eNotOpenForRead;
}

// Must be called before a field is changed, because the undo snapshot is taken here. The first
// call with autoUndo files the object out; later ones find hasSnapshot set and keep that earliest
// state.
Telv::ErrorStatus TvDbObject::assertWriteEnabled(bool autoUndo, bool recordModified) {
    TvDbObjectImpl& s = *impl_;
    // Objects outside the database and internal access skip the snapshot and the modified mark as
    // well. Undo relies on this when it reads a snapshot back through dwgInFields.
    if (!s.resident || s.internalAccess > 0) return Telv::eOk;
    if (!s.openForWrite) {
        Diagnose(this, "is not open for write");
        return Telv::eNotOpenForWrite;
    }
    if (autoUndo && !s.hasSnapshot && !standin::db::detail::Undoing()) {
        // A change that could not be undone is not allowed: without the
        // state before, undo would take back another step instead.
        if (s.undoLost) return Telv::eNotApplicable;
        standin::db::BufferDwgFiler filer;
        // While the count is raised, an assertWriteEnabled reached from the class's own filing
        // code returns at once instead of starting a second snapshot.
        ++s.internalAccess;
        const Telv::ErrorStatus status = dwgOutFields(&filer);
        --s.internalAccess;
        if (status != Telv::eOk) {
            Diagnose(this, "could not be filed out for undo; it is not changed");
            // Remembered so that further attempts are refused above without filing again.
            s.undoLost = true;
            return status;
        }
        s.snapshot = filer.bytes();
        s.hasSnapshot = true;
    }
    // The flag is set before the reactors are called, so a nested call for this object does not
    // send openedForModify again.
    if (recordModified && !s.modified) {
        s.modified = true;
        standin::db::detail::SendOpenedForModify(this);
    }
    return Telv::eOk;
}

bool TvDbObject::isErased() const { return impl_->erased; }
bool TvDbObject::isUndoing() const { return impl_->resident && standin::db::detail::Undoing(); }

// The layout is handle, owner, count, then the reactors; in a BufferDwgFiler two reactors make 8 +
// 8 + 4 + 16 = 36 bytes. dwgInFields must read the same order. Single writes go unchecked because
// the filer's status is returned at the end.
Telv::ErrorStatus TvDbObject::dwgOutFields(TvDbDwgFiler* filer) const {
    if (Faulted("dwgOutFields", this)) return Telv::eFilerError;
    if (const Telv::ErrorStatus s = assertReadEnabled(); s != Telv::eOk) return s;
    filer->writeUInt64(impl_->handle);
    filer->writeUInt64(impl_->owner);
    filer->writeInt32(static_cast<std::int32_t>(impl_->reactors.size()));
    for (TvDbHandle r : impl_->reactors) filer->writeUInt64(r);
    return filer->filerStatus();
}

// Asks for write access without undo or modified marking, as filing in is also how undo restores a
// state. Everything is read into locals first, so a short or damaged record leaves owner and
// reactors unchanged.
Telv::ErrorStatus TvDbObject::dwgInFields(TvDbDwgFiler* filer) {
    if (Faulted("dwgInFields", this)) return Telv::eFilerError;
    if (const Telv::ErrorStatus s = assertWriteEnabled(false, false); s != Telv::eOk) return s;
    std::uint64_t handle = 0, owner = 0;
    std::int32_t count = 0;
    if (filer->readUInt64(&handle) != Telv::eOk || filer->readUInt64(&owner) != Telv::eOk ||
        filer->readInt32(&count) != Telv::eOk)
        return filer->filerStatus();
    if (count < 0 || count > kMaxReactors) return Telv::eInvalidInput;
    std::vector<TvDbHandle> reactors;
    // The vector grows as handles arrive rather than being sized from the count, so a large count
    // in a short record ends at the first missing handle.
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint64_t r = 0;
        if (filer->readUInt64(&r) != Telv::eOk) return filer->filerStatus();
        reactors.push_back(r);
    }
    // The handle is the database's: a record read into another object (a
    // copy) does not take it over.
    impl_->owner = owner;
    impl_->reactors = std::move(reactors);
    return filer->filerStatus();
}

// Group 330 has two meanings, told apart by position: the first is the owner, those between the
// 102 brackets are reactors. Owner 1 with reactors A and B gives 5, 330 "1", 102 open, 330 "A",
// 330 "B", 102 close. An empty list writes no brackets.
Telv::ErrorStatus TvDbObject::dxfOutFields(TvDbDxfFiler* filer) const {
    if (Faulted("dxfOutFields", this)) return Telv::eFilerError;
    if (const Telv::ErrorStatus s = assertReadEnabled(); s != Telv::eOk) return s;
    filer->writeHandle(5, impl_->handle);
    filer->writeHandle(330, impl_->owner);
    if (!impl_->reactors.empty()) {
        filer->writeString(102, kReactorsOpen);
        for (TvDbHandle r : impl_->reactors) filer->writeHandle(330, r);
        filer->writeString(102, kReactorsClose);
    }
    return filer->filerStatus();
}

namespace {
bool ReadHandleItem(TvDbDxfFiler* filer, int group, TvDbHandle* value, Telv::ErrorStatus* status) {
    resbuf item;
    *status = filer->readResBuf(&item);
    if (*status != Telv::eOk) return false;
    if (item.restype != group ||
        !standin::db::ParseHandle(standin::ToUtf8(item.resval.rstring), value)) {
        filer->pushBackItem();
        *status = Telv::eUnexpectedDxfGroup;
        return false;
    }
    return true;
}
}  // namespace

Telv::ErrorStatus TvDbObject::dxfInFields(TvDbDxfFiler* filer) {
    if (Faulted("dxfInFields", this)) return Telv::eFilerError;
    if (const Telv::ErrorStatus s = assertWriteEnabled(false, false); s != Telv::eOk) return s;
    Telv::ErrorStatus status = Telv::eOk;
    TvDbHandle handle = 0, owner = 0;
    if (!ReadHandleItem(filer, 5, &handle, &status)) return status;
    if (!ReadHandleItem(filer, 330, &owner, &status)) return status;
    std::vector<TvDbHandle> reactors;
    resbuf item;
    if (filer->readResBuf(&item) == Telv::eOk) {
        if (item.restype == 102 && item.resval.rstring == kReactorsOpen) {
            for (;;) {
                resbuf r;
                if (filer->readResBuf(&r) != Telv::eOk) return Telv::eEndOfObject;
                if (r.restype == 102 && r.resval.rstring == kReactorsClose) break;
                TvDbHandle h = 0;
                if (r.restype != 330 ||
                    !standin::db::ParseHandle(standin::ToUtf8(r.resval.rstring), &h)) {
                    filer->pushBackItem();
                    return Telv::eUnexpectedDxfGroup;
                }
                reactors.push_back(h);
            }
        } else {
            filer->pushBackItem();
        }
    }
    // Objects outside the database take the handle of the record (the
    // database gives it to them when they join); resident objects keep theirs.
    if (!impl_->resident) impl_->handle = handle;
    impl_->owner = owner;
    impl_->reactors = std::move(reactors);
    return filer->filerStatus();
}

// The defaults do nothing, so a reactor class overrides only the notifications it needs.
void TvDbObject::cancelled(const TvDbObject*) {}
void TvDbObject::copied(const TvDbObject*, const TvDbObject*) {}
void TvDbObject::erased(const TvDbObject*, bool) {}
void TvDbObject::goodbye(const TvDbObject*) {}
void TvDbObject::openedForModify(const TvDbObject*) {}
void TvDbObject::modified(const TvDbObject*) {}
void TvDbObject::subObjModified(const TvDbObject*, const TvDbObject*) {}

namespace {
// Registered while libtelvane initialises; desc() also registers on first use.
const bool kBaseClassesRegistered = TvDbObject::desc() != nullptr;
}  // namespace
