// telvane at a terminal, typed at as a person would: through a
// pseudo-terminal, with the module and the example environment.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// A telvane run on a pseudo-terminal of 24 rows.
class PtySession {
public:
    explicit PtySession(const std::vector<std::string>& args) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 160;
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(REPOSITORY_ROOT) != 0) _exit(127);
            unsetenv("TELVANE_REGISTRY");
            setenv("TERM", "xterm", 1);  // the line editor's keys, as a person's terminal has them
            unsetenv("TELVANE_FAULTS");
            std::vector<char*> argv;
            static std::string exe = TELVANE_EXE;
            argv.push_back(exe.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
    }
    ~PtySession() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool started() const { return pid_ > 0 && fd_ >= 0; }

    // Reads until the output since the last match holds text. The deadline
    // only keeps a broken run from hanging the test.
    bool Expect(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (true) {
            if (std::size_t at = pending_.find(text); at != std::string::npos) {
                seen_ = pending_.substr(0, at + text.size());
                pending_.erase(0, at + text.size());
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) return false;
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] != '\r') pending_ += buffer[i];
            all_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // What was read up to the last match.
    const std::string& seen() const { return seen_; }
    const std::string& all() const { return all_; }
    void Type(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    int Wait() {
        int status = 0;
        Expect("\x04never");  // reads to the end of the output
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool exited_ = false;
    std::string pending_, seen_, all_;
};

std::string CopyOfSiteDrawing() {
    const std::string path =
        ::testing::TempDir() + "pty_site_" + std::to_string(getpid()) + ".json";
    std::filesystem::copy_file(std::string(REPOSITORY_ROOT) + "/examples/drawings/site.json", path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
}

#define EXPECT_SEES(session, text)                                                           \
    ASSERT_TRUE((session).Expect(text)) << "waiting for: " << (text) << "\n--- output ---\n" \
                                        << (session).all()

TEST(TerminalSession, APersonImportsWithHelpOverviewPagingAndFind) {
    const std::string drawing = CopyOfSiteDrawing();
    PtySession s({"--registry", "examples/registry/halvorn.reg", "--registry",
                  "examples/registry/civil.reg", "--drawing", drawing});
    ASSERT_TRUE(s.started());
    EXPECT_SEES(s, "Command: ");

    // help lists every command with a line, the module's command included.
    s.Type("help");
    EXPECT_SEES(s, "module commands:");
    EXPECT_SEES(s, "module command of Halvorn.tvx (global name _qlimport, group ivra_quenlow)");
    for (const char* item :
         {"civil.plan FILE.svg|FILE.png [NETWORK] [--report REPORT.json] [--extents]",
          "civil.list [NETWORK]", "civil.list \"Northfield Estate\"", "module.load FILE"})
        EXPECT_NE(s.all().find(item), std::string::npos) << item;
    EXPECT_NE(s.all().find("  qlimport  "), std::string::npos);
    EXPECT_SEES(s, "Command: ");
    s.Type("civil.list \"Site Drainage\"");
    EXPECT_SEES(s, "Network \"Site Drainage\"");
    EXPECT_SEES(s, "Command: ");

    s.Type("qlimport");
    EXPECT_SEES(s, "dialog> ");
    s.Type("help");
    EXPECT_SEES(s, "browse examples/exchange/northfield.qlx");
    EXPECT_SEES(s, "find TEXT");
    EXPECT_SEES(s, "dialog> ");

    // The overview follows the choice of the file, a screen at a time.
    s.Type("browse examples/exchange/northfield.qlx");
    EXPECT_SEES(s, "List [109]: 41 lines: 20 Pipe, 21 Structure");
    EXPECT_SEES(s, "more lines: Enter for the next screen, q to stop --");
    s.Type("");
    EXPECT_SEES(s, "Structure O1: new, will be created");
    EXPECT_SEES(s, "dialog> ");

    s.Type("find s1.2");
    EXPECT_SEES(s, "1 of 41 lines contain \"s1.2\"");
    EXPECT_SEES(s, "[109] 23: Structure S1.2: new, will be created");
    EXPECT_SEES(s, "dialog> ");

    s.Type("show 109");
    EXPECT_SEES(s, "more lines: Enter for the next screen, q to stop --");
    s.Type("q");
    EXPECT_SEES(s, "dialog> ");
    EXPECT_EQ(s.seen().find("Structure O1"), std::string::npos) << "q stops the list";

    s.Type("show");
    EXPECT_SEES(s, "more (show 109 lists them all)");
    EXPECT_SEES(s, "dialog> ");
    s.Type("show 999");
    EXPECT_SEES(s, "error: the dialog has no control 999");
    EXPECT_SEES(s, "dialog> ");
    s.Type("press cancel");
    EXPECT_SEES(s, "Command: ");
    s.Type("quit");
    EXPECT_EQ(s.Wait(), 0) << s.all();
    std::filesystem::remove(drawing);
}

// What a person types is never lost: a line typed at the pager is the next
// action, lines can be recalled and edited, Tab completes the file name
// after browse, and ok is taken as press ok.
TEST(TerminalSession, TypedLinesAreKeptRecalledEditedAndCompleted) {
    const std::string drawing = CopyOfSiteDrawing();
    PtySession s({"--drawing", drawing});
    ASSERT_TRUE(s.started());
    EXPECT_SEES(s, "Command: ");
    s.Type("help qlimport");
    EXPECT_SEES(s, "module command of Halvorn.tvx (global name _qlimport, group ivra_quenlow)");
    EXPECT_SEES(s, "Command: ");
    s.Type("qlimport");
    EXPECT_SEES(s, "dialog> ");

    // Tab completes the unique name; the overview then pages.
    s.Type("browse examples/exchange/northf\t");
    EXPECT_SEES(s, "List [109]: 41 lines: 20 Pipe, 21 Structure");
    EXPECT_SEES(s, "more lines: Enter for the next screen, q to stop --");
    s.Type("type 116 First");
    EXPECT_SEES(s, "dialog> ");
    s.Type("show 116");
    EXPECT_SEES(s, "[116] edit \"First\"");
    EXPECT_SEES(s, "dialog> ");

    // Up arrow twice recalls "type 116 First"; five backspaces and a new word edit it.
    s.Type("\x1b[A\x1b[A\x7f\x7f\x7f\x7f\x7fOther");
    EXPECT_SEES(s, "dialog> ");
    s.Type("show 116");
    EXPECT_SEES(s, "[116] edit \"Other\"");
    EXPECT_SEES(s, "dialog> ");
    // The dialog as it is seen: the new network's name beside its choice.
    s.Type("show");
    EXPECT_SEES(s, "  File:   [101] edit \"" + std::string(REPOSITORY_ROOT) +
                       "/examples/exchange/northfield.qlx\"");
    EXPECT_SEES(s,
                "    [114] radio button \"Create new\", enabled, checked   [116] edit \"Other\", "
                "enabled\n");
    EXPECT_SEES(s, "  Overview of updates:   [109] list box");
    EXPECT_SEES(s, "dialog> ");
    s.Type("select 111 Strom");
    EXPECT_SEES(s, "error: list 111 has no item \"Strom\"; its items: ");
    EXPECT_SEES(s, "\"Storm\"");
    EXPECT_SEES(s, "dialog> ");
    s.Type("ok");
    // The meters of the import end full.
    EXPECT_SEES(s, "] 100% done\n");
    EXPECT_SEES(s, "] 100% done\n");
    EXPECT_SEES(s, "Command: ");
    s.Type("civil.list Other");
    EXPECT_SEES(s, "Network \"Other\"");
    EXPECT_SEES(s, "Command: ");
    s.Type("quit");
    EXPECT_EQ(s.Wait(), 0) << s.all();
    std::filesystem::remove(drawing);
}

}  // namespace
