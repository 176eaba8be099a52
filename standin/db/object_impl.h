#pragma once
// The database's bookkeeping of one object (TvDbObject::impl()).
#include <cstdint>
#include <vector>

#include "host/db.h"

class TvDbObjectImpl {
public:
    TvDbHandle handle = 0;
    TvDbHandle owner = 0;
    std::vector<TvDbHandle> reactors;  // persistent reactors, by handle
    bool resident = false;             // in the database (objects outside it are always writable)
    bool erased = false;
    int readers = 0;
    bool openForWrite = false;
    int notifying = 0;  // receiving a notification: readable
    int internalAccess =
        0;                  // the database files it itself: readable and writable, nothing recorded
    bool modified = false;  // asserted for write with recordModified during this opening
    bool hasSnapshot = false;
    std::vector<std::uint8_t> snapshot;  // filed state before this opening changed it (for undo)
    // The state before this opening could not be filed out: the opening may
    // change nothing, and its step cannot be undone.
    bool undoLost = false;
};

namespace standin::db::detail {
// Database state the object methods need.
bool Undoing();
void SendOpenedForModify(TvDbObject* watched);
}  // namespace standin::db::detail
