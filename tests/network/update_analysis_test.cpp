// The overview of updates, as the plan gives it: lines for new, moved and
// matched items in their order, the same findings as data, the tally of
// networks and styles of matched items, and the meter.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "network/import_plan.h"
#include "network/network_importer.h"
#include "parts/finding.h"
#include "tests/network/import_host.h"
#include "tests/network/one_pipe_model.h"
#include "tests/network/plan_run.h"

namespace {

using namespace importtest;
using Lines = std::vector<std::u16string>;
using Counts = std::vector<std::int32_t>;

class UpdateAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }
    // A failing ASSERT leaves a test before the ClearFaults at the end of its loop body, so the
    // faults are cleared here as well and do not reach the next test.
    void TearDown() override { standin::ClearFaults(); }

    // The size is looked up on every call instead of being kept, because the loops reset the host
    // between cases and need the size from the document of the current case.
    sc::PartSize* Pipe300() { return Doc().findSize(u"Standard", u"Concrete Pipe", u"Pipe 300"); }
    sc::PartSize* Manhole1200() {
        return Doc().findSize(u"Standard", u"Round Manhole", u"Manhole 1200");
    }

    // The overview lines of the plan for the choices.
    static Lines Overview(NetworkImporter& importer, const ExchangeModel& model,
                          const ImportChoices& choices) {
        // PlanFor hides the meter unless told otherwise, so tests that check the meter call it
        // themselves with PlanProgress::Shown.
        return OverviewLines(PlanFor(importer, model, choices));
    }
};

TEST_F(UpdateAnalysisTest, EverythingIsNewInADrawingWithoutNetworks) {
    NetworkImporter importer;
    const ExchangeModel model = ReadModel("harbour.qlx");
    // The expected lines and the meter's range below both rest on this count, so the test stops
    // here if the file yields another one.
    ASSERT_EQ(model.pipes.GetCount(), 4);

    const ImportPlan plan =
        PlanFor(importer, model, NewNetwork(u"Harbour", u"SW"), PlanProgress::Shown);
    const UsageTally tally = TallyDrawingUsage(importer.session, model);

    // Pipes before structures; 3.0 names no downstream structure: no line.
    const Lines expected = {u"new pipe 1.000",    u"new pipe 1.100",    u"new pipe 2.000",
                            u"new structure MH2", u"new structure MH3", u"new structure MH1"};
    // The comparison covers the order too: pipes in one block, then structures, with MH1 last and
    // not sorted by name.
    EXPECT_EQ(OverviewLines(plan), expected);
    EXPECT_TRUE(tally.networkNames.empty());
    EXPECT_TRUE(tally.networkPipeHits.empty());
    // Style names are listed even when nothing uses them. Storm comes before Foul, so index 1 of a
    // style count stands for Foul in the other tests too.
    EXPECT_EQ(tally.pipeStyleNames, (Lines{u"Storm", u"Foul"}));
    EXPECT_EQ(tally.pipeStyleHits, (Counts{0, 0}));
    EXPECT_EQ(tally.structStyleHits, (Counts{0, 0}));

    const auto& meters = standin::ProgressMetersShown();
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_EQ(meters[0].label, u"Comparing");
    EXPECT_EQ(meters[0].minPos, 0);
    // The range counts every item of the file: 4 pipes and 3 structures make 7, including pipe
    // 3.0, which gives no line. Positions start at 0, so the last one is 6.
    EXPECT_EQ(meters[0].maxPos, 7);
    EXPECT_EQ(meters[0].lastPos, 6);
    EXPECT_TRUE(meters[0].restored);

    // A plan made anew for a changed choice shows no meter.
    standin::ClearProgressRecord();
    // The record was cleared first, so a meter found afterwards could only come from this second
    // plan. The new network's name does not enter the lines, hence the same expected list.
    EXPECT_EQ(OverviewLines(PlanFor(importer, model, NewNetwork(u"Other", u"SW"))), expected);
    EXPECT_TRUE(standin::ProgressMetersShown().empty());
}

TEST_F(UpdateAnalysisTest, ImportedItemsAreComparedAndCountedForTheirNetworkAndStyles) {
    // This empty network comes first so that the counts must land at index 1. A tally that put
    // hits on the wrong network would show as {3, 0}.
    Doc().addNetwork(u"First");
    const ExchangeModel model = ReadModel("harbour.qlx");
    {
        ScratchDirectory scratch;
        // This overload uses an importer of its own, which is gone when the call returns. The
        // importer below therefore starts from a drawing that already holds the imported items.
        Import(model, NewNetwork(u"Second", u"SW"));
    }
    NetworkImporter importer;

    // The prefix has to be the one of the first import; with another one the drawing names would
    // differ from the wanted names and give rename lines.
    const Lines lines = Overview(importer, model, IntoNetwork(u"Second", u"SW"));
    const UsageTally tally = TallyDrawingUsage(importer.session, model);

    // Everything is matched: no line says new or found elsewhere, prefixed
    // drawing names match, and the sizes the parts list could not give differ.
    for (const std::u16string& line : lines) {
        EXPECT_EQ(line.find(u"new "), std::u16string::npos) << standin::ToUtf8(line);
        EXPECT_EQ(line.find(u" is at "), std::u16string::npos) << standin::ToUtf8(line);
        EXPECT_EQ(line.find(u" named "), std::u16string::npos) << standin::ToUtf8(line);
    }
    auto has = [&](const std::u16string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    // The file asks for 250 and the drawing holds 300, so a matched pipe still gets a line for its
    // size.
    EXPECT_TRUE(has(u"pipe 2.000 size 300, file 250"));
    // Only the beginning and the end of this line are pinned, which leaves the rest of the drawn
    // size's text open.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::u16string& line) {
        return line.rfind(u"structure MH1 size 1200", 0) == 0 && line.ends_with(u", file 1000");
    }));
    EXPECT_EQ(tally.networkNames, (Lines{u"First", u"Second"}));
    // Three of the file's four pipes count. Pipe 3.0 has no downstream structure, so it has no
    // second end to be matched by.
    EXPECT_EQ(tally.networkPipeHits, (Counts{0, 3}));
    EXPECT_EQ(tally.networkStructHits, (Counts{0, 3}));
    // Index 1 is Foul, the style that NewNetwork chooses for pipes and structures alike.
    EXPECT_EQ(tally.pipeStyleHits, (Counts{0, 3}));
    EXPECT_EQ(tally.structStyleHits, (Counts{0, 3}));
}

TEST_F(UpdateAnalysisTest, PipeFoundOnlyByNameIsReportedByTheEndThatMoved) {
    // The start, end and name describe the drawing's pipe. The file's pipe is the same in each
    // case: P from (0, 0) to (10, 0). The last field is only the first overview line;
    // expectedLines builds the others.
    struct Case {
        const char* desc;
        TvGePoint3d start, end;
        const char16_t* name;
        const char* faultedOperation;  // on the drawing pipe, or null
        const char16_t* line;
    };
    // The start is judged first, and the end is reported only if the start agrees. With a start at
    // 0.5 and an end at 20, only the start is named. A start 0.00005 or exactly 0.0001 away counts
    // as agreeing, so the line is about the end, which shows that the limit itself is included.
    const Case cases[] = {
        {"no pipe of that name", {50, 50, 9}, {60, 60, 9}, u"Other", nullptr, u"new pipe P"},
        {"start 0.5 away, end too",
         {0.5, 0, 9},
         {20, 0, 9},
         u"P",
         nullptr,
         u"pipe P starts at 0.00 0.00, drawing 0.50 0.00"},
        {"start agrees, end moved",
         {0, 0, 9},
         {10, 5, 9},
         u"P",
         nullptr,
         u"pipe P ends at 10.00 0.00, drawing 10.00 5.00"},
        {"start within 0.0001",
         {0.00005, 0, 9},
         {10, 3, 9},
         u"P",
         nullptr,
         u"pipe P ends at 10.00 0.00, drawing 10.00 3.00"},
        {"start exactly 0.0001 away has not moved",
         {0.0001, 0, 9},
         {10, 3, 9},
         u"P",
         nullptr,
         u"pipe P ends at 10.00 0.00, drawing 10.00 3.00"},
        {"ends cannot be read", {0, 0, 9}, {10, 0, 9}, u"P", "PipeEndPoint", u"new pipe P"},
        // The import gives a pipe that its ends do not find the prefixed
        // name, and updates the pipe that already has it.
        {"name searched with the prefix first",
         {0.5, 0, 9},
         {20, 0, 9},
         u"SW P",
         nullptr,
         u"pipe P starts at 0.00 0.00, drawing 0.50 0.00"},
        {"a name that only ends like the prefixed one",
         {0.5, 0, 9},
         {20, 0, 9},
         u"XSW P",
         nullptr,
         u"new pipe P"},
    };
    // What the plan adds: right after the pipe's own line the rename of a
    // pipe found by its plain name, and at the end the target's pipe that
    // the file does not hold.
    const auto expectedLines = [](const Case& c) {
        // The field is a plain character pointer, so it is made a string first; the comparisons
        // below then look at the text and not at addresses.
        const std::u16string name = c.name;
        Lines lines{c.line};
        // This also holds for the case with unreadable ends: its first line says new, yet the
        // rename line is still expected. A pipe already called SW P needs no rename and gets no
        // such line.
        if (name == u"P")
            lines.push_back(
                u"Pipe P: the pipe found by its name P in the drawing will be renamed to SW P");
        // The drawing holds a pipe but no structures, so both end structures of the file's pipe
        // are new in each case.
        lines.push_back(u"new structure A");
        lines.push_back(u"new structure B");
        // These two names match neither P nor SW P, so the drawing's pipe is left over. XSW P
        // shows that the whole name must agree, not just its ending.
        if (name == u"Other" || name == u"XSW P")
            lines.push_back(
                u"Pipe " + name +
                u": in network N but not in the file; it stays in the drawing as it is");
        return lines;
    };
    for (const Case& c : cases) {
        // Without a fresh drawing, network N and the pipe of the previous case would still be
        // there and could be found instead.
        ResetHost();
        sc::Network* net = Doc().addNetwork(u"N");
        ASSERT_NE(net->addPipe(Pipe300(), c.start, c.end, c.name), nullptr) << c.desc;
        if (c.faultedOperation) standin::SetFaultForName(c.faultedOperation, c.name);
        NetworkImporter importer;
        ExchangeModel model;
        OnePipeModel(model);

        const Lines lines = Overview(importer, model, IntoNetwork(u"N", u"SW"));
        const UsageTally tally = TallyDrawingUsage(importer.session, model);

        EXPECT_EQ(lines, expectedLines(c)) << c.desc;
        // The tally does not count a pipe that was found by its name alone, even where the
        // overview reports it as moved.
        EXPECT_EQ(tally.networkPipeHits, (Counts{0})) << c.desc;
        standin::ClearFaults();
    }
}

TEST_F(UpdateAnalysisTest, PipeDrawnInTheOppositeDirectionIsMatchedAndCompared) {
    sc::Network* net = Doc().addNetwork(u"N");
    // The pipe runs from (10, 0) to (0, 0), against the file's direction, and bears another name,
    // so only its ends can lead to it.
    sc::Pipe* reversed = net->addPipe(Pipe300(), {10, 0, 8.05}, {0, 0, 8.15}, u"Q");
    ASSERT_NE(reversed, nullptr);
    ASSERT_EQ(reversed->setStyle(Doc().findStyle(sc::StyleKind::Pipe, u"Foul")), kHostOk);
    NetworkImporter importer;
    ExchangeModel model;
    OnePipeModel(model);

    const Lines lines = Overview(importer, model, IntoNetwork(u"N"));
    const UsageTally tally = TallyDrawingUsage(importer.session, model);

    ASSERT_FALSE(lines.empty());
    // The name line comes before any other difference of the same pipe.
    EXPECT_EQ(lines.front(), u"pipe P named Q, becomes P");
    // Further lines about inverts or slope are allowed, but none may call the pipe new or moved.
    // The prefix "pipe P starts" does not catch a line such as "pipe P start invert", which may
    // appear.
    for (const std::u16string& line : lines) {
        EXPECT_NE(line.rfind(u"new pipe", 0), 0u);
        EXPECT_NE(line.rfind(u"pipe P starts", 0), 0u);
        EXPECT_NE(line.rfind(u"pipe P ends", 0), 0u);
    }
    // Found by its ends, the pipe counts for its network and for Foul, the style set above.
    EXPECT_EQ(tally.networkPipeHits, (Counts{1}));
    EXPECT_EQ(tally.pipeStyleHits, (Counts{0, 1}));
}

TEST_F(UpdateAnalysisTest, StructureFoundOnlyByNameIsReportedWithBothPositions) {
    struct Case {
        const char* desc;
        TvGePoint3d at;
        const char16_t* name;
        bool positionFails;
        Lines lines;
        Counts structHits;
    };
    // The file's structure S stands at (5, 5). A distance of 0.005 is still its position, so T is
    // matched, renamed and counted; 0.02 is too far, so S is found by name only and not counted.
    const Case cases[] = {
        // The target's structure the file does not hold is listed after.
        {"none",
         {50, 50, 10},
         u"Other",
         false,
         {u"new structure S",
          u"Structure Other: in network N but not in the file; it stays in "
          u"the drawing as it is"},
         {0}},
        {"0.02 away in x",
         {5.02, 5, 10},
         u"S",
         false,
         {u"structure S at 5.00 5.00 is at 5.02 5.00"},
         {0}},
        // The position of the structure cannot be read: reported as new.
        {"position unreadable", {5.02, 5, 10}, u"S", true, {u"new structure S"}, {0}},
        // The comparison's own lines follow the name line.
        {"at its position under another name",
         {5.005, 5, 10},
         u"T",
         false,
         {u"structure S named T, becomes S"},
         {1}},
    };
    for (const Case& c : cases) {
        ResetHost();
        sc::Network* net = Doc().addNetwork(u"N");
        sc::Structure* s = net->addStructure(Manhole1200(), c.at, 0, c.name);
        ASSERT_NE(s, nullptr) << c.desc;
        // The levels 10 and 9 are those of the file's record, so the structure does not differ in
        // them by accident.
        ASSERT_EQ(s->fitLevels(s->partId(), 10, 9), kHostOk);
        if (c.positionFails) standin::SetFaultForName("StructurePosition", c.name);
        NetworkImporter importer;
        ExchangeModel model;
        // The model has no pipes, so the lines can only be about structures. The model takes over
        // the record through the unique_ptr.
        model.structs.Add(std::make_unique<QlStruct>(QlStruct{u"S", 1200, 0, 5, 5, 10, 9}));

        const Lines lines = Overview(importer, model, IntoNetwork(u"N"));
        const UsageTally tally = TallyDrawingUsage(importer.session, model);

        // The next check takes an iterator that many lines in, which would run past the end if
        // there were fewer.
        ASSERT_GE(lines.size(), c.lines.size()) << c.desc;
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + c.lines.size()), c.lines) << c.desc;
        // A structure that was not matched is not compared, so the list must end here. A matched
        // one may have more lines after the expected ones.
        if (c.structHits[0] == 0) {
            EXPECT_EQ(lines.size(), c.lines.size()) << c.desc;
        }
        EXPECT_EQ(tally.networkStructHits, c.structHits) << c.desc;
        standin::ClearFaults();
    }
}

TEST_F(UpdateAnalysisTest, EmptyModelGivesNoLinesAndTheDrawingsNamesWithZeroCounts) {
    Doc().addNetwork(u"A");
    Doc().addNetwork(u"B");
    NetworkImporter importer;
    const ExchangeModel model;

    // The target is a new network, so the contents of A and B are not listed as left over.
    const Lines lines =
        OverviewLines(PlanFor(importer, model, NewNetwork(u"C"), PlanProgress::Shown));
    const UsageTally tally = TallyDrawingUsage(importer.session, model);

    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(tally.networkNames, (Lines{u"A", u"B"}));
    EXPECT_EQ(tally.networkPipeHits, (Counts{0, 0}));
    EXPECT_EQ(tally.networkStructHits, (Counts{0, 0}));
    EXPECT_EQ(tally.structStyleNames, (Lines{u"Storm", u"Foul"}));
    EXPECT_EQ(tally.structStyleHits, (Counts{0, 0}));
    ASSERT_EQ(standin::ProgressMetersShown().size(), 1u);
    // A meter is shown even when there is nothing to count; its range is then empty.
    EXPECT_EQ(standin::ProgressMetersShown()[0].maxPos, 0);
}

TEST_F(UpdateAnalysisTest, PipesWithoutEndStructuresGiveNoLineButAdvanceTheMeter) {
    // The drawing's pipe has the very name of the file's pipes, so a search by name would find it.
    // No line may come of that, because a pipe without end structures is passed over.
    Doc().addNetwork(u"N")->addPipe(Pipe300(), {0, 0, 9}, {10, 0, 9}, u"P");
    NetworkImporter importer;
    ExchangeModel model;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QlPipe>();
        p->name = u"P";
        model.pipes.Add(std::move(p));
    }

    const Lines lines =
        OverviewLines(PlanFor(importer, model, NewNetwork(u"M"), PlanProgress::Shown));
    const UsageTally tally = TallyDrawingUsage(importer.session, model);

    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(tally.networkPipeHits, (Counts{0}));
    ASSERT_EQ(standin::ProgressMetersShown().size(), 1u);
    // Both pipes are counted though they are passed over: two items give a range of 2 and
    // positions 0 and 1.
    EXPECT_EQ(standin::ProgressMetersShown()[0].maxPos, 2);
    EXPECT_EQ(standin::ProgressMetersShown()[0].lastPos, 1);
}

TEST_F(UpdateAnalysisTest, WithoutTheHostEveryItemIsNewAndTheTallyEmpty) {
    sc::HostSettings settings;
    settings.hostApplication = sc::HostObjectState::Missing;
    // The settings must be in force before the importer is constructed, since its session is
    // expected to be unconnected right after that.
    sc::SetHostSettings(settings);
    NetworkImporter importer;
    ASSERT_EQ(importer.session.connected, 0);
    const ExchangeModel model = ReadModel("harbour.qlx");

    const Lines lines = Overview(importer, model, NewNetwork(u"Harbour"));
    const UsageTally tally = TallyDrawingUsage(importer.session, model);

    EXPECT_EQ(lines, (Lines{u"new pipe 1.000", u"new pipe 1.100", u"new pipe 2.000",
                            u"new structure MH2", u"new structure MH3", u"new structure MH1"}));
    // Unlike a drawing without networks, a missing host leaves the style names empty too, not just
    // their counts.
    EXPECT_TRUE(tally.networkNames.empty());
    EXPECT_TRUE(tally.pipeStyleNames.empty());
    EXPECT_TRUE(tally.structStyleNames.empty());
    // One box in total: planning and tallying on the unconnected session add no further ones.
    ASSERT_EQ(standin::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(standin::MessageBoxesShown()[0].text, u"No Corvanta Telvane 1!");
}

TEST_F(UpdateAnalysisTest, EachFindingKindFillsItsCatalogTextWithNameAndValues) {
    struct Case {
        Finding finding;
        const char16_t* line;
    };
    using K = FindingKind;
    // Plan coordinates take two decimals, levels three and slopes six, so 0.0125 becomes 0.012500.
    // Sizes are passed as text, which allows 1000x800. The order of values depends on the kind:
    // lines with "file" give the drawing's value first, while those for moved pipes and for
    // structures found elsewhere give the file's position first.
    const Case cases[] = {
        {{K::StructureNew, u"S", {}}, u"new structure S"},
        {{K::StructureRenamed, u"S", {u"T", u"S"}}, u"structure S named T, becomes S"},
        {{K::StructureElsewhere, u"S", {1.0, 2.0, 3.5, 4.25}},
         u"structure S at 1.00 2.00 is at 3.50 4.25"},
        {{K::StructureBottom, u"S", {9.0, 8.998}}, u"structure S bottom 9.000, invert 8.998"},
        {{K::StructureSize, u"S", {u"1200", u"1000x800"}}, u"structure S size 1200, file 1000x800"},
        {{K::StructurePosition, u"S", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}},
         u"structure S at 1.00 2.00 3.00, file 4.00 5.00 6.00"},
        {{K::PipeNew, u"P", {}}, u"new pipe P"},
        {{K::PipeRenamed, u"P", {u"Q", u"P"}}, u"pipe P named Q, becomes P"},
        {{K::PipeStartMoved, u"P", {0.0, 0.0, 0.5, 0.0}},
         u"pipe P starts at 0.00 0.00, drawing 0.50 0.00"},
        {{K::PipeEndMoved, u"P", {10.0, 0.0, 10.0, 5.0}},
         u"pipe P ends at 10.00 0.00, drawing 10.00 5.00"},
        {{K::PipeStartInvert, u"P", {8.1, 8.0}}, u"pipe P start invert 8.100, file 8.000"},
        {{K::PipeEndInvert, u"P", {7.8, 7.9}}, u"pipe P end invert 7.800, file 7.900"},
        {{K::PipeSlope, u"P", {0.01, 0.0125}}, u"pipe P slope 0.010000, file 0.012500"},
        {{K::PipeSize, u"P", {u"300", u"250"}}, u"pipe P size 300, file 250"},
    };
    // Both lists start with a line of their own, so the test fails if AppendOverviewLines replaces
    // the list instead of adding to it.
    Lines expected{u"earlier"};
    std::vector<Finding> findings;
    for (const Case& c : cases) {
        EXPECT_EQ(FindingText(c.finding), c.line) << static_cast<int>(c.finding.kind);
        findings.push_back(c.finding);
        expected.push_back(c.line);
    }
    Lines lines{u"earlier"};
    AppendOverviewLines(findings, lines);
    EXPECT_EQ(lines, expected);
}

TEST_F(UpdateAnalysisTest, FindingsAreTheDataBehindTheOverviewLines) {
    // The drawing pipe P starts 0.5 away from the model's A; A and B are new.
    Doc().addNetwork(u"N")->addPipe(Pipe300(), {0.5, 0, 9}, {20, 0, 9}, u"P");
    NetworkImporter importer;
    ExchangeModel model;
    OnePipeModel(model);

    // There is no prefix, so P keeps its name and no rename line is added; and as P is found by
    // name, it is not listed as left over.
    const ImportPlan plan = PlanFor(importer, model, IntoNetwork(u"N"));
    const UsageTally tally = TallyDrawingUsage(importer.session, model);

    const std::vector<Finding> expected = {
        {FindingKind::PipeStartMoved, u"P", {0.0, 0.0, 0.5, 0.0}},
        {FindingKind::StructureNew, u"A", {}},
        {FindingKind::StructureNew, u"B", {}},
    };
    EXPECT_EQ(plan.overview, expected);
    EXPECT_EQ(tally.networkNames, (Lines{u"N"}));
    Lines lines;
    AppendOverviewLines(plan.overview, lines);
    EXPECT_EQ(lines, (Lines{u"pipe P starts at 0.00 0.00, drawing 0.50 0.00", u"new structure A",
                            u"new structure B"}));
    // This equality depends on the choices above. Where a pipe is to be renamed or stays behind,
    // the overview has further lines.
    EXPECT_EQ(OverviewLines(plan), lines);
}

TEST_F(UpdateAnalysisTest, ComparedItemsGiveFindingsWhoseLinesAreTheOverview) {
    const ExchangeModel model = ReadModel("harbour.qlx");
    {
        ScratchDirectory scratch;
        Import(model, NewNetwork(u"Net"));
    }
    NetworkImporter importer;
    // The same network without a prefix, as in the import above, so the names agree and the
    // overview consists of comparisons alone.
    const ImportPlan plan = PlanFor(importer, model, IntoNetwork(u"Net"));
    const std::vector<Finding>& findings = plan.overview;
    const Lines lines = OverviewLines(plan);
    const UsageTally tally = TallyDrawingUsage(importer.session, model);

    // The size the parts list could not give is a finding with both sizes.
    EXPECT_NE(std::find(findings.begin(), findings.end(),
                        Finding{FindingKind::PipeSize, u"2.000", {u"300", u"250"}}),
              findings.end());
    Lines formatted;
    AppendOverviewLines(findings, formatted);
    EXPECT_EQ(formatted, lines);
    EXPECT_EQ(tally.networkPipeHits, (Counts{3}));
}

}  // namespace
