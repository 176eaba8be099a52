// The dialog with exchange files that are refused, that have incomplete
// records, or whose records clash: one message box before the overview,
// the previous state kept on refusal, the records left out of the import,
// and the clashes in the overview and in the run's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/halvorn_instance.h"
#include "shell/module_instance.h"
#include "standin/dialog/dialog_drivers.h"
#include "tests/network/import_host.h"
#include "ui/dlg_qlimport.h"

namespace {

using namespace importtest;
using Lines = std::vector<std::u16string>;

// A script driver that keeps the file and the overview shown when the dialog ends.
class OverviewWatcher : public standin::dialog::ScriptDriver {
public:
    // Hands the script lines on to the base driver, which plays them once the dialog runs.
    explicit OverviewWatcher(std::vector<std::string> lines)
        : ScriptDriver("test script", std::move(lines)) {}

    void RunModal(CTvUiDialog& dialog) override {
        // The script has to run first: read any earlier, the controls would show the state before
        // the user's steps.
        ScriptDriver::RunModal(dialog);
        // A missing control leaves its field empty, so the comparison in the test fails instead of
        // the driver crashing.
        if (TvUiControl* file = dialog.GetDlgItem(101)) filePath = file->GetWindowText();
        if (TvUiControl* list = dialog.GetDlgItem(109))
            for (int i = 0; i < list->GetCount(); ++i) overview.push_back(list->GetItemText(i));
    }

    std::u16string filePath;
    // Entries are appended in list order and never cleared, so one watcher serves one dialog; Run
    // makes a new one each time.
    Lines overview;
};

// What a run leaves behind, held by value so that tests can look at it after the dialog and its
// driver are gone.
struct Outcome {
    std::string failure;
    // Texts of the message boxes in the order in which they were recorded.
    Lines messages;
    std::u16string filePath;
    Lines overview;
};

std::string ReadData(const std::string& name) {
    // Read in binary so that lengths and line ends stay those of the file. If it cannot be opened,
    // the result is an empty string.
    std::ifstream in(DataFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileProblemsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHost();
        // The module is attached before any test makes a dialog.
        ModuleProcessAttach(HalvornModuleInstance());
        ASSERT_TRUE(scratch.ok());
    }
    // Run's driver is a local object. Should a run be left by an exception, this keeps the host
    // from holding a pointer to it.
    void TearDown() override { standin::SetUiDriver(nullptr); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (scratch.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The script line for choosing a file, with the path in quotes.
    static std::string Browse(const std::string& path) { return "browse \"" + path + "\""; }

    // Plays a script against a new dialog and collects what the user would have seen. The host is
    // reset in SetUp and not here, so a second run in the same test meets whatever the first one
    // left in the document.
    Outcome Run(std::vector<std::string> script) {
        OverviewWatcher user(std::move(script));
        standin::SetUiDriver(&user);
        // Keeps the boxes of an earlier run out of this outcome.
        standin::ClearMessageBoxRecord();
        {
            // The inner block destroys the dialog while its driver is still set; only after that
            // is the driver withdrawn.
            DlgQlImport dialog;
            dialog.DoModal();
        }
        standin::SetUiDriver(nullptr);
        Outcome out{user.failure(), {}, user.filePath, user.overview};
        for (const auto& box : standin::MessageBoxesShown()) out.messages.push_back(box.text);
        return out;
    }

    ScratchDirectory scratch;
};

TEST_F(FileProblemsDialogTest, ACutOffFileIsRefusedAndTheEarlierFileAndOverviewStay) {
    const std::string harbour = ReadData("harbour.qlx");
    // Cuts just before the attribute, so the last character kept is the blank that follows the
    // previous one.
    const std::string cut = Write("cut.qlx", harbour.substr(0, harbour.find("Diameter=\"250\"")));
    // Run for comparison: the same file alone, left with cancel. The second run chooses it too,
    // then the broken file, and presses OK.
    const Outcome accepted = Run({Browse(DataFile("harbour.qlx")), "press cancel"});
    const Outcome refused = Run({Browse(DataFile("harbour.qlx")), Browse(cut), "press ok"});

    EXPECT_EQ(refused.failure, "");
    // The file ends after the blank in a start tag: the parser takes the
    // end for an attribute name.
    EXPECT_EQ(refused.messages,
              (Lines{standin::FromUtf8(cut) + u" broken at 15:60: <Pipe> attribute has error "}));
    EXPECT_EQ(refused.filePath, WideDataFile("harbour.qlx"));
    EXPECT_EQ(refused.overview, accepted.overview);
    // Two empty lists would also be equal, so the comparison above proves something only if the
    // overview had entries.
    ASSERT_FALSE(accepted.overview.empty());
    // OK imports the earlier file as a whole.
    sc::Network* net = Doc().findNetwork(u"Harbour");
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->pipes().size(), 3u);
    EXPECT_EQ(net->structures().size(), 3u);
}

TEST_F(FileProblemsDialogTest, IncompleteRecordsAreNamedOnceAndLeftOutOfTheImport) {
    // MH3 is first named without its northing.
    std::string text = ReadData("harbour.qlx");
    // The leading blank is part of the search text, so the start tag keeps single blanks between
    // its attributes. Only the first occurrence is erased; if there were none, erase would throw
    // and the test would fail.
    const std::string northing = " Northing=\"50.00\"";
    text.erase(text.find(northing), northing.size());
    const std::string path = Write("incomplete.qlx", text);

    const Outcome out = Run({Browse(path), "press ok"});

    EXPECT_EQ(out.failure, "");
    EXPECT_EQ(out.messages,
              (Lines{standin::FromUtf8(path) + u": 3 incomplete records left out:\n"
                                               u"line 7 pipe 1.000 loses MH3\n"
                                               u"line 9 structure MH3 lacks Northing\n"
                                               u"line 11 pipe 1.100 loses MH3"}));
    // Neither the structure without a northing nor the two pipes that lose it are offered for
    // import.
    EXPECT_EQ(out.overview, (Lines{u"new pipe 2.000", u"new structure MH2", u"new structure MH1"}));
    sc::Network* net = Doc().findNetwork(u"Harbour");
    ASSERT_NE(net, nullptr);
    // Names in the drawing carry the prefix "SW ", which the overview leaves out.
    Lines pipes;
    for (const sc::Pipe* p : net->pipes()) pipes.push_back(p->name());
    EXPECT_EQ(pipes, (Lines{u"SW 2.000"}));
    Lines structures;
    for (const sc::Structure* s : net->structures()) structures.push_back(s->name());
    EXPECT_EQ(structures, (Lines{u"MH2", u"MH1"}));
}

TEST_F(FileProblemsDialogTest, ClashesAreListedAfterTheOverviewAndLoggedByTheRun) {
    // D lies 0.004 east of A under another name, close enough to count as the same position. The
    // other manholes are 30 apart.
    const std::string manholes[] = {
        "Name=\"A\" Diameter=\"1200\" Easting=\"0\" Northing=\"0\" CoverLevel=\"10\"",
        "Name=\"B\" Diameter=\"1200\" Easting=\"30\" Northing=\"0\" CoverLevel=\"10\"",
        "Name=\"C\" Diameter=\"1200\" Easting=\"60\" Northing=\"0\" CoverLevel=\"10\"",
        "Name=\"D\" Diameter=\"1200\" Easting=\"0.004\" Northing=\"0\" CoverLevel=\"10\"",
    };
    // Takes two indices into manholes, upstream first, and puts the whole pipe on one line.
    auto pipe = [&](const char* number, int us, int ds) {
        return std::string("<Pipe PipeNumber=\"") + number +
               "\" USIL=\"9\" Fall=\"0.1\" Diameter=\"300\">" + "<USManhole " + manholes[us] +
               "/><DSManhole " + manholes[ds] + "/></Pipe>\n";
    };
    const std::string path =
        Write("clash.qlx", "<Quenlow><Site><Networks><Network Name=\"Clash\"><Pipes>\n" +
                               pipe("1", 0, 1) + pipe("1", 1, 2) + pipe("2", 2, 3) +
                               "</Pipes></Network></Networks></Site></Quenlow>\n");

    const Outcome out = Run({Browse(path), "press ok"});

    EXPECT_EQ(out.failure, "");
    // Clashes do not interrupt the user; they are shown in the overview alone.
    EXPECT_TRUE(out.messages.empty());
    EXPECT_EQ(out.overview, (Lines{u"new pipe 1.000", u"new pipe 1.000", u"new pipe 2.000",
                                   u"new structure A", u"new structure B", u"new structure C",
                                   u"new structure D", u"pipe 1.000 line 3: number of line 2",
                                   u"structure D line 4: position of A line 2"}));
    // The command line gets these lines with a plain line feed, whereas the log below has a
    // carriage return before it.
    const Lines merged{u"pipe 1.000 line 3 merged by number into line 2\n",
                       u"structure D line 4 merged by position into A line 2\n"};
    // The log's first lines after its four header lines, as written in text mode.
    const std::string log = scratch.Read("qlimport.log");
    std::size_t header = 0;
    // Each round moves header past one line end, so after four it is the index at which the fifth
    // line starts. If the log is shorter, header stays npos and the loop stops.
    for (int i = 0; i < 4 && header != std::string::npos; ++i) {
        header = log.find("\r\n", header);
        if (header != std::string::npos) header += 2;
    }
    // Must end the test here, since substr would throw on npos.
    ASSERT_NE(header, std::string::npos) << log;
    // Searching backwards from index 0 can match only at index 0, so this asks whether the rest of
    // the log starts with the two lines; later lines are free.
    EXPECT_EQ(log.substr(header).rfind("pipe 1.000 line 3 merged by number into line 2\r\n"
                                       "structure D line 4 merged by position into A line 2\r\n",
                                       0),
              0u)
        << log;
    const Lines& printed = standin::CommandLineRecord();
    // Looks for the two lines next to each other and in this order; other output may come before
    // or after them.
    EXPECT_NE(std::search(printed.begin(), printed.end(), merged.begin(), merged.end()),
              printed.end());
}

}  // namespace
