// The drawing database: objects by handle, open states, erase, persistent
// reactors and their notifications, undo, proxies, and the objects'
// records in the drawing file.
#include "standin/db/database.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <memory>

#include "standin/console.h"
#include "standin/db/dwg_filer.h"
#include "standin/db/dxf_filer.h"
#include "standin/db/object_impl.h"
#include "standin/db/point_object.h"
#include "standin/db/proxy_object.h"
#include "standin/drawing_file.h"
#include "standin/host_extensions.h"

namespace standin::db {
namespace {

using ObjectPtr = std::unique_ptr<TvDbObject>;

struct UndoAction {
    enum class Kind { Create, Modify, Erase, Unerase };
    Kind kind;
    TvDbHandle handle;
    std::vector<std::uint8_t> snapshot;  // Modify: the filed state before
};
using UndoStep = std::vector<UndoAction>;

constexpr std::size_t kMaxUndoSteps = 256;
// Reactors whose notifications cause further notifications stop here.
constexpr int kMaxNotificationDepth = 16;

struct Database {
    std::map<TvDbHandle, ObjectPtr> objects;
    TvDbHandle nextHandle = 1;
    std::deque<UndoStep> undo;
    int stepDepth = 0;
    UndoStep openStep;
    bool undoing = false;
    int openCount = 0;
    int dispatchDepth = 0;
    // Proxies already tried with a registered class, so that one that did
    // not read is not read again at every call.
    std::map<TvDbHandle, const TvRxClass*> promotionTried;
    std::set<TvDbHandle> proxies;  // handles of the proxies, so that calls without any stay cheap
    std::string lastError;
};

// Never destroyed: objects of modules must not be destroyed after the
// modules are gone.
Database& Db() {
    static Database* db = new Database;
    return *db;
}

TvDbObject* Find(TvDbHandle handle) {
    Database& db = Db();
    const auto it = db.objects.find(handle);
    return it == db.objects.end() ? nullptr : it->second.get();
}

TvDbProxyObject* AsProxy(TvDbObject* object) { return dynamic_cast<TvDbProxyObject*>(object); }

std::u16string ClassNameOf(TvDbObject* object) {
    if (TvDbProxyObject* proxy = AsProxy(object)) return proxy->originalClassName();
    const TvRxClass* cls = object->isA();
    return cls ? cls->name() : u"?";
}

std::string Describe(TvDbObject* object) {
    return "object " + FormatHandle(object->handle()) + " (" + ToUtf8(ClassNameOf(object)) + ")";
}

Telv::ErrorStatus Fail(Telv::ErrorStatus status, std::string text) {
    Db().lastError = std::move(text);
    return status;
}

void Warn(const std::string& text) { ConsoleWrite("warning: " + text + "\n"); }

void PushStep(UndoStep step) {
    Database& db = Db();
    if (step.empty()) return;
    db.undo.push_back(std::move(step));
    while (db.undo.size() > kMaxUndoSteps) db.undo.pop_front();
}

void Record(UndoAction action) {
    Database& db = Db();
    if (db.undoing) return;
    if (db.stepDepth > 0)
        db.openStep.push_back(std::move(action));
    else
        PushStep({std::move(action)});
}

// The database calls inside one public call form one undo step.
class StepScope {
public:
    StepScope() {
        if (Db().stepDepth++ == 0) Db().openStep.clear();
    }
    ~StepScope() {
        Database& db = Db();
        if (--db.stepDepth == 0) PushStep(std::move(db.openStep));
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;
};

template <class Notification>
void Notify(TvDbObject* watched, Notification notify) {
    Database& db = Db();
    if (db.dispatchDepth >= kMaxNotificationDepth) return;
    const std::vector<TvDbHandle> reactors = watched->impl()->reactors;
    for (TvDbHandle handle : reactors) {
        TvDbObject* reactor = Find(handle);
        if (!reactor || reactor->impl()->erased || AsProxy(reactor)) continue;
        ++db.dispatchDepth;
        ++reactor->impl()->notifying;
        notify(reactor);
        --reactor->impl()->notifying;
        --db.dispatchDepth;
    }
}

bool Quiescent() {
    const Database& db = Db();
    return db.openCount == 0 && db.dispatchDepth == 0 && !db.undoing && db.stepDepth == 0;
}

// Start of every public call.
void Enter() {
    Db().lastError.clear();
    if (Quiescent()) PromoteProxies();
}

void SetErased(TvDbObject* object, bool erasing) {
    object->impl()->erased = erasing;
    Notify(object, [&](TvDbObject* r) { r->erased(object, erasing); });
    Notify(object, [&](TvDbObject* r) { r->modified(object); });
}

// The base items every record begins with.
std::vector<DxfItem> BaseItems(const TvDbObjectImpl& s) {
    std::vector<DxfItem> items(2);
    items[0].group = 5;
    items[0].handle = s.handle;
    items[1].group = 330;
    items[1].handle = s.owner;
    if (!s.reactors.empty()) {
        DxfItem open;
        open.group = 102;
        open.text = u"{TELV_REACTORS";
        items.push_back(open);
        for (TvDbHandle r : s.reactors) {
            DxfItem item;
            item.group = 330;
            item.handle = r;
            items.push_back(item);
        }
        DxfItem close;
        close.group = 102;
        close.text = u"}";
        items.push_back(close);
    }
    return items;
}

bool BeginsWithBase(const std::vector<DxfItem>& items) {
    return items.size() >= 2 && items[0].group == 5 && items[1].group == 330;
}

// The object's record, filed out through its class.
nlohmann::json FileOutRecord(TvDbObject* object, Telv::ErrorStatus* status) {
    if (TvDbProxyObject* proxy = AsProxy(object)) {
        *status = Telv::eOk;
        return proxy->record();
    }
    ItemDxfFiler filer;
    ++object->impl()->internalAccess;
    *status = object->dxfOutFields(&filer);
    --object->impl()->internalAccess;
    std::vector<DxfItem> items = filer.items();
    if (!BeginsWithBase(items)) {
        std::vector<DxfItem> base = BaseItems(*object->impl());
        items.insert(items.begin(), base.begin(), base.end());
    }
    const TvRxClass* cls = object->isA();
    nlohmann::json record;
    record["class"] = ToUtf8(cls ? cls->name() : u"");
    record["dxfName"] = ToUtf8(cls ? cls->dxfName() : u"");
    record["appName"] = ToUtf8(cls ? cls->appName() : u"");
    record["proxyFlags"] = cls ? cls->proxyFlags() : 0;
    record["data"] = ItemsToJson(items);
    return record;
}

// Handle, owner and reactor list from a record's items (validated).
void BaseFromItems(const std::vector<DxfItem>& items, TvDbObjectImpl* s) {
    s->handle = items[0].handle;
    s->owner = items[1].handle;
    s->reactors.clear();
    if (items.size() > 2 && items[2].group == 102 && items[2].text == u"{TELV_REACTORS") {
        for (std::size_t i = 3; i < items.size(); ++i) {
            if (items[i].group == 102 && items[i].text == u"}") break;
            if (items[i].group == 330) s->reactors.push_back(items[i].handle);
        }
    }
}

ObjectPtr MakeProxy(nlohmann::json record, const std::vector<DxfItem>& items, bool erased) {
    auto proxy = std::make_unique<TvDbProxyObject>(std::move(record));
    BaseFromItems(items, proxy->impl());
    proxy->impl()->resident = true;
    proxy->impl()->erased = erased;
    return proxy;
}

// Reads a record through a registered class; null (with the status) when
// the class cannot make or read the object, or leaves items unread.
ObjectPtr ReadThroughClass(const TvRxClass* cls, const std::vector<DxfItem>& items, bool erased,
                           Telv::ErrorStatus* status) {
    *status = Telv::eNotApplicable;
    if (!cls || cls == TvDbProxyObject::desc() || !cls->isDerivedFrom(TvDbObject::desc())) return nullptr;
    TvRxObject* made = cls->create();
    if (!made) return nullptr;
    TvDbObject* object = dynamic_cast<TvDbObject*>(made);
    if (!object || AsProxy(object)) {
        delete made;
        return nullptr;
    }
    ObjectPtr owned(object);
    TvDbObjectImpl& s = *object->impl();
    s.handle = items[0].handle;
    s.resident = true;
    s.erased = erased;
    ItemDxfFiler filer(items);
    ++s.internalAccess;
    *status = object->dxfInFields(&filer);
    --s.internalAccess;
    if (*status == Telv::eOk && filer.filerStatus() != Telv::eOk) *status = filer.filerStatus();
    if (*status == Telv::eOk && !filer.atEnd()) *status = Telv::eUnexpectedDxfGroup;
    if (*status != Telv::eOk) return nullptr;
    s.handle = items[0].handle;
    return owned;
}

const std::vector<DxfItem>* ValidItems(const nlohmann::json& record, std::vector<DxfItem>* storage) {
    const auto it = record.find("data");
    if (it == record.end() || !ItemsFromJson(*it, storage, nullptr) || !BeginsWithBase(*storage)) return nullptr;
    return storage;
}

}  // namespace

namespace detail {
bool Undoing() { return Db().undoing; }
void SendOpenedForModify(TvDbObject* watched) {
    Notify(watched, [&](TvDbObject* r) { r->openedForModify(watched); });
}
}  // namespace detail

const std::string& LastError() { return Db().lastError; }

Telv::ErrorStatus OpenObject(TvDbHandle handle, OpenMode mode, TvDbObject** object, bool openErased) {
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
                        Describe(found) + " is a proxy (its class is not registered) and cannot be changed");
        if (s.openForWrite || s.readers > 0) return Fail(Telv::eNotApplicable, Describe(found) + " is already open");
        s.openForWrite = true;
        s.modified = false;
        s.hasSnapshot = false;
        s.snapshot.clear();
    } else {
        if (s.openForWrite) return Fail(Telv::eNotApplicable, Describe(found) + " is open for write");
        ++s.readers;
    }
    ++db.openCount;
    *object = found;
    return Telv::eOk;
}

Telv::ErrorStatus Close(TvDbObject* object) {
    Database& db = Db();
    if (!object || !object->impl()->resident || Find(object->handle()) != object)
        return Fail(Telv::eInvalidInput, "the object to close is not in the database");
    TvDbObjectImpl& s = *object->impl();
    if (s.openForWrite) {
        s.openForWrite = false;
        --db.openCount;
        const bool modified = s.modified;
        s.modified = false;
        if (s.hasSnapshot) Record({UndoAction::Kind::Modify, s.handle, std::move(s.snapshot)});
        s.hasSnapshot = false;
        s.snapshot.clear();
        if (modified) Notify(object, [&](TvDbObject* r) { r->modified(object); });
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
    if (object->impl()->resident) return Fail(Telv::eInvalidInput, Describe(object) + " is already in the database");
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

Telv::ErrorStatus CreateObject(const std::u16string& className, TvDbHandle owner, TvDbHandle* handle) {
    Enter();
    const std::string name = ToUtf8(className);
    TvRxClass* cls = tvrxFindTvRxClass(className.c_str());
    if (!cls) return Fail(Telv::eInvalidInput, "class " + name + " is not registered");
    if (!cls->isDerivedFrom(TvDbObject::desc()) || cls == TvDbProxyObject::desc())
        return Fail(Telv::eInvalidInput, "class " + name + " is not a class of database objects");
    TvRxObject* made = cls->create();
    if (!made) return Fail(Telv::eNotApplicable, "class " + name + " cannot make objects (no pseudo-constructor)");
    TvDbObject* object = dynamic_cast<TvDbObject*>(made);
    if (!object) {
        delete made;
        return Fail(Telv::eNotApplicable, "class " + name + " made something that is not a database object");
    }
    return AddObject(object, owner, handle);
}

Telv::ErrorStatus AddPoint(const std::u16string& name, const TvGePoint3d& position, TvDbHandle* handle) {
    Enter();
    auto point = std::make_unique<TvDbPoint>();
    if (point->setName(name) != Telv::eOk || point->setPosition(position) != Telv::eOk)
        return Fail(Telv::eInvalidInput, "the point's position must be finite numbers");
    return AddObject(point.release(), 0, handle);
}

Telv::ErrorStatus AddPersistentReactor(TvDbHandle watched, TvDbHandle reactor) {
    Enter();
    if (!Find(reactor)) return Fail(Telv::eInvalidInput, "there is no object " + FormatHandle(reactor));
    StepScope step;
    TvDbObject* object = nullptr;
    if (const Telv::ErrorStatus s = OpenObject(watched, OpenMode::kForWrite, &object); s != Telv::eOk) return s;
    object->assertWriteEnabled(true, false);
    std::vector<TvDbHandle>& list = object->impl()->reactors;
    if (std::find(list.begin(), list.end(), reactor) == list.end()) list.push_back(reactor);
    return Close(object);
}

Telv::ErrorStatus CreateReactor(const std::u16string& className, TvDbHandle watched, TvDbHandle* reactor) {
    Enter();
    TvDbObject* target = Find(watched);
    if (!target) return Fail(Telv::eInvalidInput, "there is no object " + FormatHandle(watched));
    const TvDbObjectImpl& s = *target->impl();
    if (s.erased) return Fail(Telv::eWasErased, Describe(target) + " is erased");
    if (AsProxy(target))
        return Fail(Telv::eNotApplicable,
                    Describe(target) + " is a proxy (its class is not registered) and cannot be changed");
    if (s.openForWrite || s.readers > 0) return Fail(Telv::eNotApplicable, Describe(target) + " is already open");
    StepScope step;
    TvDbHandle made = 0;
    if (const Telv::ErrorStatus st = CreateObject(className, watched, &made); st != Telv::eOk) return st;
    if (const Telv::ErrorStatus st = AddPersistentReactor(watched, made); st != Telv::eOk) return st;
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
    if (s.openForWrite || s.readers > 0) return Fail(Telv::eNotApplicable, Describe(object) + " is open");
    if (TvDbProxyObject* proxy = AsProxy(object); proxy && !proxy->eraseAllowed())
        return Fail(Telv::eNotApplicable, Describe(object) + " is a proxy whose class does not allow erasing it");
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
    if (AsProxy(object)) return Fail(Telv::eNotApplicable, Describe(object) + " is a proxy and cannot be copied");
    const TvRxClass* cls = object->isA();
    TvRxObject* made = cls ? cls->create() : nullptr;
    TvDbObject* twin = dynamic_cast<TvDbObject*>(made);
    if (!twin) {
        delete made;
        return Fail(Telv::eNotApplicable, "the class of " + Describe(object) + " cannot make objects");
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
        return Fail(status, Describe(object) + " could not be copied (status " + std::to_string(status) + ")");
    twin->impl()->reactors.clear();
    StepScope step;
    TvDbHandle assigned = 0;
    if (const Telv::ErrorStatus s = AddObject(owned.release(), object->ownerHandle(), &assigned); s != Telv::eOk)
        return s;
    Notify(object, [&](TvDbObject* r) { r->copied(object, twin); });
    if (copy) *copy = assigned;
    return Telv::eOk;
}

Telv::ErrorStatus MovePoint(TvDbHandle handle, const TvGePoint3d& position) {
    Enter();
    TvDbObject* object = nullptr;
    if (const Telv::ErrorStatus s = OpenObject(handle, OpenMode::kForWrite, &object); s != Telv::eOk) return s;
    auto* point = dynamic_cast<TvDbPoint*>(object);
    if (!point) {
        Close(object);
        return Fail(Telv::eNotApplicable, Describe(object) + " is not a point");
    }
    const Telv::ErrorStatus status = point->setPosition(position);
    Close(point);
    if (status != Telv::eOk) return Fail(status, "the point's position must be finite numbers");
    return Telv::eOk;
}

Telv::ErrorStatus TouchObject(TvDbHandle handle) {
    Enter();
    TvDbObject* object = nullptr;
    if (const Telv::ErrorStatus s = OpenObject(handle, OpenMode::kForWrite, &object); s != Telv::eOk) return s;
    object->assertWriteEnabled(true, true);
    return Close(object);
}

Telv::ErrorStatus Undo() {
    Enter();
    Database& db = Db();
    if (!Quiescent()) return Fail(Telv::eNotApplicable, "undo cannot run while objects are open");
    if (db.undo.empty()) return Fail(Telv::eNotApplicable, "there is nothing to undo");
    UndoStep step = std::move(db.undo.back());
    db.undo.pop_back();
    db.undoing = true;
    for (auto it = step.rbegin(); it != step.rend(); ++it) {
        TvDbObject* object = Find(it->handle);
        if (!object) continue;
        switch (it->kind) {
        case UndoAction::Kind::Create:
            Notify(object, [&](TvDbObject* r) { r->goodbye(object); });
            db.promotionTried.erase(it->handle);
            db.objects.erase(it->handle);
            break;
        case UndoAction::Kind::Modify: {
            BufferDwgFiler filer(it->snapshot);
            ++object->impl()->internalAccess;
            const Telv::ErrorStatus status = object->dwgInFields(&filer);
            --object->impl()->internalAccess;
            if (status != Telv::eOk)
                Warn(Describe(object) + " could not be restored (status " + std::to_string(status) + ")");
            Notify(object, [&](TvDbObject* r) { r->modified(object); });
            break;
        }
        case UndoAction::Kind::Erase: SetErased(object, false); break;
        case UndoAction::Kind::Unerase: SetErased(object, true); break;
        }
    }
    db.undoing = false;
    return Telv::eOk;
}

std::size_t UndoStepCount() { return Db().undo.size(); }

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
        line += " data " + info.data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        lines.push_back(std::move(line));
    }
    return lines;
}

void FileOutObjectsOfClass(const TvRxClass* cls) {
    if (!cls) return;
    Database& db = Db();
    bool converted = false;
    for (auto& entry : db.objects) {
        TvDbObject* object = entry.second.get();
        if (AsProxy(object)) continue;
        const TvRxClass* own = object->isA();
        if (!own || !own->isDerivedFrom(cls)) continue;
        Telv::ErrorStatus status = Telv::eOk;
        nlohmann::json record = FileOutRecord(object, &status);
        if (status != Telv::eOk)
            Warn(Describe(object) + " was not filed out completely (status " + std::to_string(status) + ")");
        if (object->impl()->openForWrite || object->impl()->readers > 0)
            Warn(Describe(object) + " is still open while its class is deleted");
        std::vector<DxfItem> items;
        ItemsFromJson(record["data"], &items, nullptr);
        const bool erased = object->impl()->erased;
        if (object->impl()->openForWrite || object->impl()->readers > 0) --db.openCount;
        entry.second = MakeProxy(std::move(record), items, erased);
        db.proxies.insert(entry.first);
        db.promotionTried[entry.first] = cls;
        converted = true;
    }
    // Recorded states of such objects were filed by the class's own code.
    if (converted) db.undo.clear();
}

void PromoteProxies() {
    if (!Quiescent()) return;
    Database& db = Db();
    for (auto it = db.proxies.begin(); it != db.proxies.end();) {
        const TvDbHandle handle = *it;
        const auto entry = db.objects.find(handle);
        TvDbProxyObject* proxy = entry == db.objects.end() ? nullptr : AsProxy(entry->second.get());
        if (!proxy) {
            it = db.proxies.erase(it);
            continue;
        }
        ++it;
        const TvRxClass* cls = tvrxFindTvRxClass(proxy->originalClassName().c_str());
        if (!cls) continue;
        const auto tried = db.promotionTried.find(handle);
        if (tried != db.promotionTried.end() && tried->second == cls) continue;
        db.promotionTried[handle] = cls;
        std::vector<DxfItem> items;
        if (!ValidItems(proxy->record(), &items)) continue;
        Telv::ErrorStatus status = Telv::eOk;
        ObjectPtr real = ReadThroughClass(cls, items, proxy->impl()->erased, &status);
        if (!real) continue;
        entry->second = std::move(real);
        db.proxies.erase(handle);
    }
}

bool LoadSection(const nlohmann::json& value, std::string* error) {
    auto failed = [error](const std::string& text) {
        if (error) *error = "objects" + text;
        return false;
    };
    if (!value.is_object()) return failed(": the section must be an object with \"items\"");
    TvDbHandle nextHandle = 1;
    if (const auto it = value.find("nextHandle"); it != value.end()) {
        if (!it->is_string() || !ParseHandle(it->get_ref<const std::string&>(), &nextHandle))
            return failed(".nextHandle: must be a handle (1 to 16 hexadecimal digits)");
    }
    nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json* records = &empty;
    if (const auto it = value.find("items"); it != value.end()) {
        if (!it->is_array()) return failed(".items: must be an array of objects");
        records = &*it;
    }
    struct Pending {
        nlohmann::json record;
        std::vector<DxfItem> items;
    };
    std::map<TvDbHandle, Pending> pending;
    for (std::size_t i = 0; i < records->size(); ++i) {
        const nlohmann::json& record = (*records)[i];
        const std::string where = ".items[" + std::to_string(i) + "]";
        if (!record.is_object()) return failed(where + ": must be an object");
        const auto cls = record.find("class");
        if (cls == record.end() || !cls->is_string() || cls->get_ref<const std::string&>().empty())
            return failed(where + ".class: must be a class name");
        for (const char* key : {"dxfName", "appName"})
            if (const auto it = record.find(key); it != record.end() && !it->is_string())
                return failed(where + "." + key + ": must be a string");
        if (const auto it = record.find("proxyFlags"); it != record.end() && !it->is_number_integer())
            return failed(where + ".proxyFlags: must be an integer");
        const auto data = record.find("data");
        if (data == record.end()) return failed(where + ".data: is missing");
        Pending p;
        std::string itemError;
        if (!ItemsFromJson(*data, &p.items, &itemError)) return failed(where + ".data" + itemError);
        if (!BeginsWithBase(p.items) || p.items[0].handle == 0)
            return failed(where + ".data: must begin with [5, handle] and [330, owner handle]");
        const TvDbHandle handle = p.items[0].handle;
        if (pending.count(handle))
            return failed(where + ": handle " + FormatHandle(handle) + " is used by another object");
        p.record = record;
        pending.emplace(handle, std::move(p));
    }

    std::map<TvDbHandle, ObjectPtr> objects;
    std::map<TvDbHandle, const TvRxClass*> tried;
    std::set<TvDbHandle> proxies;
    for (auto& [handle, p] : pending) {
        const std::u16string className = FromUtf8(p.record["class"].get_ref<const std::string&>());
        const TvRxClass* cls = tvrxFindTvRxClass(className.c_str());
        if (cls) {
            Telv::ErrorStatus status = Telv::eOk;
            if (ObjectPtr real = ReadThroughClass(cls, p.items, false, &status)) {
                objects[handle] = std::move(real);
                continue;
            }
            tried[handle] = cls;
            Warn("object " + FormatHandle(handle) + " of class " + ToUtf8(className) +
                 " could not be read through its class (status " + std::to_string(status) +
                 "); it is kept unchanged as a proxy");
        }
        objects[handle] = MakeProxy(std::move(p.record), p.items, false);
        proxies.insert(handle);
    }

    Database& db = Db();
    Clear();
    db.objects = std::move(objects);
    db.promotionTried = std::move(tried);
    db.proxies = std::move(proxies);
    TvDbHandle highest = db.objects.empty() ? 0 : db.objects.rbegin()->first;
    db.nextHandle = std::max(nextHandle, highest + 1);
    return true;
}

nlohmann::json SaveSection() {
    Enter();
    nlohmann::json items = nlohmann::json::array();
    for (auto& entry : Db().objects) {
        TvDbObject* object = entry.second.get();
        if (object->impl()->erased) continue;
        Telv::ErrorStatus status = Telv::eOk;
        items.push_back(FileOutRecord(object, &status));
        // A record filed out only in part would lose the object's data.
        if (status != Telv::eOk)
            RefuseDrawingSave(Describe(object) + " could not be filed out (status " + std::to_string(status) + ")");
    }
    nlohmann::json section;
    section["nextHandle"] = FormatHandle(Db().nextHandle);
    section["items"] = std::move(items);
    return section;
}

namespace {
void FileOutBeforeDeletion(TvRxClass* cls) { FileOutObjectsOfClass(cls); }
const bool kDeletionStepRegistered = RegisterClassDeletionStep(&FileOutBeforeDeletion);
}  // namespace

}  // namespace standin::db
