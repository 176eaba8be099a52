// The dialog runtime: controls built from the template, their state, and
// the notifications that user actions raise.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dialog_fixture.h"
#include "standin/console.h"

namespace {

using dialog_test::CallDriver;
using dialog_test::SampleDialog;

// Checks a dialog while it is running and again after it has ended. Most tests wrap their checks
// in a CallDriver, set it as the UI driver and call DoModal, which hands the live dialog to the
// function; the controls are gone afterwards, so checks on them must sit inside it. The file
// dialog test answers ChooseFile instead, and the missing template test sets no driver. A driver
// is passed by address and must outlive the DoModal that uses it.
class DialogRuntimeTest : public dialog_test::SampleResources {};

TEST_F(DialogRuntimeTest, ControlsStartAsTheTemplateSaysAndListsSortThemselves) {
    SampleDialog dlg;
    // An ASSERT that fails in here only leaves this function. EndDialog is then not reached, so
    // DoModal gives kIdCancel and the check after it fails too.
    auto check = [&](CTvUiDialog& d) {
        TvUiDialogRuntime* rt = d.runtime();
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(d.GetWindowText(), u"Sample \"quoted\" dialog");
        EXPECT_EQ(d.GetDlgItem(100)->GetWindowText(), u"Path:");
        EXPECT_EQ(d.GetDlgItem(999), nullptr);
        EXPECT_FALSE(d.GetDlgItem(140)->IsWindowEnabled()) << "WS_DISABLED";
        EXPECT_TRUE(d.GetDlgItem(116)->IsWindowEnabled());
        // Sorted drop-down: case-insensitive, equal texts after the earlier one.
        TvUiControl* names = d.GetDlgItem(104);
        ASSERT_EQ(names->GetCount(), 4);
        const char16_t* sorted[] = {u"Alpha", u"alpha", u"beta", u"gamma"};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(names->GetItemText(i), sorted[i]) << i;
        // The list is Alpha, alpha, beta, gamma here. Beta equals beta apart from case, so it goes
        // after it at 3; zeta then lands after gamma at 5, and A sorts before Alpha because it is
        // the shorter text.
        EXPECT_EQ(names->AddString(u"Beta"), 3) << "returns the index it was inserted at";
        EXPECT_EQ(names->AddString(u"zeta"), 5);
        EXPECT_EQ(names->AddString(u"A"), 0);
        // The list box keeps insertion order.
        TvUiControl* lines = d.GetDlgItem(109);
        EXPECT_EQ(lines->GetItemText(0), u"second line");
        EXPECT_EQ(lines->GetItemText(1), u"First line");
        // Operations that do not fit the control do nothing.
        EXPECT_EQ(d.GetDlgItem(100)->AddString(u"x"), kListError);
        d.GetDlgItem(100)->SetCheck(1);
        EXPECT_EQ(d.GetDlgItem(100)->GetCheck(), 0);
        EXPECT_EQ(names->GetItemText(99), u"");
        d.EndDialog(kIdOk);
    };
    CallDriver driver(check);
    standin::SetUiDriver(&driver);
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    EXPECT_EQ(dlg.GetDlgItem(104), nullptr) << "controls are gone after the dialog";
}

TEST_F(DialogRuntimeTest, PrefixSelectionIgnoresCaseAndRaisesNoNotification) {
    SampleDialog dlg;
    CallDriver driver([&](CTvUiDialog& d) {
        TvUiControl* names = d.GetDlgItem(104);
        struct Case {
            int startAfter;
            const char16_t* prefix;
            int want;
        } cases[] = {
            {-1, u"GAM", 3}, {-1, u"al", 0}, {0, u"al", 1},
            {1, u"al", 0},  // wraps round
            {-1, u"b", 2},   {-1, u"", 0},   {-1, u"alphabet", kListError},
        };
        for (const Case& c : cases) {
            names->SetCurSel(2);
            EXPECT_EQ(names->SelectString(c.startAfter, c.prefix), c.want)
                << "case " << (&c - cases);
            EXPECT_EQ(names->GetCurSel(), c.want == kListError ? 2 : c.want)
                << "unchanged when none matches";
        }
        EXPECT_EQ(names->SetCurSel(9), kListError);
        EXPECT_EQ(names->GetCurSel(), -1);
        EXPECT_EQ(names->GetWindowText(), u"");
        names->SetCurSel(1);
        EXPECT_EQ(names->GetWindowText(), u"alpha");
        d.EndDialog(kIdCancel);
    });
    standin::SetUiDriver(&driver);
    EXPECT_EQ(dlg.DoModal(), kIdCancel);
    EXPECT_TRUE(dlg.notifications.empty());
}

TEST_F(DialogRuntimeTest, ClicksFollowRadioGroupsAndToggleCheckBoxes) {
    SampleDialog dlg;
    CallDriver driver([&](CTvUiDialog& d) {
        TvUiDialogRuntime& rt = *d.runtime();
        std::string error;
        auto checks = [&] {
            std::string s;
            for (int id : {114, 115, 130, 131, 118}) s += d.GetDlgItem(id)->GetCheck() ? '1' : '0';
            return s;
        };
        EXPECT_EQ(checks(), "10000");
        ASSERT_TRUE(rt.Click(115, &error)) << error;
        EXPECT_EQ(checks(), "01000") << "the other button of the group is unchecked";
        ASSERT_TRUE(rt.Click(130, &error));
        EXPECT_EQ(checks(), "01100") << "WS_GROUP starts another group";
        ASSERT_TRUE(rt.Click(131, &error));
        EXPECT_EQ(checks(), "01010");
        ASSERT_TRUE(rt.Click(131, &error));
        EXPECT_EQ(checks(), "01010") << "clicking a checked radio button keeps it checked";
        ASSERT_TRUE(rt.Click(118, &error));
        EXPECT_EQ(checks(), "01011");
        ASSERT_TRUE(rt.Click(118, &error));
        EXPECT_EQ(checks(), "01010");
        // SetCheck from the program sets only that button.
        d.GetDlgItem(114)->SetCheck(1);
        EXPECT_EQ(checks(), "11010");
        d.EndDialog(kIdOk);
    });
    standin::SetUiDriver(&driver);
    dlg.DoModal();
    const std::vector<std::pair<int, int>> want = {{115, kBnClicked}, {130, kBnClicked},
                                                   {131, kBnClicked}, {131, kBnClicked},
                                                   {118, kBnClicked}, {118, kBnClicked}};
    EXPECT_EQ(dlg.notifications, want);
}

TEST_F(DialogRuntimeTest, OkAndCancelEndTheDialogThroughTheBaseHandlers) {
    struct Case {
        int id;
        std::intptr_t result;
    } cases[] = {{kIdOk, kIdOk}, {kIdCancel, kIdCancel}};
    for (const Case& c : cases) {
        SampleDialog dlg;
        CallDriver driver([&](CTvUiDialog& d) {
            std::string error;
            EXPECT_TRUE(d.runtime()->Click(c.id, &error)) << error;
            EXPECT_TRUE(d.runtime()->ended()) << "ended while the handler runs";
            EXPECT_NE(d.GetDlgItem(104), nullptr) << "controls live until DoModal returns";
        });
        standin::SetUiDriver(&driver);
        EXPECT_EQ(dlg.DoModal(), c.result);
    }
    // A driver that returns without ending the dialog cancels it.
    SampleDialog dlg;
    CallDriver idle([](CTvUiDialog&) {});
    standin::SetUiDriver(&idle);
    EXPECT_EQ(dlg.DoModal(), kIdCancel);
}

TEST_F(DialogRuntimeTest, MissingTemplateReturnsMinusOneWithAMessage) {
    CTvUiDialog dlg(4242);
    testing::internal::CaptureStdout();
    EXPECT_EQ(dlg.DoModal(), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("error: cannot open the dialog: dialog template 4242 not found"),
              std::string::npos)
        << out;
    EXPECT_EQ(dlg.runtime(), nullptr);
}

TEST_F(DialogRuntimeTest, FileDialogAppendsTheDefaultExtensionMakesThePathFullAndOpensOnlyFiles) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("file_dialog_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "a.b");
    const std::string cwdFile = "file_dialog_here_" + std::to_string(::getpid());
    for (const fs::path& file :
         {dir / "net.qlx", dir / "net.txt", dir / "a.b" / "c.qlx", fs::path(cwdFile + ".qlx")})
        std::ofstream(file) << "x";
    const std::string cwd = fs::current_path().string();
    const std::string d = dir.string();
    struct Case {
        std::string chosen;  // empty: the person cancels
        bool ok;
        std::string want;     // the path the dialog gives
        std::string missing;  // the path the driver is told is missing
    } cases[] = {
        {cwdFile, true, cwd + "/" + cwdFile + ".qlx", ""},
        {d + "/net", true, d + "/net.qlx", ""},
        {d + "/sub/../net.txt", true, d + "/net.txt", ""},
        {d + "/a.b/c", true, d + "/a.b/c.qlx", ""},
        {d + "/gone", false, "", d + "/gone.qlx"},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        struct Chooser : standin::UiDriver {
            std::string path;
            std::u16string filter, ext, missing;
            bool ChooseFile(const std::u16string& f, const std::u16string& e,
                            std::u16string* out) override {
                filter = f;
                ext = e;
                if (path.empty()) return false;
                *out = standin::FromUtf8(path);
                return true;
            }
            void FileNotFound(const std::u16string& full) override { missing = full; }
        } chooser;
        chooser.path = c.chosen;
        standin::SetUiDriver(&chooser);
        TvFileDialog dlg(true, u"qlx", nullptr, 0, u"Exchange (*.qlx)|*.qlx||");
        EXPECT_EQ(dlg.DoModal(), c.ok ? kIdOk : kIdCancel);
        EXPECT_EQ(standin::ToUtf8(dlg.GetPathName()), c.want);
        EXPECT_EQ(standin::ToUtf8(chooser.missing), c.missing);
        EXPECT_EQ(chooser.filter, u"Exchange (*.qlx)|*.qlx||");
        EXPECT_EQ(chooser.ext, u"qlx");
    }
    fs::remove_all(dir);
    fs::remove(cwdFile + ".qlx");
}

}  // namespace
