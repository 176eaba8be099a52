#pragma once
// The lock of a drawing opened for writing: the file "<drawing>.lock" beside
// the drawing (beside the target of a symbolic link), put in place whole
// (written beside it and linked under its name) and naming the process that
// holds it, its host and the time it was taken:
//
//   telvane drawing lock
//   pid: 4711
//   host: build-7
//   time: 2024-05-01T09:30:00Z
//
// The holder keeps flock on the lock file, and on the drawing's file, for
// the whole run; both go with the process however it ends. A lock file of
// this host that nobody holds is stale and is taken over, whatever process
// it names (unless that process runs here), and so is an empty one; the
// drawing's flock makes another name of the same file (a hard link) find it
// in use. The lock file is removed when the process ends: on a normal exit,
// on an error exit, and on SIGINT, SIGTERM and SIGHUP.
#include <string>

namespace standin {

struct DrawingLockHolder {
    long pid = 0;
    std::string host;
    std::string time;  // UTC, as the lock file says it
};

// The file a drawing path stands for: the target of a symbolic link (kept
// as a link when saved), else the path itself.
std::string LinkTarget(const std::string& path);

// The lock file of a drawing.
std::string DrawingLockPath(const std::string& drawing);

// The text of a lock file, and back; false when the text is no lock.
std::string DrawingLockText(const DrawingLockHolder& holder);
bool ParseDrawingLock(const std::string& text, DrawingLockHolder* holder);

// Takes the lock of the drawing for this process (one drawing at a time).
// True when taken; note then tells of a stale lock that was taken over
// (empty otherwise). False with the reason in error; holder names the
// process when another one holds the lock (pid 0 otherwise).
bool LockDrawing(const std::string& drawing, DrawingLockHolder* holder, std::string* note,
                 std::string* error);
// Removes the lock this process holds; nothing when it holds none.
void UnlockDrawing();
// True when this process holds the lock of the drawing.
bool HoldsDrawingLock(const std::string& drawing);

}  // namespace standin
