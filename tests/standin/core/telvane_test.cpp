// The telvane program run as a user runs it, with a small test module.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
    // The exit status, or -1 if the process did not exit normally, for example when a signal ended
    // it.
    int status;
    std::string out;  // standard output
    std::string err;  // standard error
};

// A file that cannot be opened reads as an empty string, so a missing output file looks like no
// output.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs telvane through the shell with the given arguments (already quoted)
// and standard input.
Outcome Telvane(const std::string& args, const std::string& input = "",
                const std::string& env = "") {
    // Unique per process: ctest may run the tests in parallel.
    std::string dir = ::testing::TempDir() + "tv" + std::to_string(getpid()) + "_";
    std::string in = dir + "tv_in.txt", out = dir + "tv_out.txt", err = dir + "tv_err.txt";
    // The stream is closed at the end of this statement, before the shell opens the file as input.
    std::ofstream(in, std::ios::binary) << input;
    // The two variables are removed first and env is applied after, so settings of the person
    // running the tests cannot leak in while a test can still set them itself. The single quotes
    // keep paths with spaces whole.
    std::string cmd = "env -u TELVANE_REGISTRY -u TELVANE_FAULTS " + env + " '" + TELVANE_EXE +
                      "' " + args + " <'" + in + "' >'" + out + "' 2>'" + err + "'";
    int raw = std::system(cmd.c_str());
    // system returns a wait status, which has to be unpacked before it can be compared with an
    // exit code.
    Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

// The lines the test module printed, in order (other parts of the host may
// print their own lines around them).
std::string ModuleLines(const std::string& out) {
    std::string lines;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        // The last line may lack its newline; it then runs to the end of the text, and start moves
        // past the end and stops the loop.
        if (end == std::string::npos) end = out.size();
        // 8 is the length of "tvtest: ". Each line kept gets a newline back, whether or not it had
        // one.
        if (out.compare(start, 8, "tvtest: ") == 0) lines += out.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return lines;
}

// Ends in a space so that commands or further options can be appended directly.
const std::string kModule = std::string("--module '") + TVTEST_MODULE + "' ";

TEST(Telvane, RunsModuleCommandsByLocalAndGlobalNameInTheHostsOrder) {
    // One pong for each spelling; the second also shows that case is ignored. Unloading mirrors
    // loading: messages 1 and 3 come in, then 4 and 2 go out, after the document is destroyed.
    Outcome r = Telvane(kModule + "tvping _TVPING");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ModuleLines(r.out),
              "tvtest: message 1\ntvtest: message 3\ntvtest: pong\ntvtest: pong\n"
              "tvtest: document destroyed\ntvtest: message 4\ntvtest: message 2\n");
    EXPECT_EQ(r.err, "");
}

TEST(Telvane, UnknownCommandStopsTheRunAndStillUnloads) {
    // The tvping after the unknown name must not run, hence a single pong, yet the closing
    // messages still have to appear.
    Outcome r = Telvane(kModule + "tvping nosuch tvping");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "telvane: unknown command nosuch\n");
    EXPECT_EQ(ModuleLines(r.out),
              "tvtest: message 1\ntvtest: message 3\ntvtest: pong\n"
              "tvtest: document destroyed\ntvtest: message 4\ntvtest: message 2\n");
}

TEST(Telvane, AfterUnloadTheCommandIsUnknown) {
    // The order matters: the list needs the module loaded, and tvping has to come after the unload
    // to be unknown.
    Outcome r = Telvane(kModule + "module.list module.unload tvping");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(std::string(TVTEST_MODULE) + "  unloadable  several drawings\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("tvtest: message 4\ntvtest: message 2\n"), std::string::npos);
    EXPECT_EQ(r.err, "telvane: unknown command tvping\n");
    // Loaded again by command, it works again.
    r = Telvane(std::string("--no-module \"module.load ") + TVTEST_MODULE + "\" tvping commands");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("tvtest: pong\n"), std::string::npos);
    EXPECT_NE(r.out.find("tvtest               _tvping              tvping\n"), std::string::npos)
        << r.out;
}

TEST(Telvane, CommandsFromStandardInput) {
    // Covers a comment, an empty line, and a name with spaces around it. The tvping after quit is
    // not reached, so two pongs are expected, not three.
    Outcome r = Telvane(kModule, "# a script\n\ntvping\n  _tvping  \nquit\ntvping\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Command:"), std::string::npos);  // no prompt when not a terminal
    EXPECT_EQ(ModuleLines(r.out),
              "tvtest: message 1\ntvtest: message 3\ntvtest: pong\ntvtest: pong\n"
              "tvtest: document destroyed\ntvtest: message 4\ntvtest: message 2\n");
}

TEST(Telvane, RegistryFromEnvironmentAndOptionLaterWins) {
    std::string dir = ::testing::TempDir() + "tv" + std::to_string(getpid()) + "_";
    std::string a = dir + "tv_a.reg", b = dir + "tv_b.reg", bad = dir + "tv_bad.reg";
    // Both good files set the same value, here under the long hive name and in the next under the
    // short one, so the printed text tells which was applied last.
    std::ofstream(a) << "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\TvTest]\n\"Name\"=\"from env\"\n";
    std::ofstream(b) << "REGEDIT4\n[HKCU\\Software\\TvTest]\n\"Name\"=\"from option\"\n";
    std::ofstream(bad) << "REGEDIT4\n[HKCU\\Software\\TvTest]\n\"Name\"=oops\n";
    Outcome r = Telvane(kModule + "tvreg", "", "TELVANE_REGISTRY='" + a + "'");
    EXPECT_NE(r.out.find("tvtest: Name=from env\n"), std::string::npos) << r.out << r.err;
    // The file given by option is applied after the one from the environment, so its value
    // replaces "from env".
    r = Telvane(kModule + "--registry '" + b + "' tvreg", "", "TELVANE_REGISTRY='" + a + "'");
    EXPECT_NE(r.out.find("tvtest: Name=from option\n"), std::string::npos) << r.out << r.err;
    r = Telvane(kModule + "--registry '" + bad + "' tvreg");
    // Status 2 means that the program could not be set up; a command that fails during the run
    // gives 1. The table in ModuleAndOptionErrors follows the same split.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "telvane: registry file refused: " + bad +
                         ":3: unknown value data: expected \"text\", dword:, "
                         "hex:, hex(N): or -\n");
    EXPECT_EQ(r.out, "");  // nothing was loaded
    std::remove(a.c_str());
    std::remove(b.c_str());
    std::remove(bad.c_str());
}

TEST(Telvane, ModuleAndOptionErrors) {
    std::string notElf = ::testing::TempDir() + "tv" + std::to_string(getpid()) + "_text.tvx";
    // The file exists, so the failure comes from loading it and not from finding it.
    std::ofstream(notElf) << "not a module";
    struct Case {
        std::string args;
        int status;
        std::string err;  // start of standard error
        // Assignments placed before the program's name on the command line; the default lets a
        // case leave them out.
        std::string env = "";
    } cases[] = {
        {"--module /nonexistent/x.tvx tvping", 2,
         "telvane: module /nonexistent/x.tvx: No such file or directory"},
        {"--module '" + notElf + "'", 2, "telvane: module " + notElf + ": cannot be loaded: "},
        {std::string("--module '") + TVTEST_NOENTRY + "'", 2,
         std::string("telvane: module ") + TVTEST_NOENTRY + ": has no tvrxEntryPoint"},
        {"--bogus", 2, "telvane: unknown option --bogus"},
        {"--registry", 2, "telvane: option --registry needs a FILE"},
        {"--fault 'x#0'", 2, "telvane: --fault: fault 'x#0'"},
        {"--no-module module.unload", 1, "telvane: no module is loaded"},
        {"--no-module 'module.load'", 1, "telvane: usage: module.load FILE"},
        {kModule + "'tvping extra'", 1, "telvane: command tvping takes no arguments"},
        {"-x", 2, "telvane: unknown option -x"},
        {"--no-module --drawing /nonexistent/x.json", 2,
         "telvane: /nonexistent/x.json: cannot read the drawing"},
        {kModule + "tvping", 2, "telvane: TELVANE_FAULTS: fault 'op#x'", "TELVANE_FAULTS='op#x'"},
    };
    for (const Case& c : cases) {
        Outcome r = Telvane(c.args, "", c.env);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        // Only the start is compared, since the rest can hold text from the system's loader.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.args << "\ngot: " << r.err;
    }
    std::remove(notElf.c_str());
}

TEST(Telvane, HelpListsOptionsAndCommands) {
    Outcome r = Telvane("--help");
    EXPECT_EQ(r.status, 0);
    // Looks for each item by itself, so the order and layout of the help may change.
    for (const char* item :
         {"--registry FILE", "--module FILE", "--no-module", "--fault SPEC", "--help",
          "module.load FILE", "module.unload [FILE]", "module.list", "commands", "TELVANE_DRIVE_X"})
        EXPECT_NE(r.out.find(item), std::string::npos) << item;
}

TEST(Telvane, InjectedFaultReachesTheModule) {
    // The test module's registration of _tvping fails: only tvreg is there.
    for (std::string how :
         {"--fault 'addCommand@_tvping' ", "--fault 'tvedSetCurrentView,addCommand#1*1' "}) {
        // tvreg comes first to show that the module is loaded and its other command works. It
        // prints "no key" because no registry file is given, and then tvping stops the run with
        // status 1.
        Outcome r = Telvane(kModule + how + "tvreg tvping");
        EXPECT_EQ(r.status, 1) << how;
        EXPECT_NE(r.out.find("tvtest: no key\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "telvane: unknown command tvping\n") << how;
    }
    // The same rule given through the environment has to act like the option.
    Outcome r = Telvane(kModule + "tvping", "", "TELVANE_FAULTS=addCommand@_tvping");
    EXPECT_EQ(r.err, "telvane: unknown command tvping\n");
}

}  // namespace
