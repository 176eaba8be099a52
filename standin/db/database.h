#pragma once
// The stand-in's drawing database: the objects of the open drawing by
// handle, opened for read or write, erased and un-erased, watched by
// persistent reactors, and undone one step at a time. A step is one
// database operation below (or one modification: an object opened for write
// and closed). Every failing call leaves the database as it was and sets
// LastError() to a sentence naming the object.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/db.h"

namespace standin::db {

enum class OpenMode { kForRead, kForWrite };

// Opens the object: any number of readers, or one writer. An erased object
// opens only with openErased; a proxy never opens for write.
Telv::ErrorStatus OpenObject(TvDbHandle handle, OpenMode mode, TvDbObject** object,
                             bool openErased = false);
// Closes an object opened with OpenObject. Closing a modification records
// the undo step and then notifies the object's reactors (modified).
Telv::ErrorStatus Close(TvDbObject* object);

// Adds an object made outside the database and gives it the next handle.
// The database owns it from then on, also when the call fails; an object
// already in the database is refused and stays where it is.
Telv::ErrorStatus AddObject(TvDbObject* object, TvDbHandle owner, TvDbHandle* handle);
// Makes an object of a registered class through its pseudo-constructor.
Telv::ErrorStatus CreateObject(const std::u16string& className, TvDbHandle owner,
                               TvDbHandle* handle);
// A new named point.
Telv::ErrorStatus AddPoint(const std::u16string& name, const TvGePoint3d& position,
                           TvDbHandle* handle);
// Makes an object of the class, owned by the watched object, and attaches it
// as a persistent reactor of it; one undo step.
Telv::ErrorStatus CreateReactor(const std::u16string& className, TvDbHandle watched,
                                TvDbHandle* reactor);
// Attaches an existing object as a persistent reactor (no modified
// notification: the reactor list is the host's bookkeeping).
Telv::ErrorStatus AddPersistentReactor(TvDbHandle watched, TvDbHandle reactor);
// Erases (erasing true) or un-erases; the reactors receive erased(watched,
// erasing) and then modified.
Telv::ErrorStatus EraseObject(TvDbHandle handle, bool erasing);
// Deep copy with a new handle and no reactors; the source's reactors
// receive copied(source, copy).
Telv::ErrorStatus CopyObject(TvDbHandle source, TvDbHandle* copy);
// Moves a point; one modification.
Telv::ErrorStatus MovePoint(TvDbHandle handle, const TvGePoint3d& position);
// Opens for write and closes with a recorded modification (any class).
Telv::ErrorStatus TouchObject(TvDbHandle handle);

// Undoes the last step; isUndoing() is true on the database's objects
// meanwhile. An undone modification restores the object's filed state and
// notifies its reactors (modified, while isUndoing() is true).
Telv::ErrorStatus Undo();
std::size_t UndoStepCount();

// Empties the database (a new drawing).
void Clear();

struct ObjectInfo {
    TvDbHandle handle = 0;
    TvDbHandle owner = 0;
    std::u16string className;  // of a proxy: the class it stands for
    bool proxy = false;
    bool erased = false;
    std::vector<TvDbHandle> reactors;
    nlohmann::json data;  // the DXF items
};
std::vector<TvDbHandle> Handles();  // in handle order, erased ones included
bool DescribeObject(TvDbHandle handle, ObjectInfo* info);
// One line per object: handle, class, proxy and erased state, owner,
// reactors and DXF data.
std::vector<std::string> ListObjects();

// Objects of the class (or derived from it) become proxies holding their DXF
// data; the undo steps are dropped. Run before the class is deleted.
void FileOutObjectsOfClass(const TvRxClass* cls);
// Proxies whose class is registered (again) are read back through it. Runs
// on its own at each top-level database call when no object is open.
void PromoteProxies();

// The drawing file's "objects" section.
bool LoadSection(const nlohmann::json& value, std::string* error);
nlohmann::json SaveSection();

const std::string& LastError();

}  // namespace standin::db
