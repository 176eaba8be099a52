// Dialog scripts: actions, their notifications, and errors that name the
// script line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialog_fixture.h"
#include "standin/console.h"
#include "standin/dialog/dialog_drivers.h"
#include "standin/host_extensions.h"

namespace {

using dialog_test::SampleDialog;
using standin::dialog::ScriptDriver;

// A folder of its own for a test's files, removed at the end.
class ScratchFolder {
public:
    // The process id keeps test programs running side by side apart, and the counter keeps apart
    // the folders of one process. The first folder of process 42 is script_driver_42_1.
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("script_driver_" + std::to_string(::getpid()) + "_" + std::to_string(++count_))) {
        std::filesystem::create_directories(path_);
    }
    // Whatever was written below the folder goes with it, so a path from Write leads to a file
    // only while the object lives.
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    // Writes a file below the folder (its folders made) and returns its path.
    std::string Write(const std::string& name, const std::string& text = "x") const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is returned. An existing file is overwritten, which lets a test write
        // its script again for each case.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    // Only builds the path. Tests also use it for files that do not exist and for names without
    // their extension.
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    static inline int count_ = 0;
    std::filesystem::path path_;
};

class ScriptDriverTest : public dialog_test::SampleResources {
protected:
    // Builds a driver from lines in memory and installs it. SetUiDriver gets a bare pointer, so
    // the caller has to keep the returned object as long as dialogs run; a later call puts its own
    // driver in place. "test.dlg" is the name that error messages show.
    std::unique_ptr<ScriptDriver> Script(std::vector<std::string> lines) {
        auto d = std::make_unique<ScriptDriver>("test.dlg", std::move(lines));
        standin::SetUiDriver(d.get());
        return d;
    }
};

// DoModal takes the actions in turn until a press closes the dialog. The comment, the blank line
// and show send no notification; checking and then unchecking 118 counts as two clicks, and browse
// counts as a click on button 102. That makes the eight pairs in want.
TEST_F(ScriptDriverTest, ActionsChangeStateAndNotifyAsClicksWould) {
    ScratchFolder files;
    // The file has the extension .qlx and the browse line leaves it out, so the chosen path shows
    // that it was added.
    files.Write("data/network.qlx");
    auto script = Script({
        "# a comment, then a blank line",
        "",
        "select 104 BETA",  // no exact match: ignoring case
        "check 115",
        "check 118",
        "uncheck 118",
        "check 130",
        "type 116 \"Net \\\"A\\\" \\\\ 2\"",
        "browse \"" + files.Path("data/network") + "\"",
        "show",
        "press ok",
    });
    SampleDialog dlg;
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    EXPECT_FALSE(script->failed()) << script->failure();
    std::string error;
    EXPECT_TRUE(script->CheckAllUsed(&error)) << error;
    const std::vector<std::pair<int, int>> want = {
        {104, kCbnSelChange}, {115, kBnClicked}, {118, kBnClicked}, {118, kBnClicked},
        {130, kBnClicked},    {116, kEnChange},  {102, kBnClicked}, {1, kBnClicked}};
    EXPECT_EQ(dlg.notifications, want);
    EXPECT_EQ(dlg.fileDialogs, 1);
    EXPECT_EQ(dlg.chosenPath, standin::FromUtf8(files.Path("data/network.qlx")));
}

// show prints the dialog as it is seen: rows top to bottom, each field with
// its label, the controls of a group box below its heading.
TEST_F(ScriptDriverTest, ShowPrintsTheDialogRowByRowWithStateAndItems) {
    auto script = Script({"select 104 alpha", "check 118", "show", "press cancel"});
    testing::internal::CaptureStdout();
    SampleDialog dlg;
    EXPECT_EQ(dlg.DoModal(), kIdCancel);
    const std::string out = testing::internal::GetCapturedStdout();
    // The order follows the places on the screen, not the template: OK and Cancel come first in
    // the template and are printed last. "select 104 alpha" takes the exact match although "Alpha"
    // stands before it, and the > marks the selected item.
    const std::string expected =
        "dialog> show\n"
        "Dialog \"Sample \\\"quoted\\\" dialog\" (template 200, 316 x 200)\n"
        "  Caf\u00e9   Path:   [101] edit \"\", enabled, read-only   [102] push button \"...\", "
        "enabled\n"
        "  [104] drop-down list, sorted, enabled, 4 items, selected \"alpha\"   Tab\there\\\n"
        "        Alpha\n"
        "      > alpha\n"
        "        beta\n"
        "        gamma\n"
        "  -- Group --\n"
        "    [114] radio button \"Alpha\", enabled, checked   [130] radio button \"Gamma\", "
        "enabled, unchecked   "
        "[116] edit \"\", enabled\n"
        "    [115] radio button \"Beta\", enabled, unchecked   [131] radio button \"Delta\", "
        "enabled, unchecked\n"
        "    [118] check box \"Rename\", enabled, checked   [140] edit \"\", disabled\n"
        "  [109] list box, enabled, 2 items, nothing selected\n"
        "        second line\n"
        "        First line\n"
        "  [1] default push button \"OK\", enabled   [2] push button \"Cancel\", enabled\n"
        "dialog> press cancel\n";
    // Searched as one piece: other output may come before or after it, but nothing in between.
    EXPECT_NE(out.find(expected), std::string::npos) << out;
}

// The same failure has to show up in three places: in failure(), in the printed output and in the
// error from CheckAllUsed. The dialog itself ends as cancelled, so its caller sees an ordinary
// result.
TEST_F(ScriptDriverTest, ErrorsNameTheLineAndCancelTheDialog) {
    struct Case {
        std::vector<std::string> lines;
        int line;
        const char* reason;
    } cases[] = {
        {{"type 140 x"}, 1, "control 140 is disabled"},
        {{"show", "press 999"}, 2, "no control 999"},
        {{"select 104 delta"},
         1,
         "no item \"delta\"; its items: \"Alpha\", \"alpha\", \"beta\", \"gamma\""},
        {{"select 100 x"}, 1, "control 100 is a text, not a list"},
        {{"uncheck 114"}, 1, "cannot be unchecked"},
        {{"check 116"}, 1, "control 116 is an edit, not a check box or radio button"},
        {{"type 101 x"}, 1, "read-only"},
        {{"check 115", "# no more actions"}, 3, "script ends while dialog"},
        {{"press 102"}, 1, "open-file dialog opened, but the action is not a browse action"},
        {{"frobnicate"}, 1, "unknown action"},
        {{"type 116 two words"}, 1, "too many words"},
        {{"type 116 \"open"}, 1, "not closed"},
        {{"press 1x"}, 1, "control id expected"},
    };
    for (const Case& c : cases) {
        auto script = Script(c.lines);
        SampleDialog dlg;
        testing::internal::CaptureStdout();
        EXPECT_EQ(dlg.DoModal(), kIdCancel) << c.reason;
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(script->failed()) << c.reason;
        const std::string where = "dialog script test.dlg, line " + std::to_string(c.line) + ": ";
        // A search with rfind from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(script->failure().rfind(where, 0), 0u) << script->failure();
        EXPECT_NE(script->failure().find(c.reason), std::string::npos) << script->failure();
        EXPECT_NE(out.find("error: " + where), std::string::npos) << "printed: " << out;
        std::string error;
        EXPECT_FALSE(script->CheckAllUsed(&error));
        EXPECT_EQ(error, script->failure());
    }
}

TEST_F(ScriptDriverTest, BrowseWithoutFileDialogAndBrowseCancel) {
    {
        // The first action presses the browse button and cancels the file dialog only. The sample
        // dialog stays open, so it needs an action of its own to close.
        auto script = Script({"browse cancel", "press cancel"});
        SampleDialog dlg;
        EXPECT_EQ(dlg.DoModal(), kIdCancel);
        EXPECT_FALSE(script->failed()) << script->failure();
        EXPECT_EQ(dlg.fileDialogResult, kIdCancel);
        EXPECT_TRUE(dlg.chosenPath.empty());
    }
    {
        // A dialog whose button 102 opens no file dialog.
        struct Plain : SampleDialog {
            // Calls the base version directly and so passes over SampleDialog's handler, which is
            // what opens the file dialog.
            bool OnCommand(int id, int code) override { return CTvUiDialog::OnCommand(id, code); }
        };
        auto script = Script({"browse x.qlx"});
        Plain dlg;
        EXPECT_EQ(dlg.DoModal(), kIdCancel);
        EXPECT_NE(
            script->failure().find("line 1: pressing the browse button opened no open-file dialog"),
            std::string::npos)
            << script->failure();
    }
}

TEST_F(ScriptDriverTest, SeveralDialogsInARowAndUnusedActions) {
    auto script =
        Script({"type 116 first", "press ok", "", "type 116 second", "press cancel", "press ok"});
    SampleDialog a, b;
    EXPECT_EQ(a.DoModal(), kIdOk);
    EXPECT_EQ(b.DoModal(), kIdCancel);
    std::string error;
    EXPECT_FALSE(script->CheckAllUsed(&error));
    EXPECT_NE(error.find("line 6: action 'press ok' was not used"), std::string::npos) << error;

    // After an error every later dialog is cancelled at once.
    auto failing = Script({"press 999", "press ok"});
    SampleDialog c, d;
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.DoModal(), kIdCancel);
    EXPECT_EQ(d.DoModal(), kIdCancel);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("the dialog script failed earlier"), std::string::npos);
    EXPECT_TRUE(d.notifications.empty());
}

TEST_F(ScriptDriverTest, ScriptFilesAreCheckedBeforeAnyDialogRuns) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("script_driver_test_" + std::to_string(::getpid()) + ".dlg"))
                                 .string();
    struct Case {
        // The row with a NUL gives its length, 11 bytes, because a plain C string would end at the
        // NUL and drop the part being tested.
        std::string text;
        const char* reason;
    } cases[] = {
        {"press ok\nshow\nbogus 1\n", "line 3: unknown action 'bogus'"},
        {std::string("press ok\n\0\n", 11), "not a text file"},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.text;
        std::string error;
        EXPECT_EQ(ScriptDriver::FromFile(path, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << "names the file: " << error;
    }
    std::string error;
    EXPECT_EQ(ScriptDriver::FromFile(path + ".missing", &error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    // The byte order mark and the carriage returns have to be dropped. Otherwise the first word
    // would not read as type, and the last would be "ok" with a carriage return behind it.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFtype 116 x\r\npress ok\r\n";
    auto script = ScriptDriver::FromFile(path, &error);
    ASSERT_NE(script, nullptr) << error;
    standin::SetUiDriver(script.get());
    SampleDialog dlg;
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    EXPECT_FALSE(script->failed()) << script->failure();
    std::remove(path.c_str());
}

// Lines are taken from the stream only as actions are needed, so after press ok closes the first
// dialog the next line is still there to be read. The driver works on the caller's stream, which
// is declared first and so outlives it.
TEST_F(ScriptDriverTest, StandardInputIsReadLineByLine) {
    std::istringstream in("check 118\npress ok\ntype 116 later\npress cancel\n");
    ScriptDriver script("standard input", in);
    standin::SetUiDriver(&script);
    SampleDialog a;
    EXPECT_EQ(a.DoModal(), kIdOk);
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "type 116 later") << "only the lines of the first dialog were read";
}

TEST_F(ScriptDriverTest, FileDialogOutsideADialogTakesTheNextAction) {
    ScratchFolder files;
    const std::string one = files.Write("one.qlx");
    auto script = Script({"browse " + files.Path("one"), "browse cancel", "press ok"});
    TvFileDialog first(true, u"qlx", nullptr, 0, u"");
    EXPECT_EQ(first.DoModal(), kIdOk);
    EXPECT_EQ(first.GetPathName(), standin::FromUtf8(one));
    TvFileDialog second(true, u"qlx", nullptr, 0, u"");
    EXPECT_EQ(second.DoModal(), kIdCancel);
    TvFileDialog third(true, u"qlx", nullptr, 0, u"");
    EXPECT_EQ(third.DoModal(), kIdCancel);
    EXPECT_NE(script->failure().find("line 3: an open-file dialog is open"), std::string::npos)
        << script->failure();
}

// A script names its files relative to its own folder, so it runs from any
// directory; a file that is not there stops the script at its line.
TEST_F(ScriptDriverTest, RelativePathsAreTakenFromTheScriptsFolder) {
    ScratchFolder files;
    const std::string exchange = files.Write("exchange/net.qlx");
    struct Case {
        const char* desc;
        std::string browse;
        std::string chosen;  // empty: the script fails at line 1
    } cases[] = {
        {"beside the script's folder", "browse ../exchange/net.qlx", exchange},
        {"without its extension", "browse ../exchange/net", exchange},
        {"an absolute path", "browse \"" + exchange + "\"", exchange},
        {"a mistyped name", "browse ../exchange/nett.qlx", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // The script lies in the folder dialogs, so ../exchange leads to the folder beside it,
        // whatever the working directory is. Each pass writes the file again with its own browse
        // line.
        const std::string path = files.Write("dialogs/run.dialog", c.browse + "\npress ok\n");
        std::string error;
        auto script = ScriptDriver::FromFile(path, &error);
        ASSERT_NE(script, nullptr) << error;
        standin::SetUiDriver(script.get());
        SampleDialog dlg;
        testing::internal::CaptureStdout();
        const std::intptr_t result = dlg.DoModal();
        testing::internal::GetCapturedStdout();
        if (!c.chosen.empty()) {
            EXPECT_EQ(result, kIdOk);
            // Equality with the plain path means that the .. has been resolved:
            // dialogs/../exchange/net.qlx comes out as exchange/net.qlx.
            EXPECT_EQ(standin::ToUtf8(dlg.chosenPath), c.chosen);
            EXPECT_TRUE(script->CheckAllUsed(&error)) << error;
            continue;
        }
        EXPECT_EQ(result, kIdCancel);
        EXPECT_TRUE(dlg.chosenPath.empty());
        // The whole message is compared, so it has to give the path that was looked up, not the
        // relative one written in the script.
        EXPECT_EQ(script->failure(), "dialog script " + path +
                                         ", line 1: browse: there is no file " +
                                         files.Path("exchange/nett.qlx") +
                                         " (a relative path is taken from the script's folder)");
        EXPECT_FALSE(script->CheckAllUsed(&error)) << "the script stopped at the browse";
    }
}

// The browse button is the one a person would press: found by its kind and
// caption, whatever its id.
TEST_F(ScriptDriverTest, TheBrowseButtonIsFoundByItsCaption) {
    ScratchFolder files;
    const std::string file = files.Write("net.qlx");
    // Gives button 102 another caption once the base class has set up the dialog. The caption is
    // read during DoModal, so it has to be assigned before that call.
    struct Relabelled : SampleDialog {
        std::u16string caption;
        bool OnInitDialog() override {
            SampleDialog::OnInitDialog();
            GetDlgItem(102)->SetWindowText(caption);
            return true;
        }
    };
    const struct {
        const char16_t* caption;
        bool found;
    } cases[] = {{u"Browse...", true}, {u"...", true}, {u"Open", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(standin::ToUtf8(c.caption));
        auto script = Script({"browse \"" + file + "\"", "press ok"});
        Relabelled dlg;
        dlg.caption = c.caption;
        testing::internal::CaptureStdout();
        dlg.DoModal();
        // googletest allows one capture of standard output at a time, so this one is ended before
        // the next pass starts another, even though the text is not used.
        testing::internal::GetCapturedStdout();
        // With "Open" the browse fails before a button is pressed, so no file dialog opens and the
        // press ok is not reached.
        EXPECT_EQ(dlg.fileDialogs, c.found ? 1 : 0);
        EXPECT_EQ(script->failed(), !c.found) << script->failure();
        if (!c.found) {
            EXPECT_NE(script->failure().find("line 1: the dialog has no browse button"),
                      std::string::npos);
        }
    }
}

// The words ok and cancel work alone and in capitals too. help prints its text and leaves the
// dialog open, so those rows need an ok to close it.
TEST_F(ScriptDriverTest, OkCancelAndHelpOfOneActionAreNaturalToType) {
    struct Case {
        std::vector<std::string> lines;
        std::intptr_t result;
        // An empty string is found in any text, so the rows without expected output pass the
        // search below and skip the check on the help text.
        const char* shown;
    } cases[] = {
        {{"ok"}, kIdOk, ""},
        {{"CANCEL"}, kIdCancel, ""},
        {{"help select", "ok"}, kIdOk, "  select ID TEXT     choose the item TEXT"},
        {{"help ok", "ok"}, kIdOk, "  ok, cancel         the same as press ok, press cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        auto script = Script(c.lines);
        SampleDialog dlg;
        testing::internal::CaptureStdout();
        EXPECT_EQ(dlg.DoModal(), c.result);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(script->failed()) << script->failure();
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        if (*c.shown) {
            EXPECT_EQ(out.find("  type ID TEXT"), std::string::npos) << "only the action asked for";
        }
    }
    // ParseDialogAction needs neither a driver nor a dialog, so wrong forms can be tried on it
    // directly.
    standin::dialog::DialogAction a;
    std::string why;
    EXPECT_FALSE(standin::dialog::ParseDialogAction("help frobnicate", &a, &why));
    EXPECT_EQ(why, "no action 'frobnicate'; help lists them all");
    EXPECT_FALSE(standin::dialog::ParseDialogAction("ok now", &a, &why)) << "ok takes no words";
}

}  // namespace

namespace {

using standin::dialog::NoInputDriver;
using standin::dialog::TerminalDriver;

class OtherDriversTest : public dialog_test::SampleResources {};

// Unlike in a script, a mistake prints an error and the dialog waits for the next line, so it
// still ends with kIdOk. The order of the input matters: the blank line after press 102 answers
// the file prompt which that button opens.
TEST_F(OtherDriversTest, TerminalTakesTypedActionsAndGoesOnAfterErrors) {
    ScratchFolder files;
    files.Write("my file.qlx");
    std::istringstream in("help\nbogus\npress 999\ncheck 118\nbrowse \"" + files.Path("my file") +
                          "\"\nbrowse \"" + files.Path("not there") +
                          "\"\npress 102\n\npress ok\n");
    TerminalDriver terminal(in);
    standin::SetUiDriver(&terminal);
    SampleDialog dlg;
    testing::internal::CaptureStdout();
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string missing = "error: there is no file " + files.Path("not there.qlx");
    for (const char* e :
         {"[118] check box", "browse PATH", "error: unknown action 'bogus'",
          "error: the dialog has no control 999", "file (empty line cancels)> ", missing.c_str()})
        EXPECT_NE(out.find(e), std::string::npos) << e << "\n--- in ---\n" << out;
    // The controls can be looked up only while the dialog runs, so after DoModal the result is
    // null.
    EXPECT_EQ(dlg.GetDlgItem(118), nullptr);
    // Both browse lines and press 102 open one each, so the missing file is noticed only after its
    // file dialog has opened. Neither of the last two changes chosenPath, which still holds the
    // first file.
    EXPECT_EQ(dlg.fileDialogs, 3);
    EXPECT_NE(standin::ToUtf8(dlg.chosenPath).find("/my file.qlx"), std::string::npos)
        << "the first browse";
    EXPECT_EQ(dlg.fileDialogResult, kIdCancel) << "the empty line cancelled the second";

    // Three lines serve two questions: the box with only OK reads nothing, the second box takes
    // "maybe" and then "c", and the third takes "OK". The calls share one stream, so their order
    // matters.
    std::istringstream answers("maybe\nc\nOK\n");
    TerminalDriver asking(answers);
    testing::internal::CaptureStdout();
    EXPECT_EQ(asking.AnswerMessageBox({u"text", u"caption", kMbOk}), kIdOk) << "reads nothing";
    EXPECT_EQ(asking.AnswerMessageBox({u"text", u"caption", kMbOkCancel}), kIdCancel)
        << "asks again after 'maybe'";
    EXPECT_EQ(asking.AnswerMessageBox({u"text", u"caption", kMbOkCancel | kMbIconQuestion}), kIdOk);
    testing::internal::GetCapturedStdout();

    // With no input left the driver has to cancel, since asking again could never bring an answer.
    std::istringstream empty("");
    TerminalDriver ended(empty);
    standin::SetUiDriver(&ended);
    SampleDialog other;
    testing::internal::CaptureStdout();
    EXPECT_EQ(other.DoModal(), kIdCancel) << "end of input cancels";
    testing::internal::GetCapturedStdout();
}

// At the terminal a leading ~ is the home directory, as a person types it
// in the shell.
TEST_F(OtherDriversTest, TerminalTakesATildeForTheHomeDirectory) {
    ScratchFolder home;
    const std::string file = home.Write("site/net.qlx");
    const char* before = std::getenv("HOME");
    // Copied, because setenv may make the pointer from getenv invalid. The pointer itself still
    // tells whether HOME was set at all, so that an unset variable is unset again and not left
    // empty.
    const std::string saved = before ? before : "";
    // Path("") ends in a slash, so the home directory and /site/net.qlx have to be joined without
    // doubling it for the result to equal file.
    setenv("HOME", home.Path("").c_str(), 1);
    std::istringstream in("browse ~/site/net.qlx\npress ok\n");
    TerminalDriver terminal(in);
    standin::SetUiDriver(&terminal);
    SampleDialog dlg;
    testing::internal::CaptureStdout();
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    testing::internal::GetCapturedStdout();
    if (before) setenv("HOME", saved.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(standin::ToUtf8(dlg.chosenPath), file);
}

TEST_F(OtherDriversTest, WithoutScriptOrTerminalDialogsAreCancelledWithAMessage) {
    NoInputDriver none;
    standin::SetUiDriver(&none);
    SampleDialog dlg;
    testing::internal::CaptureStdout();
    EXPECT_EQ(dlg.DoModal(), kIdCancel);
    TvFileDialog file(true, u"qlx", nullptr, 0, u"");
    EXPECT_EQ(file.DoModal(), kIdCancel);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find("cancelled: no --dialog script was given and standard input is not a terminal"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("[Open file] cancelled"), std::string::npos) << out;
}

// --dialog installs the script driver; a failed script makes the shut-down
// step fail, so telvane exits non-zero.
TEST_F(OtherDriversTest, DialogOptionReportsAFailedScriptAtShutDown) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("dialog_option_test_" + std::to_string(::getpid()) + ".dlg"))
                                 .string();
    std::ofstream(path) << "# first dialog\ncheck 115\nuncheck 115\n";
    const standin::HostOption* option = nullptr;
    for (const auto& o : standin::HostOptions())
        if (o.name == "--dialog") option = &o;
    ASSERT_NE(option, nullptr);
    std::string error;
    // Applying the option loads the script and installs its driver, so the test does not call
    // SetUiDriver itself.
    ASSERT_TRUE(option->apply(path, &error)) << error;
    EXPECT_FALSE(option->apply(path, &error)) << "given twice";
    SampleDialog dlg;
    testing::internal::CaptureStdout();
    EXPECT_EQ(dlg.DoModal(), kIdCancel);
    testing::internal::GetCapturedStdout();
    // Without this flag the test would pass if no phase had the expected name, because the loop
    // would then check nothing.
    bool found = false;
    for (const standin::HostPhase& p : standin::HostPhases()) {
        if (p.name != "dialog driver") continue;
        found = true;
        // Cleared so that a message left by the refused second apply cannot be mistaken for one
        // from the shut-down step.
        error.clear();
        EXPECT_FALSE(p.shutdown(true, &error));
        EXPECT_EQ(error, "dialog script " + path +
                             ", line 3: radio button 115 cannot be unchecked by a click "
                             "(check another button of its group)");
    }
    EXPECT_TRUE(found);
    std::remove(path.c_str());
}

}  // namespace
