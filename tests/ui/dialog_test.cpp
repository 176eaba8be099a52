// The import dialog driven by dialog scripts: its state when it opens, after
// a file is chosen or rejected, the preselection from the analysis, every
// validation message, and the import it starts.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/halvorn_instance.h"
#include "shell/module_instance.h"
#include "standin/dialog/dialog_drivers.h"
#include "tests/network/import_host.h"
#include "tests/network/plan_run.h"
#include "ui/dlg_qlimport.h"

namespace {

using namespace importtest;
using Lines = std::vector<std::u16string>;

// What a control showed when the dialog ended.
struct ControlState {
    std::u16string text;
    bool enabled = false;
    int checked = 0;
    Lines items;
    // -1 stands for no selection, so tests check for it before using the value as an index into
    // items.
    int selection = -1;
    // Compares every field, which lets a test compare two whole dialog states in one expectation.
    bool operator==(const ControlState&) const = default;
};

struct DialogState {
    std::u16string title;
    // Holds only controls that the dialog really has. Tests read it with at(), which throws for an
    // absent id instead of making an empty entry that might pass.
    std::map<int, ControlState> controls;
    bool operator==(const DialogState&) const = default;
};

// A control is recorded only if its id stands here, so a test that looks at a further control
// needs its id added first.
constexpr int kControlIds[] = {1,   2,   100, 101, 102, 103, 104, 105, 107, 108, 109, 110,
                               111, 112, 114, 115, 116, 117, 118, 119, 120, 121, 122};

// The script driver, with a step run before the first action and the
// dialog's state taken when it has ended.
class ScriptedUser : public standin::dialog::ScriptDriver {
public:
    ScriptedUser(std::vector<std::string> lines, std::function<void()> beforeActions)
        : ScriptDriver("test script", std::move(lines)), before_(std::move(beforeActions)) {}

    // The extra step runs once the dialog has been handed over but before the first script line,
    // so it can change the drawing behind an open dialog. The controls are read after the script
    // has ended, while the dialog object still exists.
    void RunModal(CTvUiDialog& dialog) override {
        if (before_) before_();
        ScriptDriver::RunModal(dialog);
        state.title = dialog.GetWindowText();
        for (int id : kControlIds) {
            TvUiControl* c = dialog.GetDlgItem(id);
            if (!c) continue;
            ControlState& s = state.controls[id];
            s.text = c->GetWindowText();
            s.enabled = c->IsWindowEnabled();
            s.checked = c->GetCheck();
            // Items are appended, so one user serves one run; a second run on the same object
            // would list them twice.
            for (int i = 0; i < c->GetCount(); ++i) s.items.push_back(c->GetItemText(i));
            s.selection = c->GetCurSel();
        }
    }

    DialogState state;

private:
    std::function<void()> before_;
};

// Copies of all that a run leaves behind, usable after the dialog and its driver are gone.
struct Outcome {
    std::intptr_t result = -1;
    DialogState state;
    std::string failure;  // of the script
    Lines messages;       // message boxes shown
};

class ImportDialogTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running. Tests with several cases call
    // ResetHost again for each case but do not attach the module again.
    void SetUp() override {
        ResetHost();
        ModuleProcessAttach(HalvornModuleInstance());
        ASSERT_TRUE(scratch.ok());
    }
    // The driver and the faults are global. Clearing them here also covers a test that ended early
    // through a failed assertion or an exception from at().
    void TearDown() override {
        standin::SetUiDriver(nullptr);
        standin::ClearFaults();
    }

    static std::string Browse(const std::string& file) {
        return "browse \"" + DataFile(file) + "\"";
    }

    // Runs one dialog from construction to destruction under a script. The driver is a local
    // object registered by address, so it must be unregistered before this returns. The message
    // record is cleared first, so that messages holds only the boxes of this run.
    Outcome Run(std::vector<std::string> script, std::function<void()> before = {}) {
        ScriptedUser user(std::move(script), std::move(before));
        standin::SetUiDriver(&user);
        standin::ClearMessageBoxRecord();
        Outcome out;
        {
            // The inner block destroys the dialog while its driver is still registered.
            DlgQlImport dialog;
            out.result = dialog.DoModal();
        }
        standin::SetUiDriver(nullptr);
        out.state = user.state;
        out.failure = user.failure();
        for (const auto& box : standin::MessageBoxesShown()) {
            out.messages.push_back(box.text);
            // Checked for every run, but without stopping it, so the test's own expectations are
            // still evaluated.
            EXPECT_EQ(box.flags, kMbOk) << "a message box with an icon or other buttons";
        }
        return out;
    }

    // Imports harbour.qlx into a network as a confirmed dialog would.
    static void ImportHarbourInto(const std::u16string& network) {
        // Works without the dialog, so a test can prepare a drawing that already holds the file's
        // pipes. An existing network of that name is reused, otherwise one is created; the prefix
        // is SW either way.
        const ExchangeModel model = ReadModel("harbour.qlx");
        Import(model, Doc().findNetwork(network) ? IntoNetwork(network, u"SW")
                                                 : NewNetwork(network, u"SW"));
    }

    static sc::PartSize* Pipe300() {
        // Looked up on each call rather than kept, because ResetHost may come between two uses.
        return Doc().findSize(u"Standard", u"Concrete Pipe", u"Pipe 300");
    }

    ScratchDirectory scratch;
};

TEST_F(ImportDialogTest, OpensForANewNetworkWithCatalogCaptionsListsAndDefaultStyles) {
    // Added after the host's own "Standard" but expected before it and selected, so a list in
    // order of creation would fail.
    Doc().addPartsList(u"Alpha list");
    const Outcome out = Run({"press cancel"});

    EXPECT_EQ(out.failure, "");
    EXPECT_EQ(out.result, kIdCancel);
    const auto& c = out.state.controls;
    EXPECT_EQ(out.state.title, u"Import test");
    const std::pair<int, const char16_t*> captions[] = {
        {1, u"OK"},
        {2, u"Cancel"},
        {102, u"..."},
        {100, u"File"},
        {120, u"Parts list"},
        {121, u"Prefix"},
        {103, u"Network"},
        {114, u"New"},
        {115, u"Existing"},
        {118, u"Rename"},
        {119, u"Styles"},
        {107, u"Pipe style"},
        {108, u"Structure style"},
        {110, u"Updates"},
    };
    for (const auto& [id, text] : captions) EXPECT_EQ(c.at(id).text, text) << id;

    EXPECT_EQ(c.at(114).checked, 1);
    EXPECT_EQ(c.at(115).checked, 0);
    EXPECT_FALSE(c.at(115).enabled);  // no network in the drawing
    EXPECT_TRUE(c.at(116).enabled);
    EXPECT_FALSE(c.at(104).enabled);
    EXPECT_FALSE(c.at(117).enabled);
    EXPECT_FALSE(c.at(118).enabled);

    EXPECT_EQ(c.at(105).items, (Lines{u"Alpha list", u"Standard"}));
    EXPECT_EQ(c.at(105).selection, 0);
    // Both style lists show the same names. The expected selection is the second entry, so simply
    // selecting the first one would not pass.
    for (int styles : {111, 112}) {
        EXPECT_EQ(c.at(styles).items, (Lines{u"Foul", u"Storm"})) << styles;
        EXPECT_EQ(c.at(styles).selection, 1) << styles;  // the default, "Storm"
    }
    EXPECT_TRUE(c.at(109).items.empty());
    EXPECT_EQ(c.at(101).text, u"");
}

// A name list that the session could read only in part (result -1) leaves its
// drop-down list empty; the network names read still count as existing.
TEST_F(ImportDialogTest, PartlyReadNameListLeavesItsListEmpty) {
    struct Case {
        const char* operation;
        const char16_t* name;
        // Ids of the lists that must be empty. "Foul" appears in both style lists, so one fault
        // empties two of them.
        std::vector<int> emptyLists;
    };
    const Case cases[] = {
        {"NetworkName", u"Beta", {104}},
        {"ItemName", u"Foul", {111, 112}},
        {"ItemName", u"Standard", {105}},
    };
    for (const Case& c : cases) {
        ResetHost();
        Doc().addNetwork(u"Alpha");
        Doc().addNetwork(u"Beta");
        // For networks the fault hits the second name, after "Alpha" has been read. The list must
        // then be empty rather than show "Alpha" alone, while radio button 115 is still enabled
        // because a network is known.
        standin::SetFaultForName(c.operation, c.name);

        const Outcome out = Run({"press cancel"});

        const std::string desc = std::string(c.operation) + " of " + standin::ToUtf8(c.name);
        EXPECT_EQ(out.failure, "") << desc;
        const auto& s = out.state.controls;
        // All four lists are checked in each case, so a fault that empties a list it should not
        // touch fails too.
        for (int id : {104, 105, 111, 112}) {
            const bool empty =
                std::find(c.emptyLists.begin(), c.emptyLists.end(), id) != c.emptyLists.end();
            EXPECT_EQ(s.at(id).items.empty(), empty) << desc << ", list " << id;
            if (empty) {
                EXPECT_EQ(s.at(id).selection, -1) << desc << ", list " << id;
            }
        }
        EXPECT_TRUE(s.at(115).enabled) << desc;
        // Lifted before the next round, whose setup works with the same names.
        standin::ClearFaults();
    }
}

TEST_F(ImportDialogTest, NetworkChoiceControlsFollowTheRadioButtonsAndTheRenameBox) {
    struct Expected {
        int create, existing, rename;                   // checked
        bool newName, networks, renameBox, renameName;  // enabled: 116, 104, 118, 117
        const char16_t* renameText;                     // edit 117
    };
    struct Case {
        const char* desc;
        std::vector<std::string> actions;
        Expected want;
    };
    // Edit 117 does not simply mirror box 118. With "existing" chosen it is enabled while 118 is
    // still unchecked, and it is disabled only after 118 has been checked and unchecked again.
    // Returning to a new network unchecks 118 and empties 117, so the typed "Gamma" is dropped.
    const Case cases[] = {
        {"existing, nothing selected yet", {"check 115"}, {0, 1, 0, false, true, true, true, u""}},
        {"existing network chosen",
         {"check 115", "select 104 Beta"},
         {0, 1, 0, false, true, true, true, u"Beta"}},
        {"rename checked",
         {"check 115", "select 104 Beta", "check 118"},
         {0, 1, 1, false, true, true, true, u"Beta"}},
        {"rename unchecked again",
         {"check 115", "select 104 Beta", "check 118", "uncheck 118"},
         {0, 1, 0, false, true, true, false, u"Beta"}},
        {"back to a new network",
         {"check 115", "select 104 Beta", "check 118", "type 117 Gamma", "check 114"},
         {1, 0, 0, true, false, false, false, u""}},
    };
    for (const Case& c : cases) {
        ResetHost();
        Doc().addNetwork(u"Alpha");
        Doc().addNetwork(u"Beta");
        std::vector<std::string> script = c.actions;
        // Ends the dialog without an import, so the recorded state is what the actions alone
        // produced.
        script.push_back("press cancel");

        const Outcome out = Run(script);

        EXPECT_EQ(out.failure, "") << c.desc;
        const auto& s = out.state.controls;
        EXPECT_EQ(s.at(114).checked, c.want.create) << c.desc;
        EXPECT_EQ(s.at(115).checked, c.want.existing) << c.desc;
        EXPECT_EQ(s.at(118).checked, c.want.rename) << c.desc;
        EXPECT_EQ(s.at(116).enabled, c.want.newName) << c.desc;
        EXPECT_EQ(s.at(104).enabled, c.want.networks) << c.desc;
        EXPECT_EQ(s.at(118).enabled, c.want.renameBox) << c.desc;
        EXPECT_EQ(s.at(117).enabled, c.want.renameName) << c.desc;
        EXPECT_EQ(s.at(117).text, c.want.renameText) << c.desc;
    }
}

TEST_F(ImportDialogTest, OkBeforeAFileIsChosenAsksForOneAndStaysOpen) {
    // The second line can only take effect if the refused OK left the dialog open, and the result
    // then comes from Cancel.
    const Outcome out = Run({"press ok", "press cancel"});

    EXPECT_EQ(out.failure, "");
    EXPECT_EQ(out.result, kIdCancel);
    EXPECT_EQ(out.messages, (Lines{u"Choose an exchange file first."}));
    EXPECT_TRUE(Doc().networks().empty());
}

TEST_F(ImportDialogTest, RejectedOrCancelledChoiceKeepsTheEarlierFileAndOverview) {
    // The run with only the accepted file is the yardstick: the failed and the cancelled choice
    // must leave every recorded control exactly as it is here.
    const Outcome accepted = Run({Browse("harbour.qlx"), "press cancel"});
    const Outcome rejected =
        Run({Browse("harbour.qlx"), Browse("no_pipes.qlx"), "browse cancel", "press cancel"});

    EXPECT_EQ(rejected.failure, "");
    EXPECT_EQ(rejected.messages, (Lines{u"no pipes in " + WideDataFile("no_pipes.qlx")}));
    EXPECT_EQ(rejected.state, accepted.state);
    EXPECT_EQ(accepted.state.controls.at(101).text, WideDataFile("harbour.qlx"));
    // The order counts: pipes come first, then structures, which are not sorted by name.
    EXPECT_EQ(accepted.state.controls.at(109).items,
              (Lines{u"new pipe 1.000", u"new pipe 1.100", u"new pipe 2.000", u"new structure MH2",
                     u"new structure MH3", u"new structure MH1"}));
}

TEST_F(ImportDialogTest, AcceptedSecondFileReplacesTheOverview) {
    const Outcome alone = Run({Browse("culverts.txt"), "press cancel"});
    const Outcome second = Run({Browse("harbour.qlx"), Browse("culverts.txt"), "press cancel"});

    EXPECT_EQ(second.failure, "");
    // Without this, two empty overviews would compare equal and the test would prove nothing.
    ASSERT_FALSE(alone.state.controls.at(109).items.empty());
    EXPECT_EQ(second.state.controls.at(109).items, alone.state.controls.at(109).items);
    EXPECT_EQ(second.state.controls.at(101).text, WideDataFile("culverts.txt"));
}

TEST_F(ImportDialogTest, NetworkWithTheMostMatchedPipesIsPreselected) {
    struct Case {
        const char* desc;
        std::function<void()> drawing;
        const char16_t* network;
        const char16_t* pipeStyle;
    };
    // In the first case only Beta holds pipes of the file, so being first in the drawing does not
    // help Zulu. In the second each network has one match, and Zulu wins because it was added
    // first, although Alpha comes first by name.
    const Case cases[] = {
        {"matches in the second of two networks",
         [] {
             Doc().addNetwork(u"Zulu");
             ImportHarbourInto(u"Beta");
         },
         u"Beta", u"Foul"},
        {"one match in each: the first in the drawing's order",
         [] {
             Doc().addNetwork(u"Zulu")->addPipe(Pipe300(), {40, 80, 9}, {100, 50, 9}, u"a");
             Doc().addNetwork(u"Alpha")->addPipe(Pipe300(), {100, 50, 9}, {0, 0, 9}, u"b");
         },
         u"Zulu", u"Storm"},
    };
    for (const Case& c : cases) {
        ResetHost();
        c.drawing();
        const Outcome out = Run({Browse("harbour.qlx"), "press cancel"});

        EXPECT_EQ(out.failure, "") << c.desc;
        const auto& s = out.state.controls;
        EXPECT_EQ(s.at(115).checked, 1) << c.desc;
        EXPECT_EQ(s.at(114).checked, 0) << c.desc;
        EXPECT_TRUE(s.at(104).enabled) << c.desc;
        EXPECT_FALSE(s.at(116).enabled) << c.desc;
        // Stops the test before a selection of -1 could be used as an index below.
        ASSERT_GE(s.at(104).selection, 0) << c.desc;
        EXPECT_EQ(s.at(104).items[s.at(104).selection], c.network) << c.desc;
        EXPECT_EQ(s.at(117).text, c.network) << c.desc;
        ASSERT_GE(s.at(111).selection, 0) << c.desc;
        EXPECT_EQ(s.at(111).items[s.at(111).selection], c.pipeStyle) << c.desc;
        EXPECT_EQ(s.at(122).text, u"SW") << c.desc;
    }
}

TEST_F(ImportDialogTest, FileMatchingNothingProposesANewNetworkNamedAfterTheFile) {
    // This pipe lies far from those of the file, so the drawing has a network but no match.
    Doc().addNetwork(u"Other")->addPipe(Pipe300(), {500, 500, 9}, {510, 500, 9}, u"x");
    // "Existing" is chosen before the file, so the return to a new network must come from the
    // analysis and not from the opening state.
    const Outcome out = Run({"check 115", Browse("harbour.qlx"), "press cancel"});

    EXPECT_EQ(out.failure, "");
    const auto& s = out.state.controls;
    EXPECT_EQ(s.at(114).checked, 1);
    EXPECT_EQ(s.at(115).checked, 0);
    EXPECT_TRUE(s.at(116).enabled);
    EXPECT_FALSE(s.at(104).enabled);
    EXPECT_EQ(s.at(116).text, u"Harbour");  // trimmed
    EXPECT_EQ(s.at(122).text, u"SW");
}

TEST_F(ImportDialogTest, FileWithoutNetworkNameOrPrefixKeepsWhatWasTyped) {
    // Both fields are filled before the file is chosen; the file brings neither value, and that
    // alone must not clear them or raise a message.
    const Outcome out =
        Run({"type 116 Mine", "type 122 P", Browse("culverts.txt"), "press cancel"});

    EXPECT_EQ(out.failure, "");
    EXPECT_TRUE(out.messages.empty());
    const auto& s = out.state.controls;
    EXPECT_FALSE(s.at(109).items.empty());  // the file was taken
    EXPECT_EQ(s.at(116).text, u"Mine");
    EXPECT_EQ(s.at(122).text, u"P");
}

TEST_F(ImportDialogTest, EachInvalidEntryIsReportedAndTheDialogStaysOpen) {
    struct Case {
        const char* desc;
        std::function<void()> drawing;
        std::vector<std::string> actions;  // after the file has been chosen
        // Runs before the first action, when the network list has already been filled. That is how
        // "Alpha" can still be selected after the drawing's network has become "Gamma", and only
        // OK notices that it is gone.
        std::function<void()> afterOpening;
        const char16_t* message;
    };
    const Case cases[] = {
        {"new network without a name", [] {}, {"type 116 \"\""}, {}, u"name missing"},
        {"new network named like an existing one",
         [] { Doc().addNetwork(u"Alpha"); },
         {"type 116 Alpha"},
         {},
         u"name taken"},
        {"existing network, none selected",
         [] { Doc().addNetwork(u"Alpha"); },
         {"check 115"},
         {},
         u"name missing"},
        {"existing network gone from the drawing",
         [] { Doc().addNetwork(u"Alpha"); },
         {"check 115", "select 104 Alpha"},
         [] { Doc().findNetwork(u"Alpha")->setName(u"Gamma"); },
         u"network not found"},
        {"rename without a name",
         [] { Doc().addNetwork(u"Alpha"); },
         {"check 115", "select 104 Alpha", "check 118", "type 117 \"\""},
         {},
         u"name missing"},
        {"rename to another network's name",
         [] {
             Doc().addNetwork(u"Alpha");
             Doc().addNetwork(u"Beta");
         },
         {"check 115", "select 104 Alpha", "check 118", "type 117 Beta"},
         {},
         u"name taken"},
        {"no parts list in the drawing",
         [] {
             // Clearing removes the styles along with the parts lists. They are put back so that
             // the parts list is the only thing missing.
             sc::ActiveDocument().clear();
             AddStyles();
         },
         {},
         {},
         u"no parts list"},
    };
    for (const Case& c : cases) {
        ResetHost();
        c.drawing();
        // The file comes first because OK without one stops at an earlier message. It also fills
        // in the name "Harbour", which the first case has to clear again.
        std::vector<std::string> script{Browse("harbour.qlx")};
        script.insert(script.end(), c.actions.begin(), c.actions.end());
        script.push_back("press ok");
        script.push_back("press cancel");

        const Outcome out = Run(script, c.afterOpening);

        EXPECT_EQ(out.failure, "") << c.desc;
        // Exactly one message is expected, so a check that goes on after the first problem and
        // reports a second one fails.
        EXPECT_EQ(out.messages, (Lines{c.message})) << c.desc;
        EXPECT_EQ(out.result, kIdCancel) << c.desc;  // still open until cancelled
    }
}

// Every check of the confirmation runs before the drawing is changed: a
// refused OK, however often pressed, creates and renames nothing.
TEST_F(ImportDialogTest, RefusedConfirmationLeavesTheDrawingAsItWas) {
    struct Case {
        const char* desc;
        std::function<void()> drawing;
        std::vector<std::string> actions;  // after the file has been chosen
        Lines networks;                    // afterwards
    };
    const auto noPartsList = [] {
        sc::ActiveDocument().clear();
        AddStyles();
    };
    const Case cases[] = {
        {"new network", noPartsList, {}, {}},
        {"renamed existing network",
         [&] {
             // Must come before the network is added, since clearing the document would remove it
             // again.
             noPartsList();
             Doc().addNetwork(u"Alpha");
         },
         {"check 115", "select 104 Alpha", "check 118", "type 117 Gamma"},
         {u"Alpha"}},
    };
    for (const Case& c : cases) {
        ResetHost();
        c.drawing();
        std::vector<std::string> script{Browse("harbour.qlx")};
        script.insert(script.end(), c.actions.begin(), c.actions.end());
        // Repeated presses expose side effects: had the first one created "Harbour" or renamed
        // "Alpha", the later ones would start from a changed drawing.
        for (int i = 0; i < 3; ++i) script.push_back("press ok");
        script.push_back("press cancel");

        const Outcome out = Run(script);

        EXPECT_EQ(out.failure, "") << c.desc;
        EXPECT_EQ(out.messages, (Lines{u"no parts list", u"no parts list", u"no parts list"}))
            << c.desc;
        Lines names;
        for (const sc::Network* n : Doc().networks()) names.push_back(n->name());
        EXPECT_EQ(names, c.networks) << c.desc;
        // The log is a trace of an import that started. The directory is shared by the cases of
        // this test, so a log from the first case would fail the second as well.
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / "qlimport.log")) << c.desc;
    }
}

TEST_F(ImportDialogTest, ConfirmedDialogImportsWithTheChosenNetworkAndPrefix) {
    struct Case {
        const char* desc;
        std::function<void()> drawing;
        std::vector<std::string> actions;
        const char16_t* network;
        Lines pipes;
    };
    // The two "Beta" cases need no selection step: their drawing already holds the file's pipes,
    // so choosing the file preselects "Beta" and puts its name in edit 117. "alpha" next to
    // "Alpha" gives a second network, so names are compared with regard to case.
    const Case cases[] = {
        {"prefix P gets one space",
         [] {},
         {"type 122 P"},
         u"Harbour",
         {u"P 1.000", u"P 1.100", u"P 2.000"}},
        {"empty prefix stays empty",
         [] {},
         {"type 122 \"\""},
         u"Harbour",
         {u"1.000", u"1.100", u"2.000"}},
        {"name differing only in case is accepted",
         [] { Doc().addNetwork(u"Alpha"); },
         {"type 116 alpha", "type 122 \"\""},
         u"alpha",
         {u"1.000", u"1.100", u"2.000"}},
        // Pipes found between their structures keep the drawing's names,
        // which end with their numbers.
        {"renaming to its own name renames nothing",
         [] { ImportHarbourInto(u"Beta"); },
         {"check 118"},
         u"Beta",
         {u"SW 1.000", u"SW 1.100", u"SW 2.000"}},
        {"renamed existing network",
         [] { ImportHarbourInto(u"Beta"); },
         {"check 118", "type 117 Gamma"},
         u"Gamma",
         {u"SW 1.000", u"SW 1.100", u"SW 2.000"}},
    };
    for (const Case& c : cases) {
        ResetHost();
        c.drawing();
        std::vector<std::string> script{Browse("harbour.qlx")};
        script.insert(script.end(), c.actions.begin(), c.actions.end());
        script.push_back("press ok");
        // Counted after the case has built its drawing, so that only networks added by the dialog
        // make a difference.
        const std::size_t networksBefore = Doc().networks().size();

        const Outcome out = Run(script);

        EXPECT_EQ(out.failure, "") << c.desc;
        EXPECT_TRUE(out.messages.empty()) << c.desc;
        EXPECT_EQ(out.result, kIdOk) << c.desc;
        sc::Network* net = Doc().findNetwork(c.network);
        ASSERT_NE(net, nullptr) << c.desc;
        Lines names;
        for (const sc::Pipe* p : net->pipes()) names.push_back(p->name());
        // The expected names are listed in ascending order, so the order in which pipes were
        // created does not matter.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.pipes) << c.desc;
        // Also holds for the networks imported into twice: the second import finds the three
        // structures and adds no copies.
        EXPECT_EQ(net->structures().size(), 3u) << c.desc;
        // The conversion to a string makes this compare text; two plain character pointers would
        // compare addresses. A new case that reuses a network under another name has to be added
        // here, or one network too many is expected.
        const bool existing =
            c.network == std::u16string(u"Beta") || c.network == std::u16string(u"Gamma");
        EXPECT_EQ(Doc().networks().size(), networksBefore + (existing ? 0 : 1)) << c.desc;
    }
}

}  // namespace
