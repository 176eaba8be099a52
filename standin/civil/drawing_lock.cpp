// The lock file of a drawing opened for writing.
#include "standin/civil/drawing_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "standin/file_replace.h"

namespace standin {

namespace {

constexpr const char* kFirstLine = "telvane drawing lock";
// A lock file is a few lines; more is not a lock.
constexpr std::size_t kMaxLockBytes = 4096;
// Attempts at taking the lock: each one that finds the lock file changing
// under it (released, taken over) tries again.
constexpr int kAttempts = 40;
// How long a lock file (or the drawing) that another process holds flock on
// is waited for before the run is refused: another telvane looks at a lock
// only for a moment.
constexpr auto kBusyWait = std::chrono::milliseconds(1000);
constexpr auto kBusyStep = std::chrono::milliseconds(20);
constexpr const char* kReadOnlyHint = "; open it with --read-only to look at it without saving";

struct HeldLock {
    std::string path;    // empty: no lock held
    int fd = -1;         // the lock file, with flock held on it for the whole run
    int drawingFd = -1;  // the drawing (none for a new one), with flock held on it
    dev_t device = 0;
    ino_t inode = 0;
    pid_t owner = 0;
};

HeldLock& Held() {
    static auto* held = new HeldLock;
    return *held;
}

// The lock for the signal handlers, which may not touch a std::string.
char gSignalPath[PATH_MAX + 1];
dev_t gSignalDevice = 0;
ino_t gSignalInode = 0;

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    std::string host = name;
    for (char& c : host)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return host;
}

std::string UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Whether the process the lock names runs here (a process of another user
// counts). Another PID namespace's processes are not seen.
bool RunsHere(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

void RemoveOnSignal(int signal) {
    struct stat st {};
    if (gSignalPath[0] && ::lstat(gSignalPath, &st) == 0 && st.st_dev == gSignalDevice &&
        st.st_ino == gSignalInode)
        ::unlink(gSignalPath);
    ::raise(signal);  // the handler was reset: the signal now ends the process
}

// Removes the lock when the process is asked to stop; a signal that is
// ignored or has a handler of its own is left alone.
void WatchSignals(const HeldLock& held) {
    if (held.path.size() > PATH_MAX) return;
    std::memcpy(gSignalPath, held.path.c_str(), held.path.size() + 1);
    gSignalDevice = held.device;
    gSignalInode = held.inode;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = &RemoveOnSignal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void UnwatchSignals() {
    gSignalPath[0] = '\0';
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == &RemoveOnSignal)
            ::signal(signal, SIG_DFL);
    }
}

bool WriteText(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the lock file open on fd from its start (at most kMaxLockBytes).
bool ReadLock(int fd, std::string* text) {
    text->clear();
    char buffer[512];
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text->append(buffer, static_cast<std::size_t>(n));
        at += n;
        if (text->size() > kMaxLockBytes) return false;
    }
}

// The text of the lock file open on fd, also when it is too long to be a
// lock (its start, then, which no lock is); false when it cannot be read.
bool ReadText(int fd, std::string* text) {
    return ReadLock(fd, text) || text->size() > kMaxLockBytes;
}

// flock on fd, waiting a bounded time while another process holds it.
// False when it is still held then.
bool FlockWithin(int fd) {
    const auto until = std::chrono::steady_clock::now() + kBusyWait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(kBusyStep);
    }
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Attempt { Taken, Again, Held, Failed };

// Whether the failure to create a file there means that the user may not
// write the directory (a read-only look is still possible).
bool NotWritable(int error) { return error == EACCES || error == EPERM || error == EROFS; }

std::string CannotCreate(const std::string& path, int error) {
    return "cannot create the lock file " + path + ": " + std::strerror(error) +
           (NotWritable(error) ? kReadOnlyHint : "");
}

void Hold(const std::string& path, int fd, const struct stat& st) {
    Held() = HeldLock{path, fd, -1, st.st_dev, st.st_ino, ::getpid()};
    WatchSignals(Held());
    static const bool atExit = std::atexit(&UnlockDrawing) == 0;
    (void)atExit;
}

// Creates the lock file under its name and then locks and writes it, where
// the file system makes no hard links. An inspector may take it for an empty
// lock nobody holds in the moment before flock: it is checked to be still
// there under the name once held.
Attempt CreateInPlace(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return Attempt::Again;
        *error = CannotCreate(path, errno);
        return Attempt::Failed;
    }
    struct stat st {
    }, now{};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 ||
        ::lstat(path.c_str(), &now) != 0 || !SameFile(st, now)) {
        ::close(fd);
        return Attempt::Again;
    }
    const DrawingLockHolder me{static_cast<long>(::getpid()), HostName(), UtcNow()};
    if (!WriteText(fd, DrawingLockText(me))) {
        const int saved = errno;
        ::unlink(path.c_str());
        ::close(fd);
        *error = "cannot write the lock file " + path + ": " + std::strerror(saved);
        return Attempt::Failed;
    }
    Hold(path, fd, st);
    return Attempt::Taken;
}

// Creates the lock file whole: its text goes to a temporary file beside it,
// which is locked with flock and then linked under the lock's name, so that
// the lock never exists without its text and is held from its first moment.
// Again when a lock file is there already.
Attempt Create(const std::string& path, std::string* error) {
    const std::string dir = DirectoryOf(path);
    std::string pattern =
        (dir == "/" ? "" : dir) + "/" + TemporaryPrefix(NameOf(path), NameMaxOf(dir)) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = CannotCreate(path, errno);
        return Attempt::Failed;
    }
    const std::string temporary = name.data();
    const DrawingLockHolder me{static_cast<long>(::getpid()), HostName(), UtcNow()};
    struct stat st {};
    const bool written = ::fchmod(fd, 0644) == 0 && WriteText(fd, DrawingLockText(me)) &&
                         ::fsync(fd) == 0 && ::fstat(fd, &st) == 0 &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    int saved = errno;
    if (!written) {
        ::unlink(temporary.c_str());
        ::close(fd);
        *error = "cannot write the lock file " + path + ": " + std::strerror(saved);
        return Attempt::Failed;
    }
    const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
    saved = errno;
    ::unlink(temporary.c_str());
    if (linked) {
        Hold(path, fd, st);
        return Attempt::Taken;
    }
    ::close(fd);
    if (saved == EEXIST) return Attempt::Again;
    if (saved == EPERM || saved == ENOTSUP || saved == EOPNOTSUPP || saved == ENOSYS)
        return CreateInPlace(path, error);
    *error = CannotCreate(path, saved);
    return Attempt::Failed;
}

// Looks at the lock file that is there. A lock that its holder still holds
// (flock) is Held; a lock file nobody holds is stale when it names this host
// (whatever process it names: one of another PID namespace is not seen
// here) or is empty, and is removed (Again). A lock of another host is
// never taken over, as flock may not reach across hosts; nor is one that
// names a process running here, which may be a telvane that takes no flock.
Attempt Inspect(const std::string& path, DrawingLockHolder* holder, std::string* note,
                std::string* error) {
    struct stat there {};
    if (::lstat(path.c_str(), &there) != 0) {
        if (errno == ENOENT) return Attempt::Again;
        *error = "cannot read the lock file " + path + ": " + std::strerror(errno);
        return Attempt::Failed;
    }
    if (S_ISLNK(there.st_mode)) {
        *error =
            "the lock file " + path +
            " is a symbolic link, not a telvane lock; remove it if no telvane uses the drawing";
        return Attempt::Failed;
    }
    if (!S_ISREG(there.st_mode)) {
        *error = "the lock file " + path +
                 " is not a regular file; remove it if no telvane uses the drawing";
        return Attempt::Failed;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP) return Attempt::Again;  // replaced meanwhile
        *error = "cannot read the lock file " + path + ": " + std::strerror(errno);
        return Attempt::Failed;
    }
    struct stat mine {};
    std::string text;
    DrawingLockHolder h;
    const bool read = ::fstat(fd, &mine) == 0 && SameFile(mine, there) && ReadText(fd, &text);
    const bool parsed = read && ParseDrawingLock(text, &h);
    Attempt result = Attempt::Again;
    if (!read) {
        result = Attempt::Again;  // replaced meanwhile, or unreadable: looked at again
    } else if (parsed && h.host != HostName()) {
        *holder = h;
        result = Attempt::Held;
    } else if (parsed && h.pid != static_cast<long>(::getpid()) && RunsHere(h.pid) &&
               ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *holder = h;  // its holder runs here and holds it: no need to wait
        result = Attempt::Held;
    } else if (!FlockWithin(fd)) {
        // Held all along: by a telvane that this host does not see (another
        // PID namespace), or by a process that is no telvane.
        if (ReadLock(fd, &text) && ParseDrawingLock(text, &h)) {
            *holder = h;
            *error = "the drawing is in use: the lock file " + path +
                     " is locked by another process; it names process " + std::to_string(h.pid) +
                     " on " + h.host + " since " + h.time;
        } else {
            *error = std::string("the lock file ") + path + " is locked by another process" +
                     kReadOnlyHint;
        }
        result = Attempt::Failed;
    } else if (struct stat now{}; ::lstat(path.c_str(), &now) != 0 || !SameFile(now, mine)) {
        result = Attempt::Again;  // removed or replaced while we waited
    } else if (!ReadText(fd, &text)) {
        result = Attempt::Again;
    } else if (ParseDrawingLock(text, &h)) {
        if (h.pid != static_cast<long>(::getpid()) && RunsHere(h.pid)) {
            *holder = h;
            result = Attempt::Held;
        } else {
            ::unlink(path.c_str());
            *note = "took over the stale lock " + path + " of process " + std::to_string(h.pid) +
                    " on " + h.host + " (since " + h.time + "), which no longer runs";
        }
    } else if (text.empty()) {
        ::unlink(path.c_str());
        *note = "took over the empty lock file " + path + ", which no process held";
    } else {
        *error = "the lock file " + path +
                 " is not a telvane lock; remove it if no telvane uses the drawing";
        result = Attempt::Failed;
    }
    ::close(fd);
    return result;
}

}  // namespace

std::string LinkTarget(const std::string& path) {
    std::string target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    return target;
}

std::string DrawingLockPath(const std::string& drawing) { return LinkTarget(drawing) + ".lock"; }

std::string DrawingLockText(const DrawingLockHolder& holder) {
    return std::string(kFirstLine) + "\npid: " + std::to_string(holder.pid) +
           "\nhost: " + holder.host + "\ntime: " + holder.time + "\n";
}

bool ParseDrawingLock(const std::string& text, DrawingLockHolder* holder) {
    std::size_t end = text.find('\n');
    if (end == std::string::npos || Trim(text.substr(0, end)) != kFirstLine) return false;
    DrawingLockHolder h;
    for (std::size_t at = end + 1; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) return false;  // cut off
        const std::string line = text.substr(at, end - at);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        if (key == "pid") {
            if (value.empty() || value.size() > 9 ||
                value.find_first_not_of("0123456789") != std::string::npos)
                return false;
            h.pid = std::atol(value.c_str());
        } else if (key == "host") {
            h.host = value;
        } else if (key == "time") {
            h.time = value;
        }
    }
    if (h.pid <= 0 || h.host.empty() || h.time.empty()) return false;
    *holder = h;
    return true;
}

namespace {

// The lock of another name of the drawing's file in the drawing's directory
// (a hard link beside it), when one is there; false otherwise.
bool FindLockOfAnotherName(const std::string& target, const struct stat& file,
                           const std::string& ownLock, DrawingLockHolder* holder,
                           std::string* otherLock) {
    const std::string dir = DirectoryOf(target);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    constexpr std::string_view kSuffix = ".lock";
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() <= kSuffix.size() ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        const std::string lock = (dir == "/" ? "" : dir) + "/" + name;
        const std::string drawing = lock.substr(0, lock.size() - kSuffix.size());
        struct stat st {};
        if (lock == ownLock || ::stat(drawing.c_str(), &st) != 0 || !SameFile(st, file)) continue;
        const int fd = ::open(lock.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        std::string text;
        if (fd >= 0 && ReadLock(fd, &text) && ParseDrawingLock(text, holder)) {
            *otherLock = lock;
            found = true;
        }
        if (fd >= 0) ::close(fd);
        if (found) break;
    }
    ::closedir(d);
    return found;
}

// Holds flock on the drawing's file as well, for the whole run: its other
// names (hard links) have lock files of their own, and the file is the one
// thing they share. A file that is not there yet (a new drawing) or cannot
// be opened is left to the opening of the drawing.
bool LockDrawingFile(const std::string& drawing, const std::string& ownLock,
                     DrawingLockHolder* holder, std::string* error) {
    const std::string target = LinkTarget(drawing);
    const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        Held().drawingFd = fd;
        return true;
    }
    std::string otherLock;
    if (FindLockOfAnotherName(target, st, ownLock, holder, &otherLock)) {
        *error = "the drawing is in use under another name of the same file: locked by process " +
                 std::to_string(holder->pid) + " on " + holder->host + " since " + holder->time +
                 " (lock file " + otherLock + ")";
        ::close(fd);
        return false;
    }
    if (FlockWithin(fd)) {
        Held().drawingFd = fd;
        return true;
    }
    *error = "the drawing file " + target +
             " is locked by another process (a telvane that opened it under another name, or "
             "another program)";
    ::close(fd);
    return false;
}

bool TakeLock(const std::string& drawing, const std::string& path, DrawingLockHolder* holder,
              std::string* note, std::string* error) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        Attempt a = Create(path, error);
        if (a == Attempt::Taken) {
            if (LockDrawingFile(drawing, path, holder, error)) return true;
            UnlockDrawing();
            return false;
        }
        if (a == Attempt::Failed) return false;
        std::string tookOver;
        a = Inspect(path, holder, &tookOver, error);
        if (!tookOver.empty()) *note = tookOver;
        if (a == Attempt::Held) {
            *error = "the drawing is in use: locked by process " + std::to_string(holder->pid) +
                     " on " + holder->host + " since " + holder->time + " (lock file " + path + ")";
            return false;
        }
        if (a == Attempt::Failed) return false;
        // The file went away or was stale: look again soon.
        if (tookOver.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    *error = "the lock file " + path + " keeps changing; try again";
    return false;
}

}  // namespace

bool LockDrawing(const std::string& drawing, DrawingLockHolder* holder, std::string* note,
                 std::string* error) {
    *holder = DrawingLockHolder{};
    note->clear();
    const std::string path = DrawingLockPath(drawing);
    if (!Held().path.empty()) {
        if (Held().path == path) return true;
        *error = "this process holds the lock of another drawing (" + Held().path + ")";
        return false;
    }
    if (TakeLock(drawing, path, holder, note, error)) return true;
    if (holder->pid != 0) *error += kReadOnlyHint;
    return false;
}

void UnlockDrawing() {
    HeldLock& held = Held();
    // A child forked after the lock was taken does not hold it.
    if (held.path.empty() || held.owner != ::getpid()) return;
    UnwatchSignals();
    struct stat st {};
    if (::lstat(held.path.c_str(), &st) == 0 && st.st_dev == held.device && st.st_ino == held.inode)
        ::unlink(held.path.c_str());
    // Closing lets go of the flocks.
    if (held.fd >= 0) ::close(held.fd);
    if (held.drawingFd >= 0) ::close(held.drawingFd);
    held = HeldLock{};
}

bool HoldsDrawingLock(const std::string& drawing) {
    return !Held().path.empty() && Held().owner == ::getpid() &&
           Held().path == DrawingLockPath(drawing);
}

}  // namespace standin
