// The lock of a drawing opened for writing, read-only opening, and what a
// save leaves beside the drawing: with real telvane processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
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
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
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
    std::ofstream(path, std::ios::binary) << standin::DrawingLockText({pid, host, "2024-05-01T09:30:00Z"});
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
    for (const char* bad : {"", "telvane drawing lock\n", "telvane drawing lock\npid: 12\nhost: h\n",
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
    EXPECT_NE(second.err.find(site + ": the drawing is in use: locked by process " + std::to_string(first.pid) +
                              " on " + holder.host + " since " + holder.time + " (lock file " + lock + ")"),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("--read-only"), std::string::npos) << second.err;
    TelvaneResult creating = RunTelvane(dir, {"--new-drawing", site});
    EXPECT_EQ(creating.status, 2);
    EXPECT_NE(creating.err.find("locked by process " + std::to_string(first.pid)), std::string::npos) << creating.err;

    // Read-only, it may look; it saves nothing.
    TelvaneResult looking = RunTelvane(dir, {"--read-only", "--drawing", site, "db.add-point Looker 1 2", "db.list"});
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
        {"not a lock", 0, "", "scribbles\n", "is not a telvane lock; remove it if no telvane uses the drawing"},
    };
    for (const Case& c : cases) {
        if (c.text.empty())
            WriteLock(lock, c.pid, c.host);
        else
            std::ofstream(lock, std::ios::binary) << c.text;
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
    EXPECT_NE(r.err.find(site + ": took over the stale lock " + lock + " of process " + std::to_string(FreePid()) +
                         " on " + HostName() + " (since 2024-05-01T09:30:00Z), which no longer runs"),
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
    EXPECT_NE(r.err.find(site + ": the file is read-only: the drawing is opened read-only and will not be saved"),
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
        {{"--read-only", "--new-drawing", dir + "/new.json"}, "--read-only opens an existing drawing"},
        {{"--read-only"}, "--read-only needs a drawing"},
    };
    for (const Case& c : cases) {
        TelvaneResult r = RunTelvane(dir, c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"site.json"});
}

TEST(DrawingLock, TemporaryFilesOfAKilledSaveAreRemovedByTheNextSave) {
    std::string dir;
    const std::string site = SiteCopy("temporaries", &dir);
    // What mkstemp makes of ".site.json.tmpXXXXXX"; the others are not the saver's.
    for (const char* name : {".site.json.tmpAb12Cd", ".site.json.tmp000000"})
        std::ofstream(dir + "/" + name) << "{\"cut\": ";
    for (const char* name : {".site.json.tmp-notes", ".other.json.tmpAb12Cd", "site.json.tmpAb12Cd"})
        std::ofstream(dir + "/" + name) << "kept";
    TelvaneResult r = RunTelvane(dir, {"--drawing", site, "civil.summary"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{".other.json.tmpAb12Cd", ".site.json.tmp-notes", "site.json",
                                                      "site.json.tmpAb12Cd"}));
    EXPECT_EQ(Slurp(site), Slurp(kSite));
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
        EXPECT_EQ(r.err, "telvane: " + fifo + ": cannot read the drawing: not a regular file\n") << option;
    }
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"pipe.json", "site.json"}));
}

}  // namespace
