#pragma once
// The drawing database's state and the steps its sources share: the store
// (database.cpp), undo (database_undo.cpp), the reactors' notifications
// (database_notify.cpp) and the objects' records (database_filing.cpp).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "host/db.h"
#include "standin/db/proxy_object.h"

namespace standin::db::detail {

using ObjectPtr = std::unique_ptr<TvDbObject>;

struct UndoAction {
    // Unrecorded: an object was opened for write but its state before could
    // not be filed out; the step cannot be undone.
    enum class Kind { Create, Modify, Erase, Unerase, Unrecorded };
    Kind kind;
    TvDbHandle handle;
    std::vector<std::uint8_t> snapshot;  // Modify: the filed state before
};
using UndoStep = std::vector<UndoAction>;

struct Database {
    std::map<TvDbHandle, ObjectPtr> objects;
    TvDbHandle nextHandle = 1;
    std::deque<std::shared_ptr<const UndoStep>>
        undo;  // shared with the command history's snapshots
    // Raised whenever recorded states were filed by a class's code that is
    // going away: kept undo steps of an older generation are not used.
    std::uint64_t generation = 0;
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

// ---- The store (database.cpp)

// Never destroyed: objects of modules must not be destroyed after the
// modules are gone.
Database& Db();
TvDbObject* Find(TvDbHandle handle);
TvDbProxyObject* AsProxy(TvDbObject* object);
// Of a proxy: the class it stands for.
std::u16string ClassNameOf(TvDbObject* object);
// "object 1F (ClassName)" for messages.
std::string Describe(TvDbObject* object);
// Sets LastError() and returns the status.
Telv::ErrorStatus Fail(Telv::ErrorStatus status, std::string text);
void Warn(const std::string& text);
// "object 1F (Class) was not changed: ..." for a change refused because its
// undo step could not be recorded.
std::string NotChanged(TvDbObject* object, Telv::ErrorStatus status);
// No object open, no notification or undo running, no call in progress.
bool Quiescent();
// Start of every public call.
void Enter();

// ---- Undo (database_undo.cpp)

// Adds an action to the open step, or makes it a step of its own.
void Record(UndoAction action);

// The database calls inside one public call form one undo step.
class StepScope {
public:
    StepScope();
    ~StepScope();
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;
};

// ---- Notifications (database_notify.cpp)

// Sets the erased state; the reactors receive erased and then modified.
void SetErased(TvDbObject* object, bool erasing);
void NotifyModified(TvDbObject* watched);
void NotifyCopied(TvDbObject* source, TvDbObject* copy);
void NotifyGoodbye(TvDbObject* watched);

// ---- Records (database_filing.cpp)

// The object's record, filed out through its class (a proxy's as read).
nlohmann::json FileOutRecord(TvDbObject* object, Telv::ErrorStatus* status);

}  // namespace standin::db::detail
