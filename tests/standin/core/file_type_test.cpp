// Files that are not regular files (a FIFO above all, whose open would wait
// for the other end) are refused at once by the registry reader, the host's
// file functions and telvane --registry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "host/files.h"
#include "standin/core/registry_store.h"

namespace {

// Runs f in a child process, which an alarm ends when f blocks. The child's
// exit status, or minus the signal that ended it.
int InChild(const std::function<int()>& f) {
    // The child leaves through _exit, so it neither returns into the test run nor runs the
    // parent's exit handlers and buffer flushes.
    pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        ::_exit(f());
    }
    int raw = 0;
    // A failed fork or wait gives -1000, which no negated signal number can be mistaken for.
    if (child < 0 || ::waitpid(child, &raw, 0) != child) return -1000;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
}

class FileTypes : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir_ = ::testing::TempDir() + "filetypes_" + std::to_string(::getpid());
        ::mkdir(dir_.c_str(), 0755);
        fifo_ = dir_ + "/pipe.reg";
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
        ::setenv("TELVANE_DRIVE_T", dir_.c_str(), 1);
    }
    void TearDown() override {
        // The FIFO goes first, because rmdir removes only an empty directory.
        std::remove(fifo_.c_str());
        ::rmdir(dir_.c_str());
    }
    std::string dir_, fifo_;
};

TEST_F(FileTypes, TheRegistryReaderRefusesAFifoAndADirectory) {
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {fifo_, fifo_ + ": cannot read: not a regular file (a FIFO, socket or device)"},
        {dir_, dir_ + ": cannot read: it is a directory"},
    };
    for (const Case& c : cases) {
        // The child can hand back only a number: 1 means the file was loaded, 2 that it was
        // refused with another message.
        const int status = InChild([&] {
            std::string error;
            if (standin::LoadRegistryFile(c.path, &error)) return 1;
            return error == c.error ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << c.path << " (negative: ended by a signal)";
        std::string error;
        // The call is repeated in the test process only once the child has returned 0, since a
        // blocking open here would hang the whole run.
        if (status == 0) {
            EXPECT_FALSE(standin::LoadRegistryFile(c.path, &error));
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST_F(FileTypes, AFifoIsOpenedNeitherForReadingNorForWritingWithoutAReader) {
    // Opening a FIFO for writing would wait for a reader just as reading waits for a writer, so
    // both directions are tried.
    for (TvFileMode mode : {TvFileMode::ReadText, TvFileMode::ReadBinary, TvFileMode::WriteText,
                            TvFileMode::WriteBinary}) {
        const int status = InChild([&] {
            TvFile* f = TvFileOpen(u"T:\\pipe.reg", mode);
            if (!f) return 0;
            TvFileClose(f);
            return 1;
        });
        EXPECT_EQ(status, 0) << static_cast<int>(mode) << " (negative: ended by a signal)";
    }
}

TEST_F(FileTypes, TelvaneRefusesAFifoAsItsRegistry) {
    const std::string err = dir_ + "/err.txt";
    // Both variables are removed so that the caller's environment cannot add a registry or a
    // fault. The timeout ends a run that waits on the FIFO.
    const std::string cmd = "env -u TELVANE_REGISTRY -u TELVANE_FAULTS timeout -s KILL 20 '" +
                            std::string(TELVANE_EXE) + "' --no-module --registry '" + fifo_ +
                            "' civil.summary </dev/null >/dev/null 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    std::ifstream f(err);
    const std::string text((std::istreambuf_iterator<char>(f)), {});
    std::remove(err.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << raw;  // 137: killed, it hung
    // The whole error output is compared, so any further message would fail the test too.
    EXPECT_EQ(text, "telvane: registry file refused: " + fifo_ +
                        ": cannot read: not a regular file (a FIFO, socket or device)\n");
}

}  // namespace
