// The lock of a drawing opened for writing, read-only opening, and what a
// save leaves beside the drawing: with real telvane processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

#include "standin/civil/drawing_lock.h"
#include "telvane_process.h"
#include "temp_dirs.h"

namespace {

using namespace civiltest;
using standin::DrawingLockHolder;

const std::string kSite = std::string(EXAMPLES_DIR) + "/drawings/site.json";

// A directory of its own per test, holding a copy of the example drawing.
std::string SiteCopy(const std::string& name, std::string* dir) {
    *dir = FreshTempDir("lock", name);
    std::error_code ec;
    std::string site = *dir + "/site.json";
    std::filesystem::copy_file(kSite, site, ec);
    return site;
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Waits until the file is there (a started run has taken its lock); false
// when it does not come.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 3000; ++i) {
        if (Exists(path)) {
            DrawingLockHolder h;
            if (standin::ParseDrawingLock(Slurp(path), &h)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string HostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A process id that no process can have on this host.
long FreePid() {
    long max = 4194304;
    if (std::FILE* f = std::fopen("/proc/sys/kernel/pid_max", "r")) {
        if (std::fscanf(f, "%ld", &max) != 1) max = 4194304;
        std::fclose(f);
    }
    return max + 1;
}

void WriteLock(const std::string& path, long pid, const std::string& host) {
    std::ofstream(path, std::ios::binary)
        << standin::DrawingLockText({pid, host, "2024-05-01T09:30:00Z"});
}

TEST(DrawingLock, TextRoundTripsAndAnythingElseIsNoLock) {
    const DrawingLockHolder h{4711, "build-7", "2024-05-01T09:30:00Z"};
    const std::string text = standin::DrawingLockText(h);
    EXPECT_EQ(text, "telvane drawing lock\npid: 4711\nhost: build-7\ntime: 2024-05-01T09:30:00Z\n");
    DrawingLockHolder back;
    ASSERT_TRUE(standin::ParseDrawingLock(text, &back));
    EXPECT_EQ(back.pid, 4711);
    EXPECT_EQ(back.host, "build-7");
    EXPECT_EQ(back.time, "2024-05-01T09:30:00Z");
    for (const char* bad :
         {"", "telvane drawing lock\n", "telvane drawing lock\npid: 12\nhost: h\n",
          "telvane drawing lock\npid: x\nhost: h\ntime: t\n",
          "telvane drawing lock\npid: 0\nhost: h\ntime: t\n",
          "telvane drawing lock\npid: 1\nhost: h\ntime: t",  // cut off
          "some other lock\npid: 1\nhost: h\ntime: t\n"}) {
        DrawingLockHolder h2;
        EXPECT_FALSE(standin::ParseDrawingLock(bad, &h2)) << bad;
    }
}

TEST(DrawingLock, ASecondRunThatWouldWriteTheDrawingIsRefused) {
    std::string dir;
    const std::string site = SiteCopy("two", &dir), lock = site + ".lock";
    TelvaneRun first = StartTelvane(dir, {"--drawing", site}, true);
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(WaitForFile(lock));
    DrawingLockHolder holder;
    ASSERT_TRUE(standin::ParseDrawingLock(Slurp(lock), &holder));
    EXPECT_EQ(holder.pid, static_cast<long>(first.pid));
    EXPECT_EQ(holder.host, HostName());

    // The second run would have saved over the first one's work.
    TelvaneResult second = RunTelvane(dir, {"--drawing", site, "db.add-point Second 1 2"});
    EXPECT_EQ(second.status, 2) << second.err;
    EXPECT_NE(second.err.find(site + ": the drawing is in use: locked by process " +
                              std::to_string(first.pid) + " on " + holder.host + " since " +
                              holder.time + " (lock file " + lock + ")"),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("--read-only"), std::string::npos) << second.err;
    TelvaneResult creating = RunTelvane(dir, {"--new-drawing", site});
    EXPECT_EQ(creating.status, 2);
    EXPECT_NE(creating.err.find("locked by process " + std::to_string(first.pid)),
              std::string::npos)
        << creating.err;

    // Read-only, it may look; it saves nothing.
    TelvaneResult looking =
        RunTelvane(dir, {"--read-only", "--drawing", site, "db.add-point Looker 1 2", "db.list"});
    EXPECT_EQ(looking.status, 0) << looking.err;
    EXPECT_NE(looking.out.find("Looker"), std::string::npos) << looking.out;
    EXPECT_NE(looking.err.find("opened read-only"), std::string::npos) << looking.err;
    EXPECT_TRUE(Exists(lock));  // still the first run's

    ASSERT_TRUE(SendLine(first, "db.add-point First 3 4"));
    TelvaneResult done = Finish(first);
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_FALSE(Exists(lock));
    const std::string saved = Slurp(site);
    EXPECT_NE(saved.find("First"), std::string::npos);
    EXPECT_EQ(saved.find("Second"), std::string::npos);
    EXPECT_EQ(saved.find("Looker"), std::string::npos);

    // Once the first run has ended, the drawing is free.
    TelvaneResult after = RunTelvane(dir, {"--drawing", site, "db.add-point Second 1 2"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_NE(Slurp(site).find("Second"), std::string::npos);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"site.json"});
}

TEST(DrawingLock, LocksOfLiveProcessesAndOtherHostsAreRespected) {
    std::string dir;
    const std::string site = SiteCopy("respected", &dir), lock = site + ".lock";
    const std::string before = Slurp(site);
    struct Case {
        const char* desc;
        long pid;
        std::string host;
        std::string text;  // the lock file as written, when not from pid and host
        std::string reason;
    } cases[] = {
        {"this test, alive", static_cast<long>(::getpid()), HostName(), "",
         "locked by process " + std::to_string(::getpid()) + " on " + HostName()},
        {"a process of another host", FreePid(), "elsewhere.invalid", "",
         "locked by process " + std::to_string(FreePid()) + " on elsewhere.invalid"},
        {"not a lock", 0, "", "scribbles\n",
         "is not a telvane lock; remove it if no telvane uses the drawing"},
        {"too long to be a lock", 0, "", "telvane drawing lock\n" + std::string(6000, 'x') + "\n",
         "is not a telvane lock; remove it if no telvane uses the drawing"},
    };
    for (const Case& c : cases) {
        if (c.text.empty()) WriteLock(lock, c.pid, c.host);
        else std::ofstream(lock, std::ios::binary) << c.text;
        const std::string lockText = Slurp(lock);
        TelvaneResult r = RunTelvane(dir, {"--drawing", site, "db.add-point P 1 2"});
        EXPECT_EQ(r.status, 2) << c.desc << "\n" << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.desc << "\n" << r.err;
        EXPECT_EQ(Slurp(lock), lockText) << c.desc;
        EXPECT_EQ(Slurp(site), before) << c.desc;
    }
}

TEST(DrawingLock, AStaleLockIsTakenOverWithANote) {
    std::string dir;
    const std::string site = SiteCopy("stale", &dir), lock = site + ".lock";
    WriteLock(lock, FreePid(), HostName());
    TelvaneResult r = RunTelvane(dir, {"--drawing", site, "db.add-point Taker 1 2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(site + ": took over the stale lock " + lock + " of process " +
                         std::to_string(FreePid()) + " on " + HostName() +
                         " (since 2024-05-01T09:30:00Z), which no longer runs"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(Exists(lock));
    EXPECT_NE(Slurp(site).find("Taker"), std::string::npos);

    // A lock naming this very process, which does not hold it, was left by
    // an earlier process of the same id.
    WriteLock(lock, static_cast<long>(::getpid()), HostName());
    DrawingLockHolder holder;
    std::string note, error;
    ASSERT_TRUE(standin::LockDrawing(site, &holder, &note, &error)) << error;
    EXPECT_NE(note.find("took over the stale lock"), std::string::npos) << note;
    EXPECT_TRUE(standin::HoldsDrawingLock(site));
    ASSERT_TRUE(standin::ParseDrawingLock(Slurp(lock), &holder));
    EXPECT_EQ(holder.pid, static_cast<long>(::getpid()));
    EXPECT_NE(holder.time, "2024-05-01T09:30:00Z");
    standin::UnlockDrawing();
    EXPECT_FALSE(standin::HoldsDrawingLock(site));
    EXPECT_FALSE(Exists(lock));
}

bool RunsHere(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// A holder whose process this host does not see (as from another PID
// namespace) still holds its lock: the lock file's text does not make it
// stale while the holder runs.
TEST(DrawingLock, AHolderThisHostDoesNotSeeStillHoldsTheLock) {
    std::string dir;
    const std::string site = SiteCopy("unseen", &dir), lock = site + ".lock";
    const std::string before = Slurp(site);
    DrawingLockHolder holder;
    std::string note, error;
    ASSERT_TRUE(standin::LockDrawing(site, &holder, &note, &error)) << error;
    // The text now names a process of no process table here (the file is
    // rewritten in place: the holder's flock stays).
    WriteLock(lock, FreePid(), HostName());
    TelvaneResult r = RunTelvane(dir, {"--drawing", site, "db.add-point Second 1 2"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(
        r.err.find("the drawing is in use: the lock file " + lock +
                   " is locked by another process; it names process " + std::to_string(FreePid())),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--read-only"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(site), before);
    standin::UnlockDrawing();
    EXPECT_FALSE(Exists(lock));
}

// The same with a real telvane in a PID namespace of its own, under a
// process id that does not exist outside it.
TEST(DrawingLock, AHolderInAnotherPidNamespaceIsNotTakenForStale) {
    if (std::system("unshare --user --map-root-user --pid --fork true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unshare --user --map-root-user --pid --fork is not allowed here";
    std::string dir;
    const std::string site = SiteCopy("namespace", &dir), lock = site + ".lock";
    // Inside, process ids are used up until the next one is free outside
    // (/proc still shows the outer processes); telvane then gets it. The
    // leak checker of a sanitizer build would look itself up in that /proc
    // under its inner id, and is left out there.
    const std::string script =
        "while :; do p=$(sh -c 'echo $$'); [ -e /proc/$((p + 1)) ] || break; done; "
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" \"$@\"; exit $?";
    TelvaneRun inner = StartTelvane(
        dir, {"--drawing", site}, true, 60,
        {"unshare", "--user", "--map-root-user", "--pid", "--fork", "sh", "-c", script, "sh"});
    ASSERT_GT(inner.pid, 0);
    ASSERT_TRUE(WaitForFile(lock));
    DrawingLockHolder holder;
    ASSERT_TRUE(standin::ParseDrawingLock(Slurp(lock), &holder));
    if (RunsHere(holder.pid)) {
        Finish(inner);
        GTEST_SKIP() << "the namespace's telvane got process id " << holder.pid
                     << ", which runs here as well";
    }

    TelvaneResult outer = RunTelvane(dir, {"--drawing", site, "db.add-point Second 1 2"});
    EXPECT_EQ(outer.status, 2) << outer.err;
    EXPECT_NE(outer.err.find("is locked by another process; it names process " +
                             std::to_string(holder.pid)),
              std::string::npos)
        << outer.err;

    ASSERT_TRUE(SendLine(inner, "db.add-point First 3 4"));
    TelvaneResult done = Finish(inner);
    EXPECT_EQ(done.status, 0) << done.err;
    const std::string saved = Slurp(site);
    EXPECT_NE(saved.find("First"), std::string::npos);
    EXPECT_EQ(saved.find("Second"), std::string::npos);
    EXPECT_FALSE(Exists(lock));
}

// A second name of the drawing's file (a hard link) is the same drawing.
TEST(DrawingLock, AHardLinkOfALockedDrawingIsInUseAsWell) {
    std::string dir;
    const std::string site = SiteCopy("hardlink", &dir), lock = site + ".lock",
                      other = dir + "/other.json";
    ASSERT_EQ(::link(site.c_str(), other.c_str()), 0);
    TelvaneRun first = StartTelvane(dir, {"--drawing", site}, true);
    ASSERT_TRUE(WaitForFile(lock));
    TelvaneResult second = RunTelvane(dir, {"--drawing", other, "db.add-point Second 1 2"});
    EXPECT_EQ(second.status, 2) << second.err;
    EXPECT_NE(
        second.err.find(
            other +
            ": the drawing is in use under another name of the same file: locked by process " +
            std::to_string(first.pid)),
        std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("(lock file " + lock + ")"), std::string::npos) << second.err;
    EXPECT_FALSE(Exists(other + ".lock"));
    ASSERT_TRUE(SendLine(first, "db.add-point First 3 4"));
    EXPECT_EQ(Finish(first).status, 0);
    EXPECT_NE(Slurp(site).find("First"), std::string::npos);
    EXPECT_EQ(Slurp(site).find("Second"), std::string::npos);
    EXPECT_EQ(Slurp(other).find("Second"), std::string::npos);
}

// Another process's flock on the lock file or on the drawing is waited for
// a moment, then the run is refused with the reason; nothing hangs.
TEST(DrawingLock, AForeignFlockIsWaitedForABoundedTimeThenRefused) {
    std::string dir;
    const std::string site = SiteCopy("foreign", &dir), lock = site + ".lock";
    const std::string before = Slurp(site);
    struct Case {
        const char* desc;
        std::string lockText;  // written to the lock file; none: the drawing is flocked
        std::string reason;
    } cases[] = {
        {"an empty lock file", "",
         "the lock file " + lock + " is locked by another process; open it with --read-only"},
        {"not a lock", "scribbles\n", "the lock file " + lock + " is locked by another process"},
        {"a lock naming a process gone",
         standin::DrawingLockText({FreePid(), HostName(), "2024-05-01T09:30:00Z"}),
         "the lock file " + lock + " is locked by another process; it names process " +
             std::to_string(FreePid())},
        {"the drawing", "-", "the drawing file " + site + " is locked by another process"},
    };
    for (const Case& c : cases) {
        const bool onDrawing = c.lockText == "-";
        if (!onDrawing) std::ofstream(lock, std::ios::binary) << c.lockText;
        const int fd = ::open((onDrawing ? site : lock).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << c.desc;
        ASSERT_EQ(::flock(fd, LOCK_EX), 0) << c.desc;
        TelvaneResult r = RunTelvane(dir, {"--drawing", site, "db.add-point P 1 2"}, 20);
        ::close(fd);
        EXPECT_EQ(r.signal, 0) << c.desc;
        EXPECT_EQ(r.status, 2) << c.desc << "\n" << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.desc << "\n" << r.err;
        EXPECT_EQ(Slurp(site), before) << c.desc;
        std::remove(lock.c_str());
    }
}

// A lock file that a run killed at its start could leave empty is stale
// once nobody holds it; a link or a directory that the user may not write
// is refused with what to do.
TEST(DrawingLock, EmptyLinkedAndUnwritableLocksAreHandledWithTheReason) {
    std::string dir;
    const std::string site = SiteCopy("odd", &dir), lock = site + ".lock";
    std::ofstream(lock).flush();
    TelvaneResult empty = RunTelvane(dir, {"--drawing", site, "db.add-point Taker 1 2"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_NE(empty.err.find("took over the empty lock file " + lock + ", which no process held"),
              std::string::npos)
        << empty.err;
    EXPECT_NE(Slurp(site).find("Taker"), std::string::npos);
    EXPECT_FALSE(Exists(lock));

    WriteLock(dir + "/elsewhere", FreePid(), HostName());
    ASSERT_EQ(::symlink((dir + "/elsewhere").c_str(), lock.c_str()), 0);
    TelvaneResult linked = RunTelvane(dir, {"--drawing", site, "db.add-point P 1 2"});
    EXPECT_EQ(linked.status, 2) << linked.err;
    EXPECT_NE(linked.err.find("the lock file " + lock + " is a symbolic link"), std::string::npos)
        << linked.err;
    std::remove(lock.c_str());
    std::remove((dir + "/elsewhere").c_str());

    // A directory the user may not write, holding a drawing the user may:
    // root gives up its rights in a user namespace of its own.
    const std::string locked = dir + "/locked", drawing = locked + "/site.json";
    std::filesystem::create_directory(locked);
    std::filesystem::copy_file(kSite, drawing);
    ASSERT_EQ(::chmod(drawing.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    std::vector<std::string> wrapper;
    if (::geteuid() == 0) {
        if (std::system("unshare --user true >/dev/null 2>&1") != 0) {
            ::chmod(locked.c_str(), 0755);
            GTEST_SKIP() << "running as root, and unshare --user is not allowed here";
        }
        wrapper = {"unshare", "--user"};
    }
    TelvaneResult unwritable =
        RunTelvane(dir, {"--drawing", drawing, "db.add-point P 1 2"}, 60, wrapper);
    EXPECT_EQ(unwritable.status, 2) << unwritable.err;
    EXPECT_NE(unwritable.err.find("cannot create the lock file " + drawing +
                                  ".lock: Permission denied; open it with "
                                  "--read-only to look at it without saving"),
              std::string::npos)
        << unwritable.err;
    TelvaneResult looking =
        RunTelvane(dir, {"--read-only", "--drawing", drawing, "db.list"}, 60, wrapper);
    EXPECT_EQ(looking.status, 0) << looking.err;
    ::chmod(locked.c_str(), 0755);
}

TEST(DrawingLock, TheLockGoesOnEveryWayOfEnding) {
    std::string dir;
    const std::string site = SiteCopy("ending", &dir), lock = site + ".lock";
    struct Case {
        const char* desc;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"a failing command", {"--drawing", site, "civil.list Nowhere"}, 1},
        {"an unknown command", {"--drawing", site, "no.such.command"}, 1},
        {"a module that cannot be loaded", {"--drawing", site, "--module", dir + "/none.tvx"}, 2},
        {"a new drawing of a name that is taken", {"--new-drawing", site}, 2},
    };
    for (const Case& c : cases) {
        TelvaneResult r = RunTelvane(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.desc << "\n" << r.err;
        EXPECT_FALSE(Exists(lock)) << c.desc;
    }
    // A drawing that is refused: its lock is not left behind either.
    const std::string bad = dir + "/bad.json";
    std::ofstream(bad) << "{\"civil\": 1}";
    TelvaneResult r = RunTelvane(dir, {"--drawing", bad});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(Exists(bad + ".lock"));

    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TelvaneRun run = StartTelvane(dir, {"--drawing", site}, true);
        ASSERT_TRUE(WaitForFile(lock)) << signal;
        ASSERT_EQ(::kill(run.pid, signal), 0);
        TelvaneResult ended = Finish(run);
        EXPECT_EQ(ended.signal, signal) << ended.err;
        EXPECT_FALSE(Exists(lock)) << signal;
    }
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"bad.json", "site.json"}));
}

TEST(DrawingLock, AReadOnlyFileIsOpenedReadOnlyAndNotReplaced) {
    std::string dir;
    const std::string site = SiteCopy("readonly", &dir);
    ASSERT_EQ(::chmod(site.c_str(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(::stat(site.c_str(), &before), 0);
    TelvaneResult r = RunTelvane(dir, {"--drawing", site, "db.add-point P 1 2", "db.list"});
    // The commands changed what cannot be saved: said at the end, and the run fails.
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the commands changed the drawing, but the file is read-only: nothing "
                         "was saved"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("\"P\""), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(
                  site +
                  ": the file is read-only: the drawing is opened read-only and will not be saved"),
              std::string::npos)
        << r.err;
    struct stat after {};
    ASSERT_EQ(::stat(site.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced
    EXPECT_EQ(Slurp(site), Slurp(kSite));
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"site.json"});  // no lock was taken
}

TEST(DrawingLock, ReadOnlyGoesWithAnExistingDrawingOnly) {
    std::string dir;
    const std::string site = SiteCopy("option", &dir);
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--read-only", "--new-drawing", dir + "/new.json"},
         "--read-only opens an existing drawing"},
        {{"--read-only"}, "--read-only needs a drawing"},
    };
    for (const Case& c : cases) {
        TelvaneResult r = RunTelvane(dir, c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"site.json"});
}

// A save removes the temporary files that a killed save of the drawing left,
// and nothing else: names that only look like them are the user's.
TEST(DrawingLock, ASaveRemovesOnlyTheTemporaryFilesOfKilledSaves) {
    std::string dir;
    const std::string site = SiteCopy("temporaries", &dir);
    for (const char* name : {".site.json.telvane-temp-Ab12Cd", ".site.json.telvane-temp-000000"})
        std::ofstream(dir + "/" + name) << "{\"cut\": ";
    const std::vector<std::string> kept = {".other.json.telvane-temp-Ab12Cd",
                                           ".site.json.telvane-temp-notes",
                                           ".site.json.tmp000000",
                                           ".site.json.tmpAb12Cd",
                                           ".site.json.tmpbackup",
                                           "site.json.telvane-temp-Ab12Cd"};
    for (const std::string& name : kept) std::ofstream(dir + "/" + name) << "kept";
    TelvaneResult r = RunTelvane(dir, {"--drawing", site, "civil.summary"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = kept;
    expected.push_back("site.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir), expected);
    for (const std::string& name : kept) EXPECT_EQ(Slurp(dir + "/" + name), "kept") << name;
    EXPECT_EQ(Slurp(site), Slurp(kSite));
}

// A drawing name as long as the directory allows, less room for ".lock":
// every run saves what its commands did. A name whose lock file cannot be
// named is refused before any command runs.
TEST(DrawingLock, LongDrawingNamesAreSavedOrRefusedAtStartUp) {
    std::string dir;
    SiteCopy("long", &dir);
    for (std::size_t length : {240u, 245u, 248u, 250u}) {
        const std::string name = std::string(length - 5, 'd') + ".json";
        const std::string drawing = dir + "/" + name;
        std::filesystem::copy_file(kSite, drawing);
        TelvaneResult r = RunTelvane(dir, {"--drawing", drawing, "db.add-point Kept 1 2"});
        EXPECT_EQ(r.status, 0) << length << "\n" << r.err;
        EXPECT_NE(Slurp(drawing).find("Kept"), std::string::npos) << length;
        std::filesystem::remove(drawing);
    }
    const std::string name = std::string(245, 'd') + ".json";  // 250 bytes
    const std::string drawing = dir + "/" + name;
    TelvaneResult made = RunTelvane(dir, {"--new-drawing", drawing, "db.add-point A 1 2"});
    EXPECT_EQ(made.status, 0) << made.err;
    TelvaneResult again = RunTelvane(dir, {"--drawing", drawing, "db.add-point B 3 4"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(Slurp(drawing).find("\"B\""), std::string::npos);

    const std::string tooLong = dir + "/" + std::string(247, 'e') + ".json";  // no room for ".lock"
    TelvaneResult refused =
        RunTelvane(dir, {"--new-drawing", tooLong, "db.add-point C 1 2", "db.list"});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("File name too long"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out.find("\"C\""), std::string::npos) << refused.out;
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{name, "site.json"}));
}

TEST(DrawingLock, AFifoGivenAsTheDrawingIsRefusedAtOnce) {
    std::string dir;
    SiteCopy("fifo", &dir);
    const std::string fifo = dir + "/pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const char* option : {"--drawing", "--read-only"}) {
        std::vector<std::string> args = {"--drawing", fifo};
        if (std::string(option) == "--read-only") args.insert(args.begin(), "--read-only");
        // A run that waited for a writer would be ended by its alarm.
        TelvaneResult r = RunTelvane(dir, args, 20);
        EXPECT_EQ(r.signal, 0) << option;
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_EQ(r.err, "telvane: " + fifo + ": cannot read the drawing: not a regular file\n")
            << option;
    }
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"pipe.json", "site.json"}));
}

}  // namespace
