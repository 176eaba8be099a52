// The lock file of a drawing opened for writing.
#include "standin/civil/drawing_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <ctime>
#include <thread>

namespace standin {

namespace {

constexpr const char* kFirstLine = "telvane drawing lock";
// A lock file is a few lines; more is not a lock.
constexpr std::size_t kMaxLockBytes = 4096;
// Attempts at taking the lock: each one that finds the lock file changing
// under it (released, taken over, being written) tries again.
constexpr int kAttempts = 40;

struct HeldLock {
    std::string path;  // empty: no lock held
    dev_t device = 0;
    ino_t inode = 0;
    pid_t owner = 0;
};

HeldLock& Held() {
    static auto* held = new HeldLock;
    return *held;
}

// The lock's path for the signal handlers, which may not touch a std::string.
char gSignalPath[PATH_MAX + 1];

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

// A stale lock names this host and a process that no longer runs (or this
// process, which does not hold it: an earlier process had the same id).
bool Stale(const DrawingLockHolder& holder) {
    if (holder.host != HostName()) return false;
    if (holder.pid == static_cast<long>(::getpid())) return true;
    return ::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH;
}

void RemoveOnSignal(int signal) {
    if (gSignalPath[0]) ::unlink(gSignalPath);
    ::raise(signal);  // the handler was reset: the signal now ends the process
}

// Removes the lock when the process is asked to stop; a signal that is
// ignored or has a handler of its own is left alone.
void WatchSignals(const std::string& path) {
    if (path.size() > PATH_MAX) return;
    std::memcpy(gSignalPath, path.c_str(), path.size() + 1);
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

enum class Attempt { Taken, Again, Held, Failed };

// Creates the lock file; Again when one is there already.
Attempt Create(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return Attempt::Again;
        *error = "cannot create the lock file " + path + ": " + std::strerror(errno);
        return Attempt::Failed;
    }
    DrawingLockHolder me{static_cast<long>(::getpid()), HostName(), UtcNow()};
    const std::string text = DrawingLockText(me);
    struct stat st {};
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fstat(fd, &st) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(path.c_str());
        *error = "cannot write the lock file " + path + ": " + std::strerror(saved);
        return Attempt::Failed;
    }
    Held() = HeldLock{path, st.st_dev, st.st_ino, ::getpid()};
    WatchSignals(path);
    static const bool atExit = std::atexit(&UnlockDrawing) == 0;
    (void)atExit;
    return Attempt::Taken;
}

// Reads the lock file open on fd (at most kMaxLockBytes).
bool ReadLock(int fd, std::string* text) {
    text->clear();
    char buffer[512];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text->append(buffer, static_cast<std::size_t>(n));
        if (text->size() > kMaxLockBytes) return false;
    }
}

// Looks at the lock file that is there: Held by a live process, Again when
// it went away or was stale and is removed now, Failed when it is no lock.
// Takers of a stale lock hold flock on it while they look, so that two of
// them cannot both remove it and each take the lock.
Attempt Inspect(const std::string& path, bool lastAttempt, DrawingLockHolder* holder, std::string* note,
                std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Attempt::Again;
        *error = "cannot read the lock file " + path + ": " + std::strerror(errno);
        return Attempt::Failed;
    }
    struct stat mine {}, there {};
    std::string text;
    Attempt result = Attempt::Again;
    if (::fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode)) {
        *error = "the lock file " + path + " is not a regular file; remove it if no telvane uses the drawing";
        result = Attempt::Failed;
    } else if (::flock(fd, LOCK_EX) != 0 || ::stat(path.c_str(), &there) != 0 || there.st_ino != mine.st_ino ||
               there.st_dev != mine.st_dev) {
        result = Attempt::Again;  // replaced or removed meanwhile
    } else if (!ReadLock(fd, &text) || !ParseDrawingLock(text, holder)) {
        // Empty or cut off: it may be being written; in the end it is no lock.
        if (lastAttempt) {
            *error = "the lock file " + path + " is not a telvane lock; remove it if no telvane uses the drawing";
            result = Attempt::Failed;
        }
    } else if (!Stale(*holder)) {
        result = Attempt::Held;
    } else {
        ::unlink(path.c_str());
        *note = "took over the stale lock " + path + " of process " + std::to_string(holder->pid) + " on " +
                holder->host + " (since " + holder->time + "), which no longer runs";
        *holder = DrawingLockHolder{};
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
    return std::string(kFirstLine) + "\npid: " + std::to_string(holder.pid) + "\nhost: " + holder.host +
           "\ntime: " + holder.time + "\n";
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
            if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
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

bool LockDrawing(const std::string& drawing, DrawingLockHolder* holder, std::string* note, std::string* error) {
    *holder = DrawingLockHolder{};
    note->clear();
    const std::string path = DrawingLockPath(drawing);
    if (!Held().path.empty()) {
        if (Held().path == path) return true;
        *error = "this process holds the lock of another drawing (" + Held().path + ")";
        return false;
    }
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        Attempt a = Create(path, error);
        if (a == Attempt::Taken) return true;
        if (a == Attempt::Failed) return false;
        std::string tookOver;
        a = Inspect(path, attempt == kAttempts, holder, &tookOver, error);
        if (!tookOver.empty()) *note = tookOver;
        if (a == Attempt::Held) {
            *error = "the drawing is in use: locked by process " + std::to_string(holder->pid) + " on " +
                     holder->host + " since " + holder->time + " (lock file " + path + ")";
            return false;
        }
        if (a == Attempt::Failed) return false;
        // The file was being written, went away or was stale: look again soon.
        if (tookOver.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    *error = "the lock file " + path + " keeps changing; try again";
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
    held = HeldLock{};
}

bool HoldsDrawingLock(const std::string& drawing) {
    return !Held().path.empty() && Held().owner == ::getpid() && Held().path == DrawingLockPath(drawing);
}

}  // namespace standin
