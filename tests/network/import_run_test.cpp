// The import run against the stand-in drawing: what is created or updated in
// which network, pipe names with and without the prefix, levels, sizes and
// connections, the two progress meters, the log file and the framed view;
// the run carries out the plan made for the choices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "network/network_importer.h"
#include "tests/network/import_host.h"
#include "tests/network/plan_run.h"

namespace {

using namespace importtest;
using Lines = std::vector<std::u16string>;

// Tolerance for drawing coordinates and levels. Some come out of sums such as an invert plus half
// a pipe height, so they may miss the decimal literal in their last bits. ExpectFramed uses the
// wider 1e-6.
constexpr double kEps = 1e-9;

class ImportRunTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test goes on with a scratch
    // directory that could not be made.
    void SetUp() override {
        ResetHost();
        ASSERT_TRUE(scratch.ok());
    }
    // gtest calls this even after a failed ASSERT has left the test body, so a fault set by one
    // test cannot reach the next.
    void TearDown() override { standin::ClearFaults(); }

    // The record of the file imported as the confirmed dialog imports it:
    // into a new network (or the existing one), with the styles "Foul", the
    // parts list "Standard" and the prefix as typed.
    static ImportRecord Run(const std::string& file, const std::u16string& network,
                            const std::u16string& prefix, bool create = true) {
        const ExchangeModel model = ReadModel(file);
        return Import(model, create ? NewNetwork(network, prefix) : IntoNetwork(network, prefix));
    }

    // Gives sizes for items drawn before the import. Tests take ones such as Manhole 1800 or Pipe
    // 225, which differ from the sizes expected from the file, so an item the run left alone can
    // be told from one it updated.
    sc::PartSize* Size(const std::u16string& family, const std::u16string& size) {
        return Doc().findSize(u"Standard", family, size);
    }

    // The log file of the run of the record: its header, the message lines
    // and the counts, each line ended by CR LF.
    static std::string LogFile(const ImportRecord& r, const std::vector<std::string>& lines) {
        std::string text = "run " + standin::ToUtf8(r.startTime) + "\r\nfile " +
                           standin::ToUtf8(r.exchangeFile) + "\r\nnetwork " +
                           standin::ToUtf8(r.network) + "\r\nparts list " +
                           standin::ToUtf8(r.partsList) + "\r\n";
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    }

    ScratchDirectory scratch;
};

// A rectangle of w x h centred at (cx, cy) is shown: the view's centre lies
// there and the view is as large as the rectangle in one direction and at
// least as large in the other (the screen's aspect decides which).
void ExpectFramed(double cx, double cy, double w, double h) {
    const standin::view::ViewportView v = standin::view::CurrentView();
    EXPECT_NEAR(v.center.x, cx, 1e-6);
    EXPECT_NEAR(v.center.y, cy, 1e-6);
    // For a rectangle of 110 x 88, a screen twice as wide as high gives a view of 176 x 88, tight
    // in height. One twice as high as wide gives 110 x 220, tight in width. Both flags hold when
    // the aspects agree, so the test below is an "or".
    const bool heightTight = std::abs(v.height - h) < 1e-6 && v.width >= w - 1e-6;
    const bool widthTight = std::abs(v.width - w) < 1e-6 && v.height >= h - 1e-6;
    EXPECT_TRUE(heightTight || widthTight) << "view " << v.width << " x " << v.height;
}

TEST_F(ImportRunTest, NewNetworkReceivesEveryItemWithPrefixLevelsAndConnections) {
    const ImportRecord record = Run("harbour.qlx", u"Harbour", u"SW");

    ASSERT_EQ(Doc().networks().size(), 1u);
    sc::Network* net = Doc().findNetwork(u"Harbour");
    ASSERT_NE(net, nullptr);

    struct StructureCase {
        const char16_t* name;
        double x, y, top, bottom;
        const char16_t* size;
    };
    const StructureCase structures[] = {
        {u"MH2", 40, 80, 10.5, 9.0, u"Manhole 1200"},
        {u"MH3", 100, 50, 10.2, 8.5, u"Manhole 1500"},
        {u"MH1", 0, 0, 10.0, 8.0, u"Manhole 1200"},  // 1000 wanted
    };
    ASSERT_EQ(net->structures().size(), 3u);
    for (const auto& c : structures) {
        const sc::Structure* s = net->findStructure(c.name);
        ASSERT_NE(s, nullptr) << standin::ToUtf8(c.name);
        EXPECT_NEAR(s->position().x, c.x, kEps);
        EXPECT_NEAR(s->position().y, c.y, kEps);
        EXPECT_NEAR(s->topLevel(), c.top, kEps) << standin::ToUtf8(c.name);
        EXPECT_NEAR(s->bottomLevel(), c.bottom, kEps) << standin::ToUtf8(c.name);
        EXPECT_EQ(s->size()->name(), c.size);
        ASSERT_NE(s->style(), nullptr);
        EXPECT_EQ(s->style()->name(), u"Foul");
    }

    struct PipeCase {
        const char16_t* name;
        const char16_t* from;
        const char16_t* to;
        double startZ, endZ;  // centre line: invert plus half the part's height
        const char16_t* size;
    };
    const PipeCase pipes[] = {
        {u"SW 1.000", u"MH2", u"MH3", 9.15, 8.75, u"Pipe 300"},
        {u"SW 1.100", u"MH3", u"MH1", 8.6875, 8.1875, u"Pipe 375"},
        {u"SW 2.000", u"MH2", u"MH1", 9.35, 8.35, u"Pipe 300"},  // 250 wanted
    };
    ASSERT_EQ(net->pipes().size(), 3u);  // 3.0 has no downstream structure
    for (const auto& c : pipes) {
        const sc::Pipe* p = net->findPipe(c.name);
        ASSERT_NE(p, nullptr) << standin::ToUtf8(c.name);
        EXPECT_NEAR(p->start().z, c.startZ, kEps) << standin::ToUtf8(c.name);
        EXPECT_NEAR(p->end().z, c.endZ, kEps) << standin::ToUtf8(c.name);
        EXPECT_EQ(p->size()->name(), c.size);
        ASSERT_NE(p->connection(0), nullptr);
        ASSERT_NE(p->connection(1), nullptr);
        EXPECT_EQ(p->connection(0)->name(), c.from);
        EXPECT_EQ(p->connection(1)->name(), c.to);
        ASSERT_NE(p->style(), nullptr);
        EXPECT_EQ(p->style()->name(), u"Foul");
    }

    const Lines expectedLog = {u"structure MH1: 1000 wanted, 1200 used\n",
                               u"pipe SW 2.000: 250 wanted, 300 used\n"};
    EXPECT_EQ(MessageLines(record), expectedLog);
    EXPECT_EQ(record.partsList, u"Standard");
    EXPECT_EQ(scratch.Read("qlimport.log"),
              LogFile(record, {"structure MH1: 1000 wanted, 1200 used",
                               "pipe SW 2.000: 250 wanted, 300 used",
                               "structures 3 created, 0 updated, 0 unchanged, 0 not imported",
                               "pipes 3 created, 0 updated, 0 unchanged, 1 not imported"}));

    const auto& meters = standin::ProgressMetersShown();
    ASSERT_EQ(meters.size(), 2u);
    EXPECT_EQ(meters[0].label, u"Structures: 3");
    EXPECT_EQ(meters[0].maxPos, 3);
    EXPECT_EQ(meters[0].lastPos, 2);
    EXPECT_TRUE(meters[0].restored);
    EXPECT_EQ(meters[1].label, u"Pipes: 4");
    EXPECT_EQ(meters[1].maxPos, 4);
    EXPECT_EQ(meters[1].lastPos, 3);
    EXPECT_TRUE(meters[1].restored);
    for (const auto& m : meters) EXPECT_EQ(m.minPos, 0);

    // Structures at (0, 0), (100, 50) and (40, 80): corners (-5, -4) and (105, 84).
    ExpectFramed(50, 40, 110, 88);
}

TEST_F(ImportRunTest, FramedViewHasTheMarginOnBothAxes) {
    // A wide screen fits the view to the rectangle's height, a tall one to
    // its width: between them both margins are seen.
    const struct {
        const char* desc;
        double width, height;
    } screens[] = {{"wide screen", 2000, 1000}, {"tall screen", 1000, 2000}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.desc);
        ResetHost();
        standin::view::SetScreenSize(screen.width, screen.height);
        Run("harbour.qlx", u"Harbour", u"SW");
        ExpectFramed(50, 40, 110, 88);
    }
}

TEST_F(ImportRunTest, SecondImportUpdatesTheSameObjectsAndCreatesNothing) {
    Run("harbour.qlx", u"Harbour", u"SW");
    sc::Network* net = Doc().findNetwork(u"Harbour");
    ASSERT_NE(net, nullptr);
    const std::vector<sc::Pipe*> pipesBefore = net->pipes();
    const std::vector<sc::Structure*> structuresBefore = net->structures();

    // Without a prefix typed this time: the names stay.
    const ImportRecord record = Run("harbour.qlx", u"Harbour", u"", /*create=*/false);

    ASSERT_EQ(Doc().networks().size(), 1u);
    EXPECT_EQ(net->pipes(), pipesBefore);
    EXPECT_EQ(net->structures(), structuresBefore);
    EXPECT_EQ(CountOutcomes(record, ItemKind::Pipe).created, 0);
    EXPECT_EQ(CountOutcomes(record, ItemKind::Structure).created, 0);
    // Pipes matched by their ends keep their names, which end with their numbers.
    for (const char16_t* name : {u"SW 1.000", u"SW 1.100", u"SW 2.000"})
        EXPECT_NE(net->findPipe(name), nullptr) << standin::ToUtf8(name);
    for (const sc::Pipe* p : net->pipes()) {
        EXPECT_NE(p->connection(0), nullptr);
        EXPECT_NE(p->connection(1), nullptr);
    }
}

TEST_F(ImportRunTest, PipesJoinedByTheirEndsKeepANameEndingInTheirNumberOthersGetThePrefix) {
    sc::Network* net = Doc().addNetwork(u"Harbour");
    sc::PartSize* pipe225 = Size(u"Concrete Pipe", u"Pipe 225");
    // 1.0 drawn from MH3 to MH2, the opposite direction, under a name of its own.
    sc::Pipe* reversed = net->addPipe(pipe225, {100, 50, 9}, {40, 80, 9}, u"Old name");
    // 1.1 between its structures under a name ending with its number.
    sc::Pipe* kept = net->addPipe(pipe225, {100, 50, 9}, {0, 0, 8}, u"NF 1.100");
    // 2.0 under its prefixed name, with an end elsewhere.
    sc::Pipe* byName = net->addPipe(pipe225, {40, 80, 9}, {5, 5, 8}, u"SW 2.000");
    ASSERT_TRUE(reversed && kept && byName);

    Run("harbour.qlx", u"Harbour", u"SW", /*create=*/false);

    ASSERT_EQ(net->pipes().size(), 3u);
    EXPECT_EQ(net->findPipe(u"SW 1.000"), reversed);
    EXPECT_EQ(net->findPipe(u"NF 1.100"), kept);
    EXPECT_EQ(net->findPipe(u"SW 2.000"), byName);
    EXPECT_NEAR(byName->end().x, 0, kEps);  // moved onto MH1
    EXPECT_NEAR(byName->end().y, 0, kEps);
}

// Numbers repeat from network to network: a name is looked for only in the
// target, where an item of that name is updated; one of another network is
// left as it is and the file's item is created in the target.
TEST_F(ImportRunTest, NameSearchesLookOnlyInTheTargetNetwork) {
    sc::Network* target = Doc().addNetwork(u"Harbour");
    sc::Network* last = Doc().addNetwork(u"Last");
    sc::PartSize* manhole = Size(u"Round Manhole", u"Manhole 1800");
    sc::PartSize* pipe225 = Size(u"Concrete Pipe", u"Pipe 225");
    sc::Structure* mh1 = last->addStructure(manhole, {300, 300, 12}, 0, u"MH1");
    sc::Structure* mh3 = target->addStructure(manhole, {400, 400, 12}, 0, u"MH3");
    sc::Pipe* pipe2 = last->addPipe(pipe225, {300, 300, 9}, {310, 300, 9}, u"SW 2.000");
    sc::Pipe* pipe1 = target->addPipe(pipe225, {400, 400, 9}, {410, 400, 9}, u"SW 1.000");
    ASSERT_TRUE(mh1 && mh3 && pipe2 && pipe1);

    Run("harbour.qlx", u"Harbour", u"SW", /*create=*/false);

    // Named alike in the other network: left where and as they were.
    ASSERT_EQ(last->structures(), std::vector<sc::Structure*>{mh1});
    EXPECT_NEAR(mh1->position().x, 300, kEps);
    EXPECT_NEAR(mh1->position().y, 300, kEps);
    ASSERT_EQ(last->pipes(), std::vector<sc::Pipe*>{pipe2});
    EXPECT_NEAR(pipe2->start().x, 300, kEps);
    // Found by name in the target: moved there, nothing created beside them.
    EXPECT_EQ(target->structures().size(), 3u);  // MH3 moved, new MH2 and MH1
    EXPECT_NEAR(mh3->position().x, 100, kEps);
    EXPECT_NEAR(mh3->position().y, 50, kEps);
    EXPECT_EQ(target->findStructure(u"MH3"), mh3);
    sc::Structure* newMh1 = target->findStructure(u"MH1");
    ASSERT_NE(newMh1, nullptr);
    EXPECT_NEAR(newMh1->position().x, 0, kEps);
    EXPECT_EQ(target->pipes().size(), 3u);  // SW 1.000 moved, new SW 1.100 and SW 2.000
    EXPECT_EQ(target->findPipe(u"SW 1.000"), pipe1);
    EXPECT_NEAR(pipe1->start().x, 40, kEps);
    EXPECT_NEAR(pipe1->end().x, 100, kEps);
    EXPECT_EQ(pipe1->connection(1), mh3);
    EXPECT_NE(target->findPipe(u"SW 1.100"), nullptr);
    sc::Pipe* newPipe2 = target->findPipe(u"SW 2.000");
    ASSERT_NE(newPipe2, nullptr);
    EXPECT_EQ(newPipe2->connection(1), newMh1);
}

TEST_F(ImportRunTest, ItemsAreNotPlacedWhenTheTargetNetworkCannotBeHad) {
    sc::Network* other = Doc().addNetwork(u"Other");
    sc::Structure* atMh1 =
        other->addStructure(Size(u"Round Manhole", u"Manhole 1800"), {0, 0, 12}, 0, u"X");
    ASSERT_NE(atMh1, nullptr);
    // The host refuses to add the new network.
    standin::SetFault("AddNetwork");

    const ImportRecord record = Run("harbour.qlx", u"Harbour", u"SW");
    standin::ClearFaults();

    const Lines expected = {
        u"MH2: not placed, network Harbour missing\n",
        u"MH3: not placed, network Harbour missing\n",
        u"MH1: not placed, network Harbour missing\n",
        u"SW 1.000: not placed, network Harbour missing\n",
        u"SW 1.100: not placed, network Harbour missing\n",
        u"SW 2.000: not placed, network Harbour missing\n",
    };
    EXPECT_EQ(MessageLines(record), expected);
    const Lines& printed = standin::CommandLineRecord();
    ASSERT_GE(printed.size(), expected.size());
    EXPECT_EQ(Lines(printed.begin(), printed.begin() + 6), expected);
    EXPECT_EQ(Doc().networks().size(), 1u);
    EXPECT_EQ(CountOutcomes(record, ItemKind::Structure).notImported, 3);
    // The structure found by position in another network is left alone.
    ASSERT_EQ(other->structures().size(), 1u);
    EXPECT_TRUE(other->pipes().empty());
    EXPECT_EQ(atMh1->name(), u"X");
    EXPECT_NEAR(atMh1->topLevel(), 12, kEps);
    EXPECT_EQ(atMh1->size()->name(), u"Manhole 1800");
}

TEST_F(ImportRunTest, SingleStructureWithoutPipesIsPlacedAndFramedWithZeroSize) {
    ExchangeModel model;
    auto s = std::make_unique<QlStruct>();
    s->name = u"Lonely";
    s->diameter = 1500;
    s->easting = 7;
    s->northing = 3;
    s->coverLevel = 5;
    s->invertLevel = 3;
    model.structs.Add(std::move(s));

    const ImportRecord record = Import(model, NewNetwork(u"Solo"));

    ASSERT_EQ(Doc().findNetwork(u"Solo")->structures().size(), 1u);
    const auto& meters = standin::ProgressMetersShown();
    ASSERT_EQ(meters.size(), 2u);
    EXPECT_EQ(meters[1].label, u"Pipes: 0");
    EXPECT_EQ(meters[1].maxPos, 0);
    EXPECT_EQ(scratch.Read("qlimport.log"),
              LogFile(record, {"structures 1 created, 0 updated, 0 unchanged, 0 not imported",
                               "pipes 0 created, 0 updated, 0 unchanged, 0 not imported"}));
    const standin::view::ViewportView v = standin::view::CurrentView();
    EXPECT_NEAR(v.center.x, 7, 1e-9);
    EXPECT_NEAR(v.center.y, 3, 1e-9);
    EXPECT_NEAR(v.height, 0, 1e-9);
    EXPECT_NEAR(v.width, 0, 1e-9);
}

// A plan that places nothing is refused, and the run of a refused plan
// does nothing at all: no network, no log, the view as it was.
TEST_F(ImportRunTest, EmptyModelIsRefusedAndItsRunLeavesDrawingLogAndView) {
    {
        std::ofstream old(scratch.path() / "qlimport.log", std::ios::binary);
        old << "an earlier run\r\n";
    }
    const standin::view::ViewportView before = standin::view::CurrentView();
    NetworkImporter importer;
    const ExchangeModel model;
    const ImportPlan plan = PlanFor(importer, model, NewNetwork(u"Nothing"));
    ASSERT_TRUE(plan.refusal.has_value());

    const ImportRecord record = RunImport(importer, model, plan);

    EXPECT_TRUE(record.items.empty());
    EXPECT_TRUE(Doc().networks().empty());
    EXPECT_EQ(scratch.Read("qlimport.log"), "an earlier run\r\n");
    EXPECT_TRUE(standin::ProgressMetersShown().empty());
    const standin::view::ViewportView after = standin::view::CurrentView();
    EXPECT_EQ(after.center.x, before.center.x);
    EXPECT_EQ(after.center.y, before.center.y);
    EXPECT_EQ(after.height, before.height);
}

TEST_F(ImportRunTest, LogFileThatCannotBeOpenedIsReportedOnTheCommandLine) {
    std::filesystem::create_directory(scratch.path() / "qlimport.log");
    const ImportRecord record = Run("harbour.qlx", u"Harbour", u"");

    EXPECT_EQ(Doc().findNetwork(u"Harbour")->pipes().size(), 3u);
    EXPECT_NE(Doc().findNetwork(u"Harbour")->findPipe(u"1.000"), nullptr);  // empty prefix
    EXPECT_TRUE(standin::MessageBoxesShown().empty());
    EXPECT_EQ(MessageLines(record).size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "qlimport.log"));
    // The line comes before the two count lines that end the run.
    const Lines& printed = standin::CommandLineRecord();
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed[printed.size() - 3], u"qlimport.log not created\n");
}

TEST_F(ImportRunTest, TextFileGivesRectangularSectionsAndBoxStructures) {
    const ImportRecord record = Run("culverts.txt", u"Culverts", u"");

    sc::Network* net = Doc().findNetwork(u"Culverts");
    ASSERT_NE(net, nullptr);
    struct Case {
        const char16_t* name;
        const char16_t* size;
        double startZ;
    };
    for (const Case& c : {Case{u"C.001", u"Culvert 1200x600", 7.8 + 0.3},
                          Case{u"C.002", u"Culvert 1500x800", 7.45 + 0.4}}) {
        const sc::Pipe* p = net->findPipe(c.name);
        ASSERT_NE(p, nullptr) << standin::ToUtf8(c.name);
        EXPECT_EQ(p->size()->name(), c.size);
        EXPECT_NEAR(p->start().z, c.startZ, kEps);
        EXPECT_NE(p->connection(0), nullptr);
        EXPECT_NE(p->connection(1), nullptr);
    }
    struct StructureCase {
        const char16_t* name;
        const char16_t* size;
    };
    for (const StructureCase& c :
         {StructureCase{u"CH1", u"Chamber 1500x1500"}, StructureCase{u"CH2", u"Chamber 2000x2500"},
          StructureCase{u"CH3", u"Chamber 2000x2500"}}) {
        const sc::Structure* s = net->findStructure(c.name);
        ASSERT_NE(s, nullptr) << standin::ToUtf8(c.name);
        EXPECT_EQ(s->size()->name(), c.size);
    }
    EXPECT_TRUE(MessageLines(record).empty());
}

}  // namespace
