// The plan of an import: for a drawing, a file and the choices, what OK will
// do with every item (its match, network, name and action), the target's
// items the file lacks, the sizes that come out smaller, and when the plan
// refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/import_plan.h"
#include "network/network_importer.h"
#include "shell/message_ids.h"
#include "tests/network/import_host.h"
#include "tests/network/plan_run.h"

namespace {

using namespace importtest;
using Lines = std::vector<std::u16string>;

// A pipe or structure of the drawing; a structure stands at (x0, y0).
struct Drawn {
    // Chooses how Draw reads the coordinates: a pipe runs from (x0, y0) to (x1, y1), while a
    // structure uses only the first pair and leaves the second at zero.
    ItemKind kind;
    // Draw adds this network when the drawing has none of that name, so listing an item is enough
    // to bring its network into being.
    const char16_t* network;
    const char16_t* name;
    double x0, y0, x1 = 0, y1 = 0;
};

// What the plan is expected to do with one file item.
struct Expected {
    // Goes with matchedBy: in these tests an item without a match is created, and one with a match
    // is updated.
    PlannedAction action;
    MatchedBy matchedBy;
    const char16_t* network;  // of the item matched; empty when none
    const char16_t* name;     // the item will have
};

// ResetHost gives each test the parts list "Standard" and an otherwise empty drawing. Tests that
// loop over cases with different drawings call it again themselves, because SetUp runs once for
// the test and not once for each case.
class ImportPlanTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }
    void TearDown() override { standin::ClearFaults(); }

    // Puts the items into the drawing with one fixed size of each kind, the same 300 and 1200 mm
    // that OnePipeFile asks for by default. Pipes are drawn at heights 9 and 8.9 although the
    // file's inverts are 8 and 7.9, so the matches by position expected below rest on the plan
    // coordinates alone. The function returns void because the fatal assertions in it require
    // that.
    static void Draw(const std::vector<Drawn>& items) {
        sc::PartSize* pipe = Doc().findSize(u"Standard", u"Concrete Pipe", u"Pipe 300");
        sc::PartSize* manhole = Doc().findSize(u"Standard", u"Round Manhole", u"Manhole 1200");
        for (const Drawn& d : items) {
            sc::Network* net = Doc().findNetwork(d.network);
            // Networks are created in the order in which the items first name them.
            if (!net) net = Doc().addNetwork(d.network);
            if (d.kind == ItemKind::Pipe)
                ASSERT_NE(net->addPipe(pipe, {d.x0, d.y0, 9}, {d.x1, d.y1, 8.9}, d.name), nullptr);
            else ASSERT_NE(net->addStructure(manhole, {d.x0, d.y0, 10}, 0, d.name), nullptr);
        }
    }

    // The file: pipe 1.000 (300 mm) from A at (0, 0) to B at (10, 0).
    static ExchangeModel OnePipeFile(double pipeDiameter = 300, double structureDiameter = 1200) {
        // The numbers after a structure's name are its diameter, a second dimension that is zero
        // for a round one, x, y, cover level and invert level. A is therefore 10 - 8 = 2 m deep
        // and B 2.1 m.
        ExchangeModel model;
        // The structures go into the model before the pipe, since the pipe refers to them by plain
        // pointer. They have to stay in the model for as long as the pipe is used.
        QlStruct* a = model.structs.Add(
            std::make_unique<QlStruct>(QlStruct{u"A", structureDiameter, 0, 0, 0, 10, 8}));
        QlStruct* b = model.structs.Add(
            std::make_unique<QlStruct>(QlStruct{u"B", structureDiameter, 0, 10, 0, 10, 7.9}));
        auto p = std::make_unique<QlPipe>();
        p->name = u"1.000";
        p->diameter = pipeDiameter;
        p->usInvert = 8;
        p->dsInvert = 7.9;
        p->usStruct = a;
        p->dsStruct = b;
        model.pipes.Add(std::move(p));
        return model;
    }

    // A template because planned pipes and planned structures are separate types; it needs only
    // the five fields read below, which both have.
    template <class Planned>
    static void ExpectPlanned(const Planned& planned, const Expected& e, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(planned.action, e.action);
        EXPECT_EQ(planned.matchedBy, e.matchedBy);
        EXPECT_EQ(planned.network, e.network);
        EXPECT_EQ(planned.name, e.name);
        // A drawing item must be attached exactly when there is a match: an update without an item
        // would have nothing to change, and a new item must not point at an old one.
        EXPECT_EQ(static_cast<bool>(planned.item), e.matchedBy != MatchedBy::None);
    }

    // Compares kind, item and values together but accepts the finding at any place in the
    // overview, so a test about order has to look at the overview itself.
    static bool Has(const ImportPlan& plan, const Finding& finding) {
        return std::find(plan.overview.begin(), plan.overview.end(), finding) !=
               plan.overview.end();
    }
};

// Together the cases fix how a match is made: position counts in whichever network the item lies,
// a name only inside the target, and the prefixed name before the plain number. Position is not
// exact, as a structure at x = 0.004 still matches A at 0, and the direction of a pipe does not
// matter, as Q drawn from (10, 0) to (0, 0) still matches 1.000.
TEST_F(ImportPlanTest, EachItemIsMatchedNamedAndGivenItsAction) {
    using K = ItemKind;
    using M = MatchedBy;
    const auto create = PlannedAction::Create;
    const auto update = PlannedAction::Update;
    // clang-format off
    const struct {
        const char* desc;
        // Some cases add structure X at (90, 90), where the file has nothing. It matches no item
        // and only makes the network Target exist.
        std::vector<Drawn> drawing;
        ImportChoices choices;
        Expected pipe;       // 1.000
        Expected structure;  // A
    } cases[] = {
        {"a pipe of the same number in another network is not taken by name",
         {{K::Pipe, u"Other", u"1.000", 50, 50, 60, 50}, {K::Structure, u"Target", u"X", 90, 90}},
         IntoNetwork(u"Target"),
         {create, M::None, u"", u"1.000"}, {create, M::None, u"", u"A"}},
        {"a pipe of the same number in the target is taken by name",
         {{K::Pipe, u"Target", u"1.000", 50, 50, 60, 50}},
         IntoNetwork(u"Target"),
         {update, M::Name, u"Target", u"1.000"}, {create, M::None, u"", u"A"}},
        {"a pipe found by its ends named NF 1.000 keeps that name",
         {{K::Pipe, u"Target", u"NF 1.000", 0, 0, 10, 0}},
         IntoNetwork(u"Target", u"SW"),
         {update, M::Position, u"Target", u"NF 1.000"}, {create, M::None, u"", u"A"}},
        {"a pipe found by its ends under another name gets prefix and number",
         {{K::Pipe, u"Target", u"Q", 10, 0, 0, 0}},
         IntoNetwork(u"Target", u"SW"),
         {update, M::Position, u"Target", u"SW 1.000"}, {create, M::None, u"", u"A"}},
        {"a pipe found by its ends in another network is updated there",
         {{K::Pipe, u"Other", u"1.000", 0, 0, 10, 0}, {K::Structure, u"Target", u"X", 90, 90}},
         IntoNetwork(u"Target"),
         {update, M::Position, u"Other", u"1.000"}, {create, M::None, u"", u"A"}},
        {"a typed prefix changes the names of new pipes",
         {},
         NewNetwork(u"Fresh", u"SW"),
         {create, M::None, u"", u"SW 1.000"}, {create, M::None, u"", u"A"}},
        {"a typed prefix is looked for before the plain number",
         {{K::Pipe, u"Target", u"1.000", 50, 50, 60, 50}, {K::Pipe, u"Target", u"SW 1.000", 50, 60, 60, 60}},
         IntoNetwork(u"Target", u"SW"),
         {update, M::PrefixedName, u"Target", u"SW 1.000"}, {create, M::None, u"", u"A"}},
        {"a new network matches nothing by name",
         {{K::Pipe, u"Old", u"1.000", 50, 50, 60, 50}, {K::Structure, u"Old", u"A", 70, 70}},
         NewNetwork(u"Fresh"),
         {create, M::None, u"", u"1.000"}, {create, M::None, u"", u"A"}},
        {"a new network still matches by position",
         {{K::Structure, u"Old", u"X", 0.004, 0}},
         NewNetwork(u"Fresh"),
         {create, M::None, u"", u"1.000"}, {update, M::Position, u"Old", u"A"}},
        {"a structure of its name in the target, elsewhere",
         {{K::Structure, u"Target", u"A", 70, 70}},
         IntoNetwork(u"Target"),
         {create, M::None, u"", u"1.000"}, {update, M::Name, u"Target", u"A"}},
        {"a structure of its name in another network is not taken",
         {{K::Structure, u"Other", u"A", 70, 70}, {K::Structure, u"Target", u"X", 90, 90}},
         IntoNetwork(u"Target"),
         {create, M::None, u"", u"1.000"}, {create, M::None, u"", u"A"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        // Without this the networks drawn for the previous case would still be there and could be
        // matched.
        ResetHost();
        Draw(c.drawing);
        NetworkImporter importer;
        const ExchangeModel model = OnePipeFile();

        const ImportPlan plan = PlanFor(importer, model, c.choices);

        EXPECT_FALSE(plan.refusal.has_value());
        // The plan carries the choices it was made for, so its reader can tell which choices the
        // results belong to.
        EXPECT_EQ(plan.choices, c.choices);
        ASSERT_EQ(plan.pipes.size(), 1u);
        // The file has two structures, kept in file order: index 0 is A, which the case describes,
        // and index 1 is B.
        ASSERT_EQ(plan.structures.size(), 2u);
        // The records are the model's own objects and not copies, so the model must outlive the
        // plan.
        EXPECT_EQ(plan.pipes[0].record, model.pipes.GetAt(0));
        EXPECT_EQ(plan.structures[0].record, model.structs.GetAt(0));
        ExpectPlanned(plan.pipes[0], c.pipe, "pipe");
        ExpectPlanned(plan.structures[0], c.structure, "structure");
        // "Standard" has a 300 mm pipe, so the size chosen equals the size wanted.
        EXPECT_EQ(plan.pipes[0].chosenSize, std::vector<double>{300});
        EXPECT_EQ(plan.pipes[0].wantedSize, std::vector<double>{300});
        // An item matched outside the target says where it is.
        const std::u16string target = plan.targetExists ? plan.target : u"";
        // Checks both ways: the finding must be present for a match outside the target and absent
        // in all other cases. It names the item as the file does and gives the network where the
        // match was found.
        EXPECT_EQ(Has(plan, {FindingKind::PipeInOtherNetwork, u"1.000", {c.pipe.network}}),
                  c.pipe.matchedBy != M::None && c.pipe.network != target);
        EXPECT_EQ(Has(plan, {FindingKind::StructureInOtherNetwork, u"A", {c.structure.network}}),
                  c.structure.matchedBy != M::None && c.structure.network != target);
    }
}

// The pipe is drawn exactly at the ends of 1.000, so it is matched by position whatever it is
// called, and only its name and the prefix vary.
TEST_F(ImportPlanTest, APipeFoundByItsEndsIsToldRenamedToTheNameItWillHave) {
    // Q does not contain the number and is renamed, with the prefix if one was typed. NF 1.000 and
    // 1.000 already carry the number and stay as they are, even though the prefix SW would give
    // another name.
    const struct {
        const char16_t* drawingName;
        const char16_t* prefix;
        std::optional<std::u16string> renamedTo;  // none: no rename line
    } cases[] = {
        {u"Q", u"SW", u"SW 1.000"},
        {u"Q", u"", u"1.000"},
        {u"NF 1.000", u"SW", std::nullopt},
        {u"1.000", u"SW", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(standin::ToUtf8(c.drawingName) + " / " + standin::ToUtf8(c.prefix));
        ResetHost();
        Draw({{ItemKind::Pipe, u"Target", c.drawingName, 0, 0, 10, 0}});
        NetworkImporter importer;
        const ExchangeModel model = OnePipeFile();

        const ImportPlan plan = PlanFor(importer, model, IntoNetwork(u"Target", c.prefix));

        // Where no rename is expected, the planned name must be the one in the drawing.
        EXPECT_EQ(plan.pipes[0].name, c.renamedTo.value_or(c.drawingName));
        // Both kinds of rename finding are gathered, so one of the wrong kind makes the comparison
        // fail instead of passing unseen.
        std::vector<Finding> renames;
        for (const Finding& f : plan.overview)
            if (f.kind == FindingKind::PipeRenamed || f.kind == FindingKind::PipeNameRenamed)
                renames.push_back(f);
        // Exactly one finding is allowed, with the old name first and the new name second.
        if (c.renamedTo)
            EXPECT_EQ(renames,
                      (std::vector<Finding>{{FindingKind::PipeRenamed,
                                             u"1.000",
                                             {std::u16string(c.drawingName), *c.renamedTo}}}));
        else EXPECT_TRUE(renames.empty());
    }
}

// The drawing is made once and planned four times without a reset, which works only because
// planning leaves the drawing unchanged.
TEST_F(ImportPlanTest, NotInFileListsTheTargetsItemsTheFileLacks) {
    // Old A lies at A's place and NF 1.000 at the ends of 1.000, so both count as being in the
    // file despite their names. That leaves Stray and Old pipe. Far B lies at B's place, so the
    // network Other has nothing left over when it is the target.
    Draw({{ItemKind::Structure, u"Target", u"Old A", 0, 0},
          {ItemKind::Structure, u"Target", u"Stray", 500, 500},
          {ItemKind::Pipe, u"Target", u"NF 1.000", 0, 0, 10, 0},
          {ItemKind::Pipe, u"Target", u"Old pipe", 500, 500, 510, 500},
          // Matched by position in another network: no part of the target.
          {ItemKind::Structure, u"Other", u"Far B", 10, 0}});
    const ExchangeModel model = OnePipeFile();
    struct Case {
        const char* desc;
        ImportChoices choices;
        bool targetExists;
        // The order matters in the comparison: structures come before pipes.
        std::vector<DrawingItem> notInFile;
    };
    const Case cases[] = {
        {"into the target",
         IntoNetwork(u"Target"),
         true,
         {{ItemKind::Structure, u"Stray"}, {ItemKind::Pipe, u"Old pipe"}}},
        {"into the other network", IntoNetwork(u"Other"), true, {}},
        {"into a new network", NewNetwork(u"Fresh"), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        NetworkImporter importer;

        const ImportPlan plan = PlanFor(importer, model, c.choices);

        EXPECT_EQ(plan.targetExists, c.targetExists);
        EXPECT_EQ(plan.notInFile, c.notInFile);
        // Each is an overview line at the end (no size comes out smaller here).
        ASSERT_GE(plan.overview.size(), c.notInFile.size());
        // The size check above keeps the unsigned subtraction in the index from wrapping. With two
        // items and n findings, i = 0 reads finding n - 2 and i = 1 reads finding n - 1.
        for (std::size_t i = 0; i < c.notInFile.size(); ++i) {
            const Finding& f = plan.overview[plan.overview.size() - c.notInFile.size() + i];
            EXPECT_EQ(f.kind, c.notInFile[i].kind == ItemKind::Pipe
                                  ? FindingKind::PipeNotInFile
                                  : FindingKind::StructureNotInFile);
            EXPECT_EQ(f.item, c.notInFile[i].name);
            EXPECT_EQ(f.values, std::vector<FindingValue>{u"Target"});
        }
    }
    NetworkImporter importer;
    const Lines lines = OverviewLines(PlanFor(importer, model, IntoNetwork(u"Target")));
    // Guards the call of back(), which needs at least one line. Old pipe comes last because pipes
    // follow structures in this list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(),
              u"Pipe Old pipe: in network Target but not in the file; it stays in "
              u"the drawing as it is");
}

TEST_F(ImportPlanTest, ASizeSmallerThanWantedIsToldAfterTheOtherFindings) {
    // The largest sizes of "Standard": pipe 900, round manhole 1800.
    NetworkImporter importer;
    // Both sizes are above the largest in the list, so the largest is taken instead: 900 for 1000
    // and 1800 for 2000. The items are still created and the plan is not refused.
    const ExchangeModel model = OnePipeFile(1000, 2000);

    const ImportPlan plan = PlanFor(importer, model, NewNetwork(u"Fresh"));

    EXPECT_EQ(plan.pipes[0].action, PlannedAction::Create);
    EXPECT_EQ(plan.pipes[0].chosenSize, std::vector<double>{900});
    EXPECT_EQ(plan.pipes[0].wantedSize, std::vector<double>{1000});
    EXPECT_EQ(plan.structures[0].chosenSize, std::vector<double>{1800});
    // Needs at least three findings: one for the pipe and one for each of the two structures. Here
    // pipes come before structures, the reverse of the order in notInFile. The sizes are held as
    // text in millimetres, not as numbers.
    const std::vector<Finding> tail(plan.overview.end() - 3, plan.overview.end());
    EXPECT_EQ(tail, (std::vector<Finding>{
                        {FindingKind::PipeSmallerSize, u"1.000", {u"1000", u"900"}},
                        {FindingKind::StructureSmallerSize, u"A", {u"2000", u"1800"}},
                        {FindingKind::StructureSmallerSize, u"B", {u"2000", u"1800"}},
                    }));
    EXPECT_EQ(OverviewLines(plan).back(),
              u"Structure B: size 2000 mm wanted; no size of the parts list is as large, 1800 mm "
              u"will be used");
}

TEST_F(ImportPlanTest, ThePlanRefusesWhenOkCouldDoNothing) {
    // Catalog files the host cannot read.
    auto noCatalogs = [] {
        // Changes only the file names, so the registry values still exist but lead to files that
        // are not there.
        std::string text = Registry();
        for (const char* file : {"pipes.xml", "structures.xml"}) {
            const std::size_t at = text.find(file);
            // Stops before replace, which throws when it is given a position past the end of the
            // text.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, std::string(file).size(), "missing.xml");
        }
        // ResetHost has already loaded the working registry, so it is emptied before the changed
        // text goes in.
        standin::ClearRegistry();
        std::string error;
        ASSERT_TRUE(standin::LoadRegistryText(text, "test registry", &error)) << error;
    };
    // The list exists but has no families, so no item can find a size in it. This differs from
    // naming a list that does not exist, which gives another message.
    auto emptyList = [] { Doc().addPartsList(u"Empty"); };
    struct Case {
        const char* desc;
        std::function<void()> host;
        ImportChoices choices;
        // No value means that the plan may go ahead.
        std::optional<int> refusal;
        // The parts list's name for the two messages about nothing being placed, and empty for the
        // others.
        const char16_t* argument;
    };
    // Only the parts list differs from the plain choices, which use "Standard", as the argument
    // expected for the missing catalogs shows.
    ImportChoices withEmptyList = NewNetwork(u"Fresh");
    withEmptyList.partsList = u"Empty";
    ImportChoices withMissingList = NewNetwork(u"Fresh");
    withMissingList.partsList = u"Missing";
    const Case cases[] = {
        {"nothing wrong", [] {}, NewNetwork(u"Fresh"), std::nullopt, u""},
        {"no catalog found", noCatalogs, NewNetwork(u"Fresh"), kMsgNothingPlacedNoCatalog,
         u"Standard"},
        {"no size of the parts list fits", emptyList, withEmptyList, kMsgNothingPlacedNoSize,
         u"Empty"},
        {"no parts list", [] {}, withMissingList, kMsgNoPartsList, u""},
        {"no network name", [] {}, NewNetwork(u""), kMsgNameEmpty, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        ResetHost();
        // Must follow ResetHost, which would otherwise undo the change, and come before the
        // importer is made.
        c.host();
        NetworkImporter importer;
        const ExchangeModel model = OnePipeFile();

        const ImportPlan plan = PlanFor(importer, model, c.choices);

        EXPECT_EQ(plan.refusal, c.refusal);
        EXPECT_EQ(plan.refusalArgument, c.argument);
        // A refused plan still shows what the file would do.
        EXPECT_EQ(plan.pipes.size(), 1u);
        EXPECT_FALSE(plan.overview.empty());
    }
}

// Each of the file's places votes for the network of the drawing item found there: X at A's place
// for First, Y at B's place and Q at the pipe's ends for Second.
TEST_F(ImportPlanTest, TheTallyCountsTheNetworksAndStylesOfItemsAtTheFilesPlaces) {
    Draw({{ItemKind::Structure, u"First", u"X", 0, 0},
          {ItemKind::Pipe, u"Second", u"Q", 0, 0, 10, 0},
          {ItemKind::Structure, u"Second", u"Y", 10, 0},
          // Named as the file's but elsewhere: no vote.
          {ItemKind::Pipe, u"First", u"1.000", 50, 50, 60, 50}});
    NetworkImporter importer;
    const ExchangeModel model = OnePipeFile();

    const UsageTally tally = TallyDrawingUsage(importer.session, model);

    // The three lists run in parallel, so an index stands for the same network in each.
    EXPECT_EQ(tally.networkNames, (Lines{u"First", u"Second"}));
    // First has no pipe hit because its 1.000 runs from (50, 50) to (60, 50), away from the file's
    // pipe.
    EXPECT_EQ(tally.networkPipeHits, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(tally.networkStructHits, (std::vector<std::int32_t>{1, 1}));
    EXPECT_TRUE(Doc().findNetwork(u"First")->findPipe(u"1.000"));  // nothing changed
}

}  // namespace
