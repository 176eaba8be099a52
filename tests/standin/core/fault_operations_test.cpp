// Fault specs name operations the stand-in has: a misspelt name is refused
// with the list, and the list holds every name the stand-in asks about.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>

#include "standin/core/fault_operations.h"
#include "standin/fault.h"

namespace {

TEST(FaultOperations, AnOperationThatDoesNotExistIsRefusedWithTheList) {
    struct Case {
        const char* rules;
        const char* named;  // the operation the error names
    } cases[] = {
        {"NoSuchOperation", "NoSuchOperation"},
        {"tvedtrans", "tvedtrans"},  // names are exact
        {"TvFileOpen@a.txt, Bogus#2*1", "Bogus"},
        {"addCommand\nTvFileOpn", "TvFileOpn"},
    };
    for (const Case& c : cases) {
        standin::ClearFaults();
        std::string error;
        EXPECT_FALSE(standin::SetFaultsFromText(c.rules, &error)) << c.rules;
        EXPECT_NE(error.find(std::string("no host operation is named '") + c.named +
                             "'; the operations are: "),
                  std::string::npos)
            << error;
        for (std::string_view op : standin::FaultOperations())
            EXPECT_NE(error.find(std::string(op)), std::string::npos) << op;
        // Refused whole: the good rule before the bad one is not set either.
        EXPECT_FALSE(standin::FaultHit("TvFileOpen", nullptr, u"a.txt")) << c.rules;
        EXPECT_FALSE(standin::FaultHit("addCommand")) << c.rules;
    }
    standin::ClearFaults();
}

bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The operation name in `name("Op"` at `at` (a call, not the end of a longer
// name); empty when the argument is no string literal.
std::string LiteralAfter(const std::string& text, std::size_t at, std::size_t nameLength) {
    if (at > 0 && IdentifierChar(text[at - 1])) return std::string();
    std::size_t i = at + nameLength;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || text[i] != '"') return std::string();
    const std::size_t end = text.find('"', i + 1);
    if (end == std::string::npos) return std::string();
    const std::string op = text.substr(i + 1, end - i - 1);
    return !op.empty() && std::all_of(op.begin(), op.end(), IdentifierChar) ? op : std::string();
}

// Every name that a source of the stand-in passes to FaultHit (directly or
// through the helpers faulted and Faulted) is in the list, and the list
// holds no name that nothing asks about.
TEST(FaultOperations, TheListHoldsExactlyTheOperationsTheStandInAsksAbout) {
    std::set<std::string> asked;
    std::set<std::string> quoted;
    for (const auto& e : std::filesystem::recursive_directory_iterator(STANDIN_SOURCE_DIR)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream f(e.path());
        const std::string text((std::istreambuf_iterator<char>(f)), {});
        for (std::string name : {"FaultHit(", "faulted(", "Faulted("})
            for (std::size_t at = text.find(name); at != std::string::npos;
                 at = text.find(name, at + 1))
                if (std::string op = LiteralAfter(text, at, name.size()); !op.empty())
                    asked.insert(op);
        // Shared helpers (collection and getter templates) pass the name on
        // as a literal of their caller's: every quoted name counts as named.
        for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1))
            if (std::string op = LiteralAfter(text, at, 0); !op.empty()) quoted.insert(op);
    }
    ASSERT_GT(asked.size(), 10u);  // the sources were found
    std::set<std::string> listed;
    for (std::string_view op : standin::FaultOperations()) listed.insert(std::string(op));
    for (const std::string& op : asked)
        EXPECT_TRUE(listed.count(op)) << op << " is asked about but not listed";
    for (const std::string& op : listed)
        EXPECT_TRUE(asked.count(op) || quoted.count(op))
            << op << " is listed but nothing asks about it";
}

TEST(FaultOperations, TelvaneRefusesAFaultOfNoOperation) {
    const std::string err =
        ::testing::TempDir() + "faultops_" + std::to_string(::getpid()) + ".err";
    for (std::string how : {std::string("--fault Bogus"), std::string("")}) {
        const std::string env = how.empty() ? "TELVANE_FAULTS=Bogus " : "";
        const std::string cmd = "env -u TELVANE_REGISTRY -u TELVANE_FAULTS " + env + "'" +
                                TELVANE_EXE + "' --no-module " + how +
                                " civil.summary </dev/null >/dev/null 2>'" + err + "'";
        const int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << how;
        std::ifstream f(err);
        const std::string text((std::istreambuf_iterator<char>(f)), {});
        const std::string prefix = how.empty() ? "telvane: TELVANE_FAULTS: " : "telvane: --fault: ";
        EXPECT_EQ(
            text.rfind(
                prefix + "fault 'Bogus': no host operation is named 'Bogus'; the operations are: ",
                0),
            0u)
            << text;
        EXPECT_NE(text.find("TvFileOpen"), std::string::npos) << text;
    }
    std::remove(err.c_str());
}

}  // namespace
