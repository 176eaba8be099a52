// The dialog's choices without a dialog: each unusable choice gives its
// message number, in the order they are checked, the session is asked to
// select a network only for a chosen existing one, and the plan takes the
// target and prefix from accepted choices while only the run creates or
// renames the target.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "network/import_choices.h"
#include "network/import_plan.h"
#include "network/import_run.h"
#include "network/network_importer.h"
#include "tests/network/import_host.h"
#include "tests/network/plan_run.h"

namespace {

using Names = std::vector<std::u16string>;

// Sets only the mode and the name, so the other fields keep their defaults until a test fills
// them.
ImportChoices NewNetwork(const char16_t* name) {
    ImportChoices c;
    c.target = TargetNetwork::New;
    c.newNetworkName = name;
    return c;
}

// The new name is stored even when rename is false, which lets a case show that it is then
// ignored.
ImportChoices Existing(const char16_t* name, bool rename = false, const char16_t* newName = u"") {
    ImportChoices c;
    c.target = TargetNetwork::Existing;
    c.existingNetworkName = name;
    c.rename = rename;
    c.renamedNetworkName = newName;
    return c;
}

// For a new network an empty name gives 1250 and a taken one 1251. For an existing one the order
// is: nothing chosen 1250, not selectable 1253, then the new name, again 1250 when empty and 1251
// when taken.
TEST(ImportChoicesTest, EachUnusableChoiceGivesItsMessageInCheckOrder) {
    struct Case {
        const char* desc;
        ImportChoices choices;
        bool selectable;             // what the session answers
        std::optional<int> message;  // none: the choices can be used
        Names selected;              // networks the session was asked to select
    };
    // The drawing has Alpha and Beta; a rename name in the other fields must
    // not matter while its mode is not chosen.
    ImportChoices newWithRenameFields = NewNetwork(u"Gamma");
    newWithRenameFields.rename = true;
    // Alpha is a name in the drawing, so a check that looked at the rename fields in this mode
    // would answer 1251 instead of accepting.
    newWithRenameFields.renamedNetworkName = u"Alpha";
    // Existing with an empty name expects no selection at all, so that check has to come before
    // the session is asked. A rename to the network's own name is accepted although the name is in
    // the drawing.
    const Case cases[] = {
        {"new, named", NewNetwork(u"Gamma"), true, std::nullopt, {}},
        {"new, without a name", NewNetwork(u""), true, 1250, {}},
        {"new, only spaces is a name", NewNetwork(u"  "), true, std::nullopt, {}},
        {"new, another network's name", NewNetwork(u"Beta"), true, 1251, {}},
        {"new, differing only in case", NewNetwork(u"alpha"), true, std::nullopt, {}},
        {"new, rename fields ignored", newWithRenameFields, true, std::nullopt, {}},
        {"existing, none chosen", Existing(u""), true, 1250, {}},
        {"existing, chosen", Existing(u"Alpha"), true, std::nullopt, {u"Alpha"}},
        {"existing, not selectable", Existing(u"Alpha"), false, 1253, {u"Alpha"}},
        {"existing, not selectable comes before the rename name",
         Existing(u"Alpha", true, u""),
         false,
         1253,
         {u"Alpha"}},
        {"rename without a name", Existing(u"Alpha", true, u""), true, 1250, {u"Alpha"}},
        {"rename to another network's name",
         Existing(u"Alpha", true, u"Beta"),
         true,
         1251,
         {u"Alpha"}},
        {"rename to its own name",
         Existing(u"Alpha", true, u"Alpha"),
         true,
         std::nullopt,
         {u"Alpha"}},
        {"rename to a free name",
         Existing(u"Alpha", true, u"Gamma"),
         true,
         std::nullopt,
         {u"Alpha"}},
        {"rename name ignored without rename",
         Existing(u"Alpha", false, u"Beta"),
         true,
         std::nullopt,
         {u"Alpha"}},
    };
    // Names are compared exactly: "alpha" is free beside Alpha, while "Beta" is taken.
    const Names drawing{u"Alpha", u"Beta"};
    for (const Case& c : cases) {
        Names asked;
        // Stands in for the session: it notes each name it is asked for and gives the case's
        // answer. Comparing the whole list afterwards also catches a second request or one made
        // for a new network.
        const SelectNetwork select = [&](const std::u16string& name) {
            asked.push_back(name);
            return c.selectable;
        };
        EXPECT_EQ(ValidateImportChoices(c.choices, drawing, select), c.message) << c.desc;
        EXPECT_EQ(asked, c.selected) << c.desc;
    }
}

// A rename counts only when an existing network is chosen, rename is set and the new name differs
// from the present one. In the last case the target is Alpha and nothing is to be renamed.
TEST(ImportChoicesTest, TargetNameAndRenameFollowTheChosenMode) {
    struct Case {
        const char* desc;
        ImportChoices choices;
        const char16_t* target;
        bool renames;
    };
    // The three name fields hold three different names, so a target taken from the wrong field
    // shows in the comparison.
    ImportChoices newWithRenameFields = NewNetwork(u"Gamma");
    newWithRenameFields.existingNetworkName = u"Alpha";
    newWithRenameFields.rename = true;
    newWithRenameFields.renamedNetworkName = u"Delta";
    const Case cases[] = {
        {"new network", NewNetwork(u"Gamma"), u"Gamma", false},
        {"new network, rename fields set", newWithRenameFields, u"Gamma", false},
        {"existing network", Existing(u"Alpha", false, u"Delta"), u"Alpha", false},
        {"renamed", Existing(u"Alpha", true, u"Delta"), u"Delta", true},
        {"renamed to its own name", Existing(u"Alpha", true, u"Alpha"), u"Alpha", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TargetNetworkName(c.choices), c.target) << c.desc;
        EXPECT_EQ(RenamesNetwork(c.choices), c.renames) << c.desc;
    }
}

// Each case goes through both steps on a fresh drawing: the plan is made and the drawing checked
// for being unchanged, then the plan is run and the drawing compared with the names expected after
// it.
TEST(ImportChoicesTest, ThePlanTakesTheTargetAndPrefixAndOnlyTheRunChangesTheDrawing) {
    struct Case {
        const char* desc;
        ImportChoices choices;
        std::optional<int> refused;  // by the plan
        const char16_t* target;      // of the plan
        const char16_t* prefix;      // of the plan
        Names drawing;               // network names after the run
    };
    // Takes the choices by value and returns the completed copy, so a case can be written as one
    // expression. The styles are the same throughout; only the parts list and the prefix vary.
    auto with = [](ImportChoices c, const char16_t* partsList, const char16_t* prefix) {
        c.pipeStyle = u"Foul";
        c.structureStyle = u"Foul";
        c.partsList = partsList;
        c.pipePrefix = prefix;
        return c;
    };
    // A refused plan still carries its target and prefix: with the parts list missing and a rename
    // to Delta, the refusal is 1254, the target Delta and the prefix "P ", yet the drawing keeps
    // Alpha.
    const Case cases[] = {
        {"new network, prefix gets a space",
         with(NewNetwork(u"Gamma"), u"Standard", u"P"),
         std::nullopt,
         u"Gamma",
         u"P ",
         {u"Alpha", u"Gamma"}},
        {"empty prefix stays empty",
         with(NewNetwork(u"Gamma"), u"Standard", u""),
         std::nullopt,
         u"Gamma",
         u"",
         {u"Alpha", u"Gamma"}},
        {"a prefix of two words",
         with(NewNetwork(u"Gamma"), u"Standard", u"N F"),
         std::nullopt,
         u"Gamma",
         u"N F ",
         {u"Alpha", u"Gamma"}},
        {"existing network renamed",
         with(Existing(u"Alpha", true, u"Delta"), u"Standard", u"P"),
         std::nullopt,
         u"Delta",
         u"P ",
         {u"Delta"}},
        {"existing network kept",
         with(Existing(u"Alpha", false, u"Delta"), u"Standard", u"P"),
         std::nullopt,
         u"Alpha",
         u"P ",
         {u"Alpha"}},
        // The parts list is checked with the choices: a refused plan
        // creates and renames nothing.
        {"parts list missing, new network",
         with(NewNetwork(u"Gamma"), u"Missing", u"P"),
         1254,
         u"Gamma",
         u"P ",
         {u"Alpha"}},
        {"parts list missing, rename",
         with(Existing(u"Alpha", true, u"Delta"), u"Missing", u"P"),
         1254,
         u"Delta",
         u"P ",
         {u"Alpha"}},
        {"name of the new network taken",
         with(NewNetwork(u"Alpha"), u"Standard", u"P"),
         1251,
         u"Alpha",
         u"P ",
         {u"Alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // The document is shared by the cases, so it is reset first; otherwise networks left by
        // the previous case would change the name checks and the counts below.
        importtest::ResetHost();
        importtest::ScratchDirectory scratch;
        // Alpha is the only network at the start. A new Gamma therefore gives two names at the
        // end, and a rename to Delta leaves one.
        importtest::Doc().addNetwork(u"Alpha");
        NetworkImporter importer;
        const ExchangeModel model = importtest::ReadModel("harbour.qlx");

        const ImportPlan plan = importtest::PlanFor(importer, model, c.choices);

        EXPECT_EQ(plan.refusal, c.refused);
        EXPECT_EQ(plan.target, c.target);
        EXPECT_EQ(plan.prefix, c.prefix);
        EXPECT_EQ(importtest::Doc().networks().size(), 1u);  // the plan changes nothing
        // The count alone would not show a rename made too early, so the name is checked as well.
        EXPECT_EQ(importtest::Doc().networks()[0]->name(), u"Alpha");

        // Run for refused plans too: the run itself has to honour the refusal, leave the drawing
        // alone and return a record without network or items.
        const ImportRecord record = RunImport(importer, model, plan);

        Names drawing;
        for (const auto* network : importtest::Doc().networks()) drawing.push_back(network->name());
        // The comparison includes the order, so a new network has to come after Alpha.
        EXPECT_EQ(drawing, c.drawing);
        // After a rename the record holds the new name, Delta, not the one the network had when it
        // was chosen.
        EXPECT_EQ(record.network, c.refused ? u"" : c.target);
        // Works in both directions: a refused plan must record no items, and an accepted one must
        // record at least one, so an import that silently places nothing fails here.
        EXPECT_EQ(record.items.empty(), c.refused.has_value());
    }
}

}  // namespace
