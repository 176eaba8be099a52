// The objects' records in the drawing file: each object filed out through
// its class's DXF-style filing, proxies kept for the objects of classes that
// are not registered and read back through their class once it is.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "standin/console.h"
#include "standin/core/command_history.h"
#include "standin/db/database.h"
#include "standin/db/database_state.h"
#include "standin/db/dxf_filer.h"
#include "standin/db/object_impl.h"
#include "standin/drawing_file.h"
#include "standin/host_extensions.h"

namespace standin::db {

using namespace detail;

namespace {

// The base items every record begins with.
std::vector<DxfItem> BaseItems(const TvDbObjectImpl& s) {
    // Two items are always present: group 5 with the object's handle and group 330 with its
    // owner's. Reactors follow between two 102 items, so reactors 7 and 8 add four items: the
    // opening one, 330 with 7, 330 with 8, and the closing one. Without reactors the brackets are
    // left out too.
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
    // Looks at the group codes only; the handles may still be zero, which ReadRecord checks
    // separately.
    return items.size() >= 2 && items[0].group == 5 && items[1].group == 330;
}

// Handle, owner and reactor list from a record's items (validated).
void BaseFromItems(const std::vector<DxfItem>& items, TvDbObjectImpl* s) {
    // Reads the first two items without a size check, so the list must have passed BeginsWithBase.
    s->handle = items[0].handle;
    s->owner = items[1].handle;
    s->reactors.clear();
    // Reactors are recognised only directly after the owner. Later 330 items belong to the class's
    // own data and are not taken for reactors, which is why the closing item ends the loop.
    if (items.size() > 2 && items[2].group == 102 && items[2].text == u"{TELV_REACTORS") {
        for (std::size_t i = 3; i < items.size(); ++i) {
            if (items[i].group == 102 && items[i].text == u"}") break;
            if (items[i].group == 330) s->reactors.push_back(items[i].handle);
        }
    }
}

// The whole record moves into the proxy, so a later save can write it back as it was read. The
// items serve only to set the handle, owner and reactors; the caller puts the result into the map
// under the same handle.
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
    if (!cls || cls == TvDbProxyObject::desc() || !cls->isDerivedFrom(TvDbObject::desc()))
        return nullptr;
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

const std::vector<DxfItem>* ValidItems(const nlohmann::json& record,
                                       std::vector<DxfItem>* storage) {
    const auto it = record.find("data");
    if (it == record.end() || !ItemsFromJson(*it, storage, nullptr) || !BeginsWithBase(*storage))
        return nullptr;
    return storage;
}

// A record of the section, checked, before its object is made.
struct PendingRecord {
    nlohmann::json record;
    std::vector<DxfItem> items;
};
using PendingRecords = std::map<TvDbHandle, PendingRecord>;

// Checks the record at `where` (".items[3]") and adds it; false with the
// problem, beginning with the place, when it cannot be read.
bool ReadRecord(const nlohmann::json& record, const std::string& where, PendingRecords* pending,
                std::string* problem) {
    auto failed = [problem](const std::string& text) {
        *problem = text;
        return false;
    };
    if (!record.is_object()) return failed(where + ": must be an object");
    const auto cls = record.find("class");
    if (cls == record.end() || !cls->is_string() || cls->get_ref<const std::string&>().empty())
        return failed(where + ".class: must be a class name");
    // These keys and proxyFlags may be absent; only a value of the wrong type is refused.
    for (const char* key : {"dxfName", "appName"})
        if (const auto it = record.find(key); it != record.end() && !it->is_string())
            return failed(where + "." + key + ": must be a string");
    if (const auto it = record.find("proxyFlags"); it != record.end() && !it->is_number_integer())
        return failed(where + ".proxyFlags: must be an integer");
    const auto data = record.find("data");
    if (data == record.end()) return failed(where + ".data: is missing");
    PendingRecord p;
    std::string itemError;
    if (!ItemsFromJson(*data, &p.items, &itemError)) return failed(where + ".data" + itemError);
    // Handle 0 is refused because it stands for no object, as in the owner of a new point.
    if (!BeginsWithBase(p.items) || p.items[0].handle == 0)
        return failed(where + ".data: must begin with [5, handle] and [330, owner handle]");
    const TvDbHandle handle = p.items[0].handle;
    // A repeated handle fails the record instead of silently replacing the object read before it.
    if (pending->count(handle))
        return failed(where + ": handle " + FormatHandle(handle) + " is used by another object");
    // The full record is kept beside the parsed items, because a proxy needs it unchanged,
    // including keys this code does not read.
    p.record = record;
    pending->emplace(handle, std::move(p));
    return true;
}

// The objects a loaded section makes, with the proxies among them.
struct LoadedObjects {
    std::map<TvDbHandle, ObjectPtr> objects;
    std::map<TvDbHandle, const TvRxClass*> tried;
    std::set<TvDbHandle> proxies;
};

// Each record read through its registered class, or kept as a proxy.
LoadedObjects MakeObjects(PendingRecords& pending) {
    LoadedObjects loaded;
    for (auto& [handle, p] : pending) {
        const std::u16string className = FromUtf8(p.record["class"].get_ref<const std::string&>());
        const TvRxClass* cls = tvrxFindTvRxClass(className.c_str());
        if (cls) {
            Telv::ErrorStatus status = Telv::eOk;
            // Made as not erased, since a saved section leaves erased objects out;
            // RestoreHistoryState sets the flag itself for those it brings back.
            if (ObjectPtr real = ReadThroughClass(cls, p.items, false, &status)) {
                loaded.objects[handle] = std::move(real);
                continue;
            }
            // Remembers which class failed, so PromoteProxies does not try the same one again at
            // each database call.
            loaded.tried[handle] = cls;
            Warn("object " + FormatHandle(handle) + " of class " + ToUtf8(className) +
                 " could not be read through its class (status " + std::to_string(status) +
                 "); it is kept unchanged as a proxy");
        }
        // Takes the record out of the pending entry, so a set of pending records can be used only
        // once.
        loaded.objects[handle] = MakeProxy(std::move(p.record), p.items, false);
        loaded.proxies.insert(handle);
    }
    return loaded;
}

}  // namespace

namespace detail {

// The object's record, filed out through its class.
nlohmann::json FileOutRecord(TvDbObject* object, Telv::ErrorStatus* status) {
    // A proxy answers with its stored record and always succeeds. For a real object a record comes
    // back even when the status is a failure, and the caller decides: SaveSection refuses the
    // save, while FileOutObjectsOfClass warns and uses it.
    if (TvDbProxyObject* proxy = AsProxy(object)) {
        *status = Telv::eOk;
        return proxy->record();
    }
    ItemDxfFiler filer;
    ++object->impl()->internalAccess;
    *status = object->dxfOutFields(&filer);
    --object->impl()->internalAccess;
    std::vector<DxfItem> items = filer.items();
    // A class may file the base items itself or leave them out. Adding them only when missing
    // avoids having them twice and gives the record the beginning ReadRecord demands.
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

}  // namespace detail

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
            Warn(Describe(object) + " was not filed out completely (status " +
                 std::to_string(status) + ")");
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
    if (converted) {
        db.undo.clear();
        ++db.generation;
    }
}

void PromoteProxies() {
    // Tested here too, because the function can be called directly and not only through Enter().
    if (!Quiescent()) return;
    Database& db = Db();
    for (auto it = db.proxies.begin(); it != db.proxies.end();) {
        const TvDbHandle handle = *it;
        const auto entry = db.objects.find(handle);
        TvDbProxyObject* proxy = entry == db.objects.end() ? nullptr : AsProxy(entry->second.get());
        // The set may name a handle whose object is gone or is no longer a proxy; such entries are
        // dropped along the way.
        if (!proxy) {
            it = db.proxies.erase(it);
            continue;
        }
        // Advanced before the handle can be erased below, since erasing from a set invalidates the
        // iterator to that element only.
        ++it;
        const TvRxClass* cls = tvrxFindTvRxClass(proxy->originalClassName().c_str());
        if (!cls) continue;
        const auto tried = db.promotionTried.find(handle);
        // One attempt per class object. If the name is later registered with a different one, the
        // pointers differ and the proxy gets another try.
        if (tried != db.promotionTried.end() && tried->second == cls) continue;
        // Noted before reading, so a failed attempt counts as well.
        db.promotionTried[handle] = cls;
        std::vector<DxfItem> items;
        if (!ValidItems(proxy->record(), &items)) continue;
        Telv::ErrorStatus status = Telv::eOk;
        ObjectPtr real = ReadThroughClass(cls, items, proxy->impl()->erased, &status);
        if (!real) continue;
        // Destroys the proxy, so the proxy pointer must not be used after this line. On the
        // failures above the proxy stays with its record untouched.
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
    // A section without items is valid and loads as an empty drawing.
    nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json* records = &empty;
    if (const auto it = value.find("items"); it != value.end()) {
        if (!it->is_array()) return failed(".items: must be an array of objects");
        records = &*it;
    }
    // Every record is checked before any object is made or the old database emptied, so one bad
    // record leaves the open drawing as it was.
    PendingRecords pending;
    for (std::size_t i = 0; i < records->size(); ++i) {
        std::string problem;
        if (!ReadRecord((*records)[i], ".items[" + std::to_string(i) + "]", &pending, &problem))
            return failed(problem);
    }
    // From here nothing can refuse the section: a record its class cannot read becomes a proxy
    // with a warning.
    LoadedObjects loaded = MakeObjects(pending);

    Database& db = Db();
    // Must come before the new contents are moved in. It also drops the undo steps, which refer to
    // objects of the old drawing.
    Clear();
    db.objects = std::move(loaded.objects);
    db.promotionTried = std::move(loaded.tried);
    db.proxies = std::move(loaded.proxies);
    TvDbHandle highest = db.objects.empty() ? 0 : db.objects.rbegin()->first;
    // The map is sorted, so its last key is the highest handle. With 9 as the highest, a stored
    // nextHandle of 5 gives 10, while a stored 20 stays 20, so handles once given to objects that
    // were not saved are not reused.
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
            RefuseDrawingSave(Describe(object) + " could not be filed out (status " +
                              std::to_string(status) + ")");
    }
    nlohmann::json section;
    section["nextHandle"] = FormatHandle(Db().nextHandle);
    section["items"] = std::move(items);
    return section;
}

namespace {
void FileOutBeforeDeletion(TvRxClass* cls) { FileOutObjectsOfClass(cls); }
// The value is not used; initializing it registers the step while statics are set up, before any
// class can be deleted through the host.
const bool kDeletionStepRegistered = RegisterClassDeletionStep(&FileOutBeforeDeletion);

// What the drawing's text does not hold of the database, kept by the
// command history: the erased objects (a save leaves them out) and the
// steps of db.undo.
struct HistoryState {
    PendingRecords erased;
    std::deque<std::shared_ptr<const UndoStep>> undo;
    std::uint64_t generation = 0;
};

std::shared_ptr<const void> CaptureHistoryState() {
    auto state = std::make_shared<HistoryState>();
    Database& db = Db();
    for (auto& [handle, object] : db.objects) {
        if (!object->impl()->erased) continue;
        Telv::ErrorStatus status = Telv::eOk;
        const nlohmann::json record = FileOutRecord(object.get(), &status);
        std::string problem;
        // Runs the same check as a loaded file's records, which also parses the items needed to
        // make the object again. An object that fails is left out of the kept state, with a
        // warning.
        if (status != Telv::eOk || !ReadRecord(record, "erased object", &state->erased, &problem))
            Warn(Describe(object.get()) + " is erased and could not be kept for undo");
    }
    // Copies pointers, not steps: the steps are shared and constant, so a capture stays cheap
    // however much they hold.
    state->undo = db.undo;
    state->generation = db.generation;
    return state;
}

// Runs after the drawing's text was loaded, which holds every object that
// is not erased.
void RestoreHistoryState(const std::shared_ptr<const void>& kept) {
    // The cast holds because the pointer comes from CaptureHistoryState, registered together with
    // this function.
    const auto* state = static_cast<const HistoryState*>(kept.get());
    if (!state) return;
    Database& db = Db();
    // Works on a copy, because MakeObjects moves records out and the same kept state may be
    // restored more than once.
    PendingRecords erased = state->erased;
    LoadedObjects loaded = MakeObjects(erased);
    for (auto& [handle, object] : loaded.objects) {
        // An object the drawing's text has already loaded under this handle wins over the erased
        // one.
        if (db.objects.count(handle)) continue;
        object->impl()->erased = true;
        // The proxy set and the tried classes must follow the object into the database, or
        // PromoteProxies would never look at it.
        if (loaded.proxies.count(handle)) db.proxies.insert(handle);
        if (const auto tried = loaded.tried.find(handle); tried != loaded.tried.end())
            db.promotionTried[handle] = tried->second;
        db.objects[handle] = std::move(object);
    }
    db.undo.clear();
    // Captured at generation 3 and restored at 4, the steps are dropped, because objects of a
    // class were turned into proxies in between. The erased objects above come back in either
    // case.
    if (state->generation == db.generation) db.undo = state->undo;
}

const bool kHistoryStateRegistered =
    RegisterHistoryStatePart({"objects", &CaptureHistoryState, &RestoreHistoryState, {}, {}});
}  // namespace

}  // namespace standin::db
