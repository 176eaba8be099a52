// The terminal driver's lists: summarised in the whole dialog, a screen at a
// time for show ID, the overview after browse, and find.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "dialog_fixture.h"
#include "standin/console.h"
#include "standin/dialog/dialog_drivers.h"
#include "standin/dialog/terminal_view.h"

namespace {

using dialog_test::SampleDialog;

// Runs the sample dialog through TerminalDriver, with typed lines coming from a string and
// standard output captured, and looks for expected text in what was printed. Long lists must be
// cut short in the whole dialog and paged on request, and a line typed at the pager must still be
// carried out. The last two tests need no dialog: they call the line counter and the action parser
// directly. The driver is installed process-wide, so Run takes it out again before it returns.
class TerminalDriverTest : public dialog_test::SampleResources {
protected:
    // Runs the sample dialog with 100 more lines in list 109 on a terminal
    // of 10 rows, typed input given; returns what the terminal showed.
    std::string Run(const std::string& input) {
        std::istringstream in(input);
        standin::dialog::TerminalDriver driver(in, 10);
        standin::SetUiDriver(&driver);
        testing::internal::CaptureStdout();
        SampleDialog dlg;
        // The names go in before DoModal, so the dialog opens with them. They show up as the last
        // 100 of the 104 items the tests expect in list 104.
        for (int i = 0; i < 100; ++i)
            dlg.names.push_back(u"n" + standin::FromUtf8(std::to_string(i)));
        dlg.DoModal();
        // The driver and its input stream are locals of this call, so the global pointer has to be
        // cleared before they are destroyed.
        standin::SetUiDriver(nullptr);
        return testing::internal::GetCapturedStdout();
    }
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(TerminalDriverTest, TheWholeDialogSummarisesLongLists) {
    const std::string out = Run("press cancel\n");
    EXPECT_NE(out.find("[104] drop-down list, sorted, enabled, 104 items"), std::string::npos)
        << out;
    // 104 items less the 102 left out means that two of them are shown in the summary.
    EXPECT_NE(out.find("... and 102 more (show 104 lists them all)"), std::string::npos) << out;
    EXPECT_NE(out.find("        second line\n        First line\n"), std::string::npos)
        << "short lists in full";
}

TEST_F(TerminalDriverTest, ShowIdPagesAScreenAtATimeUntilQ) {
    // 105 lines at 8 a screen: Enter twice, then q.
    const std::string out = Run("show 104\n\n\nq\npress cancel\n");
    // The prompt counts what is left: 105 - 8 = 97, after one Enter 89, after the second 81. The q
    // answers that third prompt, so a fourth one, with 73, must not appear.
    EXPECT_EQ(Occurrences(out, "more lines: Enter for the next screen, q to stop --"), 3u) << out;
    EXPECT_NE(out.find("-- 97 more lines"), std::string::npos) << out;
    EXPECT_NE(out.find("-- 81 more lines"), std::string::npos) << out;
    EXPECT_EQ(out.find("-- 73 more lines"), std::string::npos) << "q stops";
}

// A line typed at the pager that is neither Enter nor q ends the paging and
// is the next action: nothing typed is dropped.
TEST_F(TerminalDriverTest, ALineTypedAtThePagerIsTakenAsTheNextAction) {
    const std::string out = Run("show 104\ntype 116 Other\nshow 116\npress cancel\n");
    EXPECT_EQ(Occurrences(out, "more lines: Enter for the next screen, q to stop --"), 1u) << out;
    EXPECT_NE(out.find("[116] edit \"Other\""), std::string::npos)
        << "the typed action ran: " << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    // The first and the last match being the same place means that the text was printed no more
    // than once.
    EXPECT_EQ(out.find("-- 97 more lines"), out.rfind("-- 97 more lines"))
        << "the list was not shown again";
}

TEST_F(TerminalDriverTest, BrowseShowsTheOverviewAtOnceAndFindListsMatchingLines) {
    // The process id keeps test runs going on at the same time from sharing the file.
    const std::string file =
        ::testing::TempDir() + "terminal_driver_" + std::to_string(::getpid()) + ".qlx";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the dialog browses to it.
    std::ofstream(file) << "x";
    const std::string out =
        Run("browse " + file + "\nfind LINE\nfind nothing-like-it\npress cancel\n");
    std::remove(file.c_str());
    // Finds the first prompt after the introduction. Searching for the overview from there proves
    // that it was printed in answer to browse and not with the opening screen.
    const std::size_t browse = out.find("dialog> ", out.find("Type an action"));
    EXPECT_NE(
        out.find("List [109]: 2 lines: 1 second, 1 First\n  second line\n  First line\n", browse),
        std::string::npos)
        << out;
    // The typed LINE finds "line", so case is ignored, and matches are numbered from 1.
    EXPECT_NE(
        out.find("2 of 2 lines contain \"LINE\"\n  [109] 1: second line\n  [109] 2: First line\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("0 of 2 lines contain \"nothing-like-it\""), std::string::npos) << out;
}

TEST(TerminalView, LinesAreCountedByTheirFirstWord) {
    const struct {
        std::vector<std::u16string> lines;
        const char* expected;
    } cases[] = {
        {{}, "0 lines"},
        {{u"Pipe 1: new"}, "1 line: 1 Pipe"},
        {{u"Pipe 1: new", u"Structure S1: new", u"Pipe 2: size", u"  "},
         "4 lines: 2 Pipe, 1 Structure, 1 (blank)"},
        {{u"Structure: odd", u"Structure S: x"}, "2 lines: 2 Structure"},
    };
    // The kinds come in order of first appearance, and a colon ending the first word is not part
    // of it, so "Structure: odd" and "Structure S: x" make 2 Structure. A line of spaces counts as
    // (blank).
    for (const auto& c : cases) EXPECT_EQ(standin::dialog::CountByKind(c.lines), c.expected);
}

TEST(DialogActions, NewActionsParseWithTheirUsage) {
    const struct {
        const char* line;
        standin::dialog::DialogAction::Kind kind;
        int id;
        const char* text;
    } ok[] = {
        {"show 109", standin::dialog::DialogAction::ShowControl, 109, ""},
        {"show", standin::dialog::DialogAction::Show, 0, ""},
        {"find \"S1 2\"", standin::dialog::DialogAction::Find, 0, "S1 2"},
        {"picture out/d.svg", standin::dialog::DialogAction::Picture, 0, "out/d.svg"},
    };
    // An action without a number has id 0 and one without text has an empty text, so show alone
    // differs from show 109 in its kind as well.
    for (const auto& c : ok) {
        standin::dialog::DialogAction a;
        std::string why;
        ASSERT_TRUE(standin::dialog::ParseDialogAction(c.line, &a, &why)) << c.line << ": " << why;
        EXPECT_EQ(a.kind, c.kind) << c.line;
        EXPECT_EQ(a.id, c.id) << c.line;
        EXPECT_EQ(standin::ToUtf8(a.text), c.text) << c.line;
    }
    // Refused in turn: an id that is no number, an argument too many, a missing text, two words
    // without quotes, and a text that is quoted but empty.
    for (const char* bad : {"show x", "show 1 2", "find", "find a b", "picture \"\""}) {
        standin::dialog::DialogAction a;
        std::string why;
        EXPECT_FALSE(standin::dialog::ParseDialogAction(bad, &a, &why)) << bad;
    }
    const std::string help = standin::dialog::DialogActionHelp();
    for (const char* example :
         {"show 109", "find S1.2", "picture dialog.svg", "browse examples/exchange/northfield.qlx"})
        EXPECT_NE(help.find(example), std::string::npos) << example;
}

}  // namespace
