// The drawing database's store: objects by handle, open states, adding,
// making, erasing, copying and changing objects, persistent reactors, and
// the listing of the objects.
#include "standin/db/database.h"

#include <algorithm>
#include <memory>

#include "standin/console.h"
#include "standin/db/database_state.h"
#include "standin/db/dwg_filer.h"
#include "standin/db/dxf_filer.h"
#include "standin/db/object_impl.h"
#include "standin/db/point_object.h"
#include "standin/db/proxy_object.h"

namespace standin::db {

namespace detail {

// Keeps the drawing's objects in a map by handle, in one shared state made at first use and never
// deleted. An operation such as EraseObject begins with Enter(), which clears the last error and
// lets proxies be read back when nothing is in progress; then it checks, records an undo action
// and changes the object. Changes to an object's contents go through OpenObject and Close, and
// Close turns the snapshot taken meanwhile into an undo action before reactors hear of it.
// Failures leave through Fail(), which keeps the text for LastError().
Database& Db() {
    static Database* db = new Database;
    return *db;
}

TvDbObject* Find(TvDbHandle handle) {
    Database& db = Db();
    const auto it = db.objects.find(handle);
    return it == db.objects.end() ? nullptr : it->second.get();
}

// Null means a real object. Callers use this test to refuse writing and copying, since a proxy
// holds a filed record rather than its class's own fields.
TvDbProxyObject* AsProxy(TvDbObject* object) { return dynamic_cast<TvDbProxyObject*>(object); }

std::u16string ClassNameOf(TvDbObject* object) {
    if (TvDbProxyObject* proxy = AsProxy(object)) return proxy->originalClassName();
    const TvRxClass* cls = object->isA();
    return cls ? cls->name() : u"?";
}

std::string Describe(TvDbObject* object) {
    return "object " + FormatHandle(object->handle()) + " (" + ToUtf8(ClassNameOf(object)) + ")";
}

// Returns the status it was given so that a caller can store the text and leave in one statement.
// The latest text wins, so callers close an object first and call this afterwards; a failing Close
// would otherwise replace their message.
Telv::ErrorStatus Fail(Telv::ErrorStatus status, std::string text) {
    Db().lastError = std::move(text);
    return status;
}

void Warn(const std::string& text) { ConsoleWrite("warning: " + text + "\n"); }

std::string NotChanged(TvDbObject* object, Telv::ErrorStatus status) {
    return Describe(object) +
           " was not changed: its state before could not be recorded for undo (status " +
           std::to_string(status) + ")";
}

// True only with no object open, no dispatch or undo running and no step in progress. Reading a
// proxy back replaces the object behind its handle, so a pointer held by any of these would be
// left dangling.
bool Quiescent() {
    const Database& db = Db();
    return db.openCount == 0 && db.dispatchDepth == 0 && !db.undoing && db.stepDepth == 0;
}

// Operations call one another, so this also runs inside an outer call, and there too it clears the
// error text.
void Enter() {
    Db().lastError.clear();
    if (Quiescent()) PromoteProxies();
}

}  // namespace detail

using namespace detail;

const std::string& LastError() { return Db().lastError; }

Telv::ErrorStatus OpenObject(TvDbHandle handle, OpenMode mode, TvDbObject** object,
                             bool openErased) {
    Enter();
    Database& db = Db();
    if (!object) return Fail(Telv::eInvalidInput, "no place for the opened object was given");
    TvDbObject* found = Find(handle);
    if (!found) return Fail(Telv::eInvalidInput, "there is no object " + FormatHandle(handle));
    TvDbObjectImpl& s = *found->impl();
    if (s.erased && !openErased) return Fail(Telv::eWasErased, Describe(found) + " is erased");
    if (mode == OpenMode::kForWrite) {
        if (AsProxy(found))
            return Fail(Telv::eNotApplicable,
                        Describe(found) +
                            " is a proxy (its class is not registered) and cannot be changed");
        if (s.openForWrite || s.readers > 0)
            return Fail(Telv::eNotApplicable, Describe(found) + " is already open");
        s.openForWrite = true;
        s.modified = false;
        s.hasSnapshot = false;
        s.snapshot.clear();
        s.undoLost = false;
    } else {
        if (s.openForWrite)
            return Fail(Telv::eNotApplicable, Describe(found) + " is open for write");
        ++s.readers;
    }
    ++db.openCount;
    *object = found;
    return Telv::eOk;
}

Telv::ErrorStatus Close(TvDbObject* object) {
    Database& db = Db();
    // The object's own state is read before the lookup, so the pointer must refer to a live
    // object. The lookup then confirms that it is the very one stored under its handle.
    if (!object || !object->impl()->resident || Find(object->handle()) != object)
        return Fail(Telv::eInvalidInput, "the object to close is not in the database");
    TvDbObjectImpl& s = *object->impl();
    if (s.openForWrite) {
        // The writer's hold is released before anything is recorded or notified, so a reactor
        // called below finds the object closed and can open it itself.
        s.openForWrite = false;
        --db.openCount;
        // Kept in a local because the flag must be reset before the notification, during which a
        // reactor may open the object for write again.
        const bool modified = s.modified;
        s.modified = false;
        // Recorded ahead of the notification, so anything reactors record in answer comes after
        // the change that caused it.
        if (s.hasSnapshot) Record({UndoAction::Kind::Modify, s.handle, std::move(s.snapshot)});
        if (s.undoLost) Record({UndoAction::Kind::Unrecorded, s.handle, {}});
        s.undoLost = false;
        s.hasSnapshot = false;
        s.snapshot.clear();
        if (modified) NotifyModified(object);
        return Telv::eOk;
    }
    if (s.readers > 0) {
        --s.readers;
        --db.openCount;
        return Telv::eOk;
    }
    return Fail(Telv::eNotApplicable, Describe(object) + " is not open");
}

Telv::ErrorStatus AddObject(TvDbObject* object, TvDbHandle owner, TvDbHandle* handle) {
    Enter();
    if (!object) return Fail(Telv::eInvalidInput, "no object was given");
    if (object->impl()->resident)
        return Fail(Telv::eInvalidInput, Describe(object) + " is already in the database");
    Database& db = Db();
    ObjectPtr owned(object);
    if (db.nextHandle == 0 || db.objects.count(db.nextHandle))
        return Fail(Telv::eGeneralFailure, "the drawing has no free handle left");
    TvDbObjectImpl& s = *object->impl();
    s.handle = db.nextHandle++;
    s.owner = owner;
    s.resident = true;
    s.erased = false;
    const TvDbHandle assigned = s.handle;
    db.objects[assigned] = std::move(owned);
    Record({UndoAction::Kind::Create, assigned, {}});
    if (handle) *handle = assigned;
    return Telv::eOk;
}

Telv::ErrorStatus CreateObject(const std::u16string& className, TvDbHandle owner,
                               TvDbHandle* handle) {
    Enter();
    const std::string name = ToUtf8(className);
    TvRxClass* cls = tvrxFindTvRxClass(className.c_str());
    if (!cls) return Fail(Telv::eInvalidInput, "class " + name + " is not registered");
    if (!cls->isDerivedFrom(TvDbObject::desc()) || cls == TvDbProxyObject::desc())
        return Fail(Telv::eInvalidInput, "class " + name + " is not a class of database objects");
    TvRxObject* made = cls->create();
    if (!made)
        return Fail(Telv::eNotApplicable,
                    "class " + name + " cannot make objects (no pseudo-constructor)");
    TvDbObject* object = dynamic_cast<TvDbObject*>(made);
    if (!object) {
        delete made;
        return Fail(Telv::eNotApplicable,
                    "class " + name + " made something that is not a database object");
    }
    return AddObject(object, owner, handle);
}

Telv::ErrorStatus AddPoint(const std::u16string& name, const TvGePoint3d& position,
                           TvDbHandle* handle) {
    Enter();
    auto point = std::make_unique<TvDbPoint>();
    if (point->setName(name) != Telv::eOk || point->setPosition(position) != Telv::eOk)
        return Fail(Telv::eInvalidInput, "the point's position must be finite numbers");
    return AddObject(point.release(), 0, handle);
}

Telv::ErrorStatus AddPersistentReactor(TvDbHandle watched, TvDbHandle reactor) {
    Enter();
    if (!Find(reactor))
        return Fail(Telv::eInvalidInput, "there is no object " + FormatHandle(reactor));
    StepScope step;
    TvDbObject* object = nullptr;
    if (const Telv::ErrorStatus s = OpenObject(watched, OpenMode::kForWrite, &object);
        s != Telv::eOk)
        return s;
    if (const Telv::ErrorStatus s = object->assertWriteEnabled(true, false); s != Telv::eOk) {
        Close(object);
        return Fail(s, NotChanged(object, s));
    }
    std::vector<TvDbHandle>& list = object->impl()->reactors;
    if (std::find(list.begin(), list.end(), reactor) == list.end()) list.push_back(reactor);
    return Close(object);
}

Telv::ErrorStatus CreateReactor(const std::u16string& className, TvDbHandle watched,
                                TvDbHandle* reactor) {
    Enter();
    TvDbObject* target = Find(watched);
    if (!target) return Fail(Telv::eInvalidInput, "there is no object " + FormatHandle(watched));
    const TvDbObjectImpl& s = *target->impl();
    if (s.erased) return Fail(Telv::eWasErased, Describe(target) + " is erased");
    if (AsProxy(target))
        return Fail(
            Telv::eNotApplicable,
            Describe(target) + " is a proxy (its class is not registered) and cannot be changed");
    if (s.openForWrite || s.readers > 0)
        return Fail(Telv::eNotApplicable, Describe(target) + " is already open");
    StepScope step;
    TvDbHandle made = 0;
    if (const Telv::ErrorStatus st = CreateObject(className, watched, &made); st != Telv::eOk)
        return st;
    if (const Telv::ErrorStatus st = AddPersistentReactor(watched, made); st != Telv::eOk)
        return st;
    if (reactor) *reactor = made;
    return Telv::eOk;
}

Telv::ErrorStatus EraseObject(TvDbHandle handle, bool erasing) {
    Enter();
    TvDbObject* object = Find(handle);
    if (!object) return Fail(Telv::eInvalidInput, "there is no object " + FormatHandle(handle));
    TvDbObjectImpl& s = *object->impl();
    if (s.erased == erasing)
        return erasing ? Fail(Telv::eWasErased, Describe(object) + " is already erased")
                       : Fail(Telv::eNotApplicable, Describe(object) + " is not erased");
    if (s.openForWrite || s.readers > 0)
        return Fail(Telv::eNotApplicable, Describe(object) + " is open");
    if (TvDbProxyObject* proxy = AsProxy(object); proxy && !proxy->eraseAllowed())
        return Fail(Telv::eNotApplicable,
                    Describe(object) + " is a proxy whose class does not allow erasing it");
    StepScope step;
    Record({erasing ? UndoAction::Kind::Erase : UndoAction::Kind::Unerase, handle, {}});
    SetErased(object, erasing);
    return Telv::eOk;
}

Telv::ErrorStatus CopyObject(TvDbHandle source, TvDbHandle* copy) {
    Enter();
    TvDbObject* object = Find(source);
    if (!object) return Fail(Telv::eInvalidInput, "there is no object " + FormatHandle(source));
    if (object->impl()->erased) return Fail(Telv::eWasErased, Describe(object) + " is erased");
    if (AsProxy(object))
        return Fail(Telv::eNotApplicable, Describe(object) + " is a proxy and cannot be copied");
    const TvRxClass* cls = object->isA();
    TvRxObject* made = cls ? cls->create() : nullptr;
    TvDbObject* twin = dynamic_cast<TvDbObject*>(made);
    if (!twin) {
        delete made;
        return Fail(Telv::eNotApplicable,
                    "the class of " + Describe(object) + " cannot make objects");
    }
    ObjectPtr owned(twin);
    BufferDwgFiler out;
    ++object->impl()->internalAccess;
    Telv::ErrorStatus status = object->dwgOutFields(&out);
    --object->impl()->internalAccess;
    if (status == Telv::eOk) {
        BufferDwgFiler in(out.bytes());
        status = twin->dwgInFields(&in);
    }
    if (status != Telv::eOk)
        return Fail(status, Describe(object) + " could not be copied (status " +
                                std::to_string(status) + ")");
    twin->impl()->reactors.clear();
    StepScope step;
    TvDbHandle assigned = 0;
    if (const Telv::ErrorStatus s = AddObject(owned.release(), object->ownerHandle(), &assigned);
        s != Telv::eOk)
        return s;
    NotifyCopied(object, twin);
    if (copy) *copy = assigned;
    return Telv::eOk;
}

Telv::ErrorStatus MovePoint(TvDbHandle handle, const TvGePoint3d& position) {
    Enter();
    TvDbObject* object = nullptr;
    if (const Telv::ErrorStatus s = OpenObject(handle, OpenMode::kForWrite, &object);
        s != Telv::eOk)
        return s;
    auto* point = dynamic_cast<TvDbPoint*>(object);
    if (!point) {
        Close(object);
        return Fail(Telv::eNotApplicable, Describe(object) + " is not a point");
    }
    const Telv::ErrorStatus status = point->setPosition(position);
    Close(point);
    if (status == Telv::eInvalidInput)
        return Fail(status, "the point's position must be finite numbers");
    if (status != Telv::eOk) return Fail(status, NotChanged(point, status));
    return Telv::eOk;
}

Telv::ErrorStatus TouchObject(TvDbHandle handle) {
    Enter();
    TvDbObject* object = nullptr;
    if (const Telv::ErrorStatus s = OpenObject(handle, OpenMode::kForWrite, &object);
        s != Telv::eOk)
        return s;
    const Telv::ErrorStatus status = object->assertWriteEnabled(true, true);
    const Telv::ErrorStatus closed = Close(object);
    if (status != Telv::eOk) return Fail(status, NotChanged(object, status));
    return closed;
}

// Destroys all objects, so pointers obtained earlier are dead afterwards. The generation is left
// as it is on purpose of the history: loading a drawing passes through here, and
// RestoreHistoryState compares the generation after that load.
void Clear() {
    Database& db = Db();
    db.objects.clear();
    db.undo.clear();
    db.openStep.clear();
    db.promotionTried.clear();
    db.proxies.clear();
    db.nextHandle = 1;
    db.openCount = 0;
    db.lastError.clear();
}

std::vector<TvDbHandle> Handles() {
    Enter();
    std::vector<TvDbHandle> handles;
    for (const auto& entry : Db().objects) handles.push_back(entry.first);
    return handles;
}

bool DescribeObject(TvDbHandle handle, ObjectInfo* info) {
    Enter();
    TvDbObject* object = Find(handle);
    if (!object || !info) return false;
    Telv::ErrorStatus status = Telv::eOk;
    // The status is not passed on: an object filed only in part is still described with the items
    // it gave.
    nlohmann::json record = FileOutRecord(object, &status);
    ObjectInfo result;
    result.handle = handle;
    result.owner = object->ownerHandle();
    result.className = ClassNameOf(object);
    result.proxy = AsProxy(object) != nullptr;
    result.erased = object->isErased();
    result.reactors = object->impl()->reactors;
    result.data = record["data"];
    *info = std::move(result);
    return true;
}

std::vector<std::string> ListObjects() {
    std::vector<std::string> lines;
    // Walks a copy of the handles, because each DescribeObject enters the database and may replace
    // proxies meanwhile.
    for (TvDbHandle handle : Handles()) {
        ObjectInfo info;
        if (!DescribeObject(handle, &info)) continue;
        std::string line = FormatHandle(handle) + " " + ToUtf8(info.className);
        if (info.proxy) line += " (proxy)";
        if (info.erased) line += " erased";
        line += " owner " + FormatHandle(info.owner);
        if (!info.reactors.empty()) {
            line += " reactors";
            for (TvDbHandle r : info.reactors) line += " " + FormatHandle(r);
        }
        // Compact output keeps the object on one line, and bytes that are not valid UTF-8 are
        // replaced where dump would otherwise throw.
        line += " data " + info.data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace standin::db
