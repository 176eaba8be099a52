// Comparing exchange records with the drawing items matched to them: the
// thresholds of each comparison, the size texts, comparisons left out when
// the host cannot give a value, and the usage tallies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "parts/comparison.h"
#include "tests/session/host_setup.h"

namespace sc = standin::civil;
using Lines = std::vector<std::u16string>;

namespace {

class ComparisonTest : public ::testing::Test {
protected:
    void SetUp() override {
        testhost::ResetHost();
        list = doc().addPartsList(u"Standard");
        network = doc().addNetwork(u"Net");
        round = list->addFamily(u"Cyl-A", sc::PartDomain::Structure, sc::kShapeCylinderStructure)
                    ->addSize(u"1200", {{u"SID", 1200.0}});
        box = list->addFamily(u"Box-A", sc::PartDomain::Structure, sc::kShapeBoxStructure)
                  ->addSize(u"1200x1800", {{u"SIW", 1200.0}, {u"SIL", 1800.0}});
        circular = list->addFamily(u"Circ-A", sc::PartDomain::Pipe, sc::kShapeCircularPipe)
                       ->addSize(u"300", {{u"PID", 300.0}});
        rectangular = list->addFamily(u"Rect-A", sc::PartDomain::Pipe, sc::kShapeRectangularPipe)
                          ->addSize(u"600x1000", {{u"PIW", 600.0}, {u"PIH", 1000.0}});
    }
    void TearDown() override { standin::ClearFaults(); }

    static sc::CivilDocument& doc() { return sc::ActiveDocument(); }

    sc::PartsList* list = nullptr;
    sc::Network* network = nullptr;
    sc::PartSize *round = nullptr, *box = nullptr, *circular = nullptr, *rectangular = nullptr;
};

// The record that matches a drawing structure at (0, 0) with its rim at 10
// and its bottom at 9.
QlStruct MatchingStruct() {
    QlStruct s;
    s.name = u"MH1";
    s.diameter = 1200;
    s.coverLevel = 10;
    s.invertLevel = 9;
    return s;
}

}  // namespace

TEST_F(ComparisonTest, StructureDifferencesAndTheirThresholds) {
    struct Case {
        const char* desc;
        bool boxPart;
        const char* fault;  // operation made to fail, or null
        std::function<void(QlStruct&)> change;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"box that matches", true, nullptr, [](QlStruct& s) { s.width = 1800; }, {}},
        {"round part without inner length, width 0", false, "StructureInnerLength",
         [](QlStruct&) {}, {}},
        {"name", true, nullptr, [](QlStruct& s) { s.width = 1800; s.name = u"MH2"; },
         {u"M1042 MH2|MH1|MH2"}},
        {"x exactly 0.01 away", true, nullptr, [](QlStruct& s) { s.width = 1800; s.easting = 0.01; },
         {u"M1046 MH1 0.000 0.000 10.000 0.010 0.000 10.000"}},
        {"y 0.0099 away", true, nullptr, [](QlStruct& s) { s.width = 1800; s.northing = 0.0099; }, {}},
        {"cover 0.0009 away", true, nullptr, [](QlStruct& s) { s.width = 1800; s.coverLevel = 10.0009; },
         {}},
        {"cover 0.002 away", true, nullptr, [](QlStruct& s) { s.width = 1800; s.coverLevel = 9.998; },
         {u"M1046 MH1 0.000 0.000 10.000 0.000 0.000 9.998"}},
        {"position unreadable", true, "PointZ", [](QlStruct& s) { s.width = 1800; s.easting = 5; }, {}},
        {"bottom 0.0009 away", true, nullptr, [](QlStruct& s) { s.width = 1800; s.invertLevel = 9.0009; },
         {}},
        {"bottom 0.002 away", true, nullptr, [](QlStruct& s) { s.width = 1800; s.invertLevel = 8.998; },
         {u"M1044 MH1 9.000 8.998"}},
        {"diameter exactly 1 mm larger", false, "StructureInnerLength",
         [](QlStruct& s) { s.diameter = 1201; }, {u"M1045 MH1 1200 1201"}},
        {"diameter 0.5 mm larger", false, "StructureInnerLength",
         [](QlStruct& s) { s.diameter = 1200.5; }, {}},
        {"width exactly 1 mm larger", true, nullptr, [](QlStruct& s) { s.width = 1801; }, {}},
        {"width 2 mm larger", true, nullptr, [](QlStruct& s) { s.width = 1802; },
         {u"M1045 MH1 1200x1800 1200x1802"}},
        {"inner diameter unreadable", true, "StructureInnerDiameter",
         [](QlStruct& s) { s.width = 5000; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        for (sc::Structure* s : network->structures()) network->removeStructure(s);
        sc::Structure* drawn = network->addStructure(c.boxPart ? box : round, {0, 0, 10}, 0, u"MH1");
        ASSERT_NE(drawn, nullptr);
        ASSERT_EQ(drawn->fitLevels(drawn->partId(), 10, 9), kHostOk);
        QlStruct record = MatchingStruct();
        c.change(record);
        if (c.fault) standin::SetFault(c.fault);
        Lines lines{u"earlier"};
        CompareStructure(record, drawn, lines);
        Lines expected{u"earlier"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(lines, expected);
    }
}

namespace {

// File structures at (0, 0) and (50, 0) and the pipe record between them
// that matches a 300 mm drawing pipe whose centre line falls from 10.15 to
// 9.65.
struct PipeRecord {
    QlStruct up, down;
    QlPipe pipe;
    PipeRecord() {
        up.name = u"MH1";
        down.name = u"MH2";
        down.easting = 50;
        pipe.name = u"P1";
        pipe.diameter = 300;
        pipe.usInvert = 10.0;
        pipe.dsInvert = 9.5;
        pipe.usStruct = &up;
        pipe.dsStruct = &down;
    }
};

}  // namespace

TEST_F(ComparisonTest, PipeDifferencesAndTheirThresholds) {
    struct Case {
        const char* desc;
        std::u16string drawingName;
        const char* fault;
        std::function<void(PipeRecord&)> change;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"matching pipe, centre line 0.15 above the inverts", u"P1", nullptr, [](PipeRecord&) {}, {}},
        {"drawing name with a prefix", u"Net A P1", nullptr, [](PipeRecord&) {}, {}},
        {"other name", u"2.001", nullptr, [](PipeRecord& r) { r.pipe.name = u"1.001"; },
         {u"M1052 1.001|2.001|1.001"}},
        {"drawing name shorter than the file's", u"P1", nullptr,
         [](PipeRecord& r) { r.pipe.name = u"XP1"; }, {u"M1052 XP1|P1|XP1"}},
        {"diameter exactly 1 mm larger", u"P1", nullptr, [](PipeRecord& r) { r.pipe.diameter = 301; },
         {u"M1058 P1 300 301"}},
        {"diameter 0.5 mm larger", u"P1", nullptr, [](PipeRecord& r) { r.pipe.diameter = 300.5; }, {}},
        {"start invert 0.0009 away", u"P1", nullptr, [](PipeRecord& r) { r.pipe.usInvert = 10.0009; },
         {}},
        {"start invert 0.002 away", u"P1", nullptr, [](PipeRecord& r) { r.pipe.usInvert = 10.002; },
         {u"M1055 P1 10.000 10.002"}},
        {"end invert 0.002 away", u"P1", nullptr, [](PipeRecord& r) { r.pipe.dsInvert = 9.498; },
         {u"M1056 P1 9.500 9.498"}},
        {"slope over the file's plan distance", u"P1", nullptr,
         [](PipeRecord& r) { r.down.easting = 40; }, {u"M1057 P1 0.010000 0.012500"}},
        {"end structures at one plan position: no slope", u"P1", nullptr,
         [](PipeRecord& r) { r.down.easting = 0; }, {}},
        {"no inner diameter: no size, inverts or slope", u"P1", "PipeInnerDiameter",
         [](PipeRecord& r) {
             r.pipe.diameter = 600;
             r.pipe.usInvert = 11;
             r.down.easting = 40;
         },
         {}},
        {"end point unreadable: no end invert, no slope", u"P1", "PipeEndPoint",
         [](PipeRecord& r) {
             r.pipe.usInvert = 11;
             r.pipe.dsInvert = 5;
             r.down.easting = 40;
         },
         {u"M1055 P1 10.000 11.000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        for (sc::Pipe* p : network->pipes()) network->removePipe(p);
        sc::Pipe* drawn = network->addPipe(circular, {0, 0, 10.15}, {50, 0, 9.65}, c.drawingName);
        ASSERT_NE(drawn, nullptr);
        PipeRecord record;
        c.change(record);
        if (c.fault) standin::SetFault(c.fault);
        Lines lines;
        ComparePipe(record.pipe, drawn, lines);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(ComparisonTest, RectangularPipeSizeTextHasBothDimensions) {
    // Centre line half the height (0.5) above the inverts.
    sc::Pipe* drawn = network->addPipe(rectangular, {0, 0, 10.5}, {50, 0, 10.0}, u"R1");
    ASSERT_NE(drawn, nullptr);
    PipeRecord record;
    record.pipe.name = u"R1";
    record.pipe.shapeCode = 11;
    record.pipe.diameter = 600;
    record.pipe.height = 800;
    Lines lines;
    ComparePipe(record.pipe, drawn, lines);
    EXPECT_EQ(lines, (Lines{u"M1058 R1 600x1000 600x800"}));
}

TEST(SizeTextTest, SecondDimensionZeroGivesOneNumber) {
    EXPECT_EQ(SizeText(1200, 0), u"1200");
    EXPECT_EQ(SizeText(1199.6, 0), u"1200");
    EXPECT_EQ(SizeText(600, 900.4), u"600x900");
}

TEST_F(ComparisonTest, TallyCountsStylesAndNetworksByName) {
    sc::Style* used = doc().addStyle(sc::StyleKind::Pipe, u"Used");
    sc::Style* unlisted = doc().addStyle(sc::StyleKind::Pipe, u"Unlisted");
    sc::Style* structureStyle = doc().addStyle(sc::StyleKind::Structure, u"Round");
    sc::Network* other = doc().addNetwork(u"Other");
    sc::Pipe* listedPipe = network->addPipe(circular, {0, 0, 10}, {50, 0, 9}, u"A");
    sc::Pipe* unlistedPipe = other->addPipe(circular, {0, 10, 10}, {50, 10, 9}, u"B");
    sc::Structure* structure = other->addStructure(round, {0, 0, 10}, 0, u"MH1");
    ASSERT_EQ(listedPipe->setStyle(used), kHostOk);
    ASSERT_EQ(unlistedPipe->setStyle(unlisted), kHostOk);
    ASSERT_EQ(structure->setStyle(structureStyle), kHostOk);

    UsageTally tally;
    tally.networkNames = {u"Net", u"Other"};
    tally.pipeStyleNames = {u"Spare", u"Used"};
    tally.structStyleNames = {u"Round"};
    tally.networkPipeHits = {0, 0};
    tally.networkStructHits = {0, 0};
    tally.pipeStyleHits = {0, 0};
    tally.structStyleHits = {0};

    TallyPipeUsage(tally, listedPipe, network);
    TallyPipeUsage(tally, unlistedPipe, other);
    TallyPipeUsage(tally, unlistedPipe, other);
    TallyStructureUsage(tally, structure, other);
    TallyStructureUsage(tally, structure, nullptr);

    EXPECT_EQ(tally.networkPipeHits, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(tally.pipeStyleHits, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(tally.networkStructHits, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(tally.structStyleHits, (std::vector<std::int32_t>{2}));

    // A style that cannot be read counts nothing for styles; the network still counts.
    standin::SetFault("PipeStyle");
    TallyPipeUsage(tally, listedPipe, network);
    EXPECT_EQ(tally.networkPipeHits, (std::vector<std::int32_t>{2, 2}));
    EXPECT_EQ(tally.pipeStyleHits, (std::vector<std::int32_t>{0, 1}));
}
