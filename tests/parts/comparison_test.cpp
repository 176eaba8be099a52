// Comparing exchange records with the drawing items matched to them: the
// thresholds of each comparison, the size texts, comparisons left out when
// the host cannot give a value, and the usage tallies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "parts/comparison.h"
#include "tests/session/host_setup.h"

namespace sc = standin::civil;
using Lines = std::vector<std::u16string>;

namespace {

// Builds a fresh drawing for each test, with one network and one part size of each shape. The
// round part carries only a diameter, while the box and the rectangular pipe have two dimensions,
// which decides whether a size text shows one number or two.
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
    // Faults outlive the test that sets them. The tally test ends with PipeStyle still failing,
    // and without this reset that would carry over into whatever runs next.
    void TearDown() override { standin::ClearFaults(); }

    static sc::CivilDocument& doc() { return sc::ActiveDocument(); }

    sc::PartsList* list = nullptr;
    sc::Network* network = nullptr;
    sc::PartSize *round = nullptr, *box = nullptr, *circular = nullptr, *rectangular = nullptr;
};

}  // namespace

// Most rows change one value of a matching record, so the expected line can be traced to it. A
// plan offset of 0.01 is reported and 0.0099 is not; for levels 0.0009 passes and 0.002 is
// reported. Sizes differ by dimension: a diameter exactly 1 mm larger is reported, whereas a width
// has to be more than 1 mm larger.
TEST_F(ComparisonTest, StructureDifferencesAndTheirThresholds) {
    // The drawing structure lies at (0, 0) with its rim at 10 and its bottom
    // at 9; a box part is 1200 x 1800, a round one 1200.
    struct Case {
        const char* desc;
        bool boxPart;
        // A value the host cannot give removes its comparison instead of producing a line. With
        // PointZ failing, an easting 5 away goes unreported, and with the inner diameter failing
        // even a width of 5000 does. The round rows fail the inner length, so their width of 0 is
        // not compared with a real one.
        const char* fault;  // operation made to fail, or null
        const char16_t* name;
        double diameter, width, easting, northing, cover, invert;
        // The drawing's value comes before the file's: a bottom at 9 against a record of 8.998
        // gives "9.000 8.998". A position line holds all three coordinates of both sides, even
        // when only one of them differs.
        Lines lines;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"box that matches", true, nullptr, u"MH1", 1200, 1800, 0, 0, 10, 9, {}},
        {"round part without inner length, width 0", false, "StructureInnerLength",
         u"MH1", 1200, 0, 0, 0, 10, 9, {}},
        {"name", true, nullptr, u"MH2", 1200, 1800, 0, 0, 10, 9, {u"M1042 MH2|MH1|MH2"}},
        {"x exactly 0.01 away", true, nullptr, u"MH1", 1200, 1800, 0.01, 0, 10, 9,
         {u"M1046 MH1 0.000 0.000 10.000 0.010 0.000 10.000"}},
        {"y 0.0099 away", true, nullptr, u"MH1", 1200, 1800, 0, 0.0099, 10, 9, {}},
        {"y exactly 0.01 away", true, nullptr, u"MH1", 1200, 1800, 0, 0.01, 10, 9,
         {u"M1046 MH1 0.000 0.000 10.000 0.000 0.010 10.000"}},
        {"cover 0.0009 away", true, nullptr, u"MH1", 1200, 1800, 0, 0, 10.0009, 9, {}},
        {"cover 0.002 away", true, nullptr, u"MH1", 1200, 1800, 0, 0, 9.998, 9,
         {u"M1046 MH1 0.000 0.000 10.000 0.000 0.000 9.998"}},
        {"position unreadable", true, "PointZ", u"MH1", 1200, 1800, 5, 0, 10, 9, {}},
        {"bottom 0.0009 away", true, nullptr, u"MH1", 1200, 1800, 0, 0, 10, 9.0009, {}},
        {"bottom 0.002 away", true, nullptr, u"MH1", 1200, 1800, 0, 0, 10, 8.998,
         {u"M1044 MH1 9.000 8.998"}},
        {"diameter exactly 1 mm larger", false, "StructureInnerLength",
         u"MH1", 1201, 0, 0, 0, 10, 9, {u"M1045 MH1 1200 1201"}},
        {"diameter 0.5 mm larger", false, "StructureInnerLength",
         u"MH1", 1200.5, 0, 0, 0, 10, 9, {}},
        {"width exactly 1 mm larger", true, nullptr, u"MH1", 1200, 1801, 0, 0, 10, 9, {}},
        {"width 2 mm larger", true, nullptr, u"MH1", 1200, 1802, 0, 0, 10, 9,
         {u"M1045 MH1 1200x1800 1200x1802"}},
        {"inner diameter unreadable", true, "StructureInnerDiameter",
         u"MH1", 1200, 5000, 0, 0, 10, 9, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        // Clears away the structure of the previous row, so each row compares against one newly
        // drawn structure.
        for (sc::Structure* s : network->structures()) network->removeStructure(s);
        sc::Structure* drawn =
            network->addStructure(c.boxPart ? box : round, {0, 0, 10}, 0, u"MH1");
        ASSERT_NE(drawn, nullptr);
        // Sets the rim to 10 and the bottom to 9, the levels from which every cover and invert in
        // the table is measured.
        ASSERT_EQ(drawn->fitLevels(drawn->partId(), 10, 9), kHostOk);
        QlStruct record;
        record.name = c.name;
        record.diameter = c.diameter;
        record.width = c.width;
        record.easting = c.easting;
        record.northing = c.northing;
        record.coverLevel = c.cover;
        record.invertLevel = c.invert;
        // Set only once the structure is drawn and fitted, so the fault meets the comparison and
        // not the preparation.
        if (c.fault) standin::SetFault(c.fault);
        // The line already present must survive: CompareStructure appends to what it is given,
        // which lets a caller gather the lines of many items in one list.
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
    // The inverts lie half the diameter below the drawing's centre line: 10.15 - 0.15 = 10.0 and
    // 9.65 - 0.15 = 9.5. Diameters are in millimetres, levels in metres.
    PipeRecord() {
        up.name = u"MH1";
        down.name = u"MH2";
        down.easting = 50;
        pipe.name = u"P1";
        pipe.diameter = 300;
        pipe.usInvert = 10.0;
        pipe.dsInvert = 9.5;
        // The pipe points at the two structures inside this same object. A copy would keep
        // pointing into the original, so build a new record in place and do not copy one.
        pipe.usStruct = &up;
        pipe.dsStruct = &down;
    }
};

}  // namespace

TEST_F(ComparisonTest, PipeDifferencesAndTheirThresholds) {
    // The drawing pipe is a 300 mm pipe from (0, 0) to (50, 0) whose centre
    // line falls from 10.15 to 9.65: inverts 10 and 9.5, slope 0.01.
    struct Case {
        const char* desc;
        // The names agree when the drawing's name ends in the file's, so "Net A P1" matches "P1".
        // It does not work the other way round: "P1" in the drawing against "XP1" in the file is a
        // difference.
        const char16_t* drawingName;
        // What one unreadable value rules out depends on what is derived from it. The drawing's
        // inverts need the inner diameter, so without it size, inverts and slope all go
        // uncompared. Without the end point the start invert can still be checked, and 11 against
        // 10 is reported, but the end invert of 5 is not.
        const char* fault;
        const char16_t* name;
        // An invert 0.002 away also shifts the slope, to 0.502 / 50 = 0.01004 against 0.01. That
        // is too little to be reported, so these rows expect the invert line alone.
        double diameter, usInvert, dsInvert;
        // Moves only the file's structure, not the drawn pipe, and so changes the slope by itself:
        // 0.5 / 40 = 0.0125 against 0.5 / 50 = 0.01. At 0 both ends coincide and there is no
        // distance to divide by, so no slope is compared.
        double downEasting;  // plan x of the file's downstream structure
        Lines lines;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"matching pipe", u"P1", nullptr, u"P1", 300, 10, 9.5, 50, {}},
        {"drawing name with a prefix", u"Net A P1", nullptr, u"P1", 300, 10, 9.5, 50, {}},
        {"other name", u"2.001", nullptr, u"1.001", 300, 10, 9.5, 50,
         {u"M1052 1.001|2.001|1.001"}},
        {"drawing name shorter than the file's", u"P1", nullptr, u"XP1", 300, 10, 9.5, 50,
         {u"M1052 XP1|P1|XP1"}},
        {"diameter exactly 1 mm larger", u"P1", nullptr, u"P1", 301, 10, 9.5, 50,
         {u"M1058 P1 300 301"}},
        {"diameter 0.5 mm larger", u"P1", nullptr, u"P1", 300.5, 10, 9.5, 50, {}},
        {"start invert 0.0009 away", u"P1", nullptr, u"P1", 300, 10.0009, 9.5, 50, {}},
        {"start invert 0.002 away", u"P1", nullptr, u"P1", 300, 10.002, 9.5, 50,
         {u"M1055 P1 10.000 10.002"}},
        {"end invert 0.002 away", u"P1", nullptr, u"P1", 300, 10, 9.498, 50,
         {u"M1056 P1 9.500 9.498"}},
        {"slope over the file's plan distance", u"P1", nullptr, u"P1", 300, 10, 9.5, 40,
         {u"M1057 P1 0.010000 0.012500"}},
        {"end structures at one plan position: no slope", u"P1", nullptr, u"P1", 300, 10, 9.5, 0,
         {}},
        {"no inner diameter: no size, inverts or slope", u"P1", "PipeInnerDiameter", u"P1",
         600, 11, 9.5, 40, {}},
        {"end point unreadable: no end invert, no slope", u"P1", "PipeEndPoint", u"P1",
         300, 11, 5, 40, {u"M1055 P1 10.000 11.000"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        for (sc::Pipe* p : network->pipes()) network->removePipe(p);
        // The points given are on the centre line, not at the inverts, so ComparePipe has to
        // subtract half the inner diameter before it can compare levels.
        sc::Pipe* drawn = network->addPipe(circular, {0, 0, 10.15}, {50, 0, 9.65}, c.drawingName);
        ASSERT_NE(drawn, nullptr);
        PipeRecord record;
        record.pipe.name = c.name;
        record.pipe.diameter = c.diameter;
        record.pipe.usInvert = c.usInvert;
        record.pipe.dsInvert = c.dsInvert;
        record.down.easting = c.downEasting;
        // Set after the pipe exists, so that drawing it cannot be what fails.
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
    struct Case {
        // Height follows the rule for a second dimension: exactly 1 mm more is accepted, 2 mm more
        // is not. The text shows both dimensions although only the height differs.
        double height;
        Lines lines;
    };
    const Case cases[] = {
        {800, {u"M1058 R1 600x1000 600x800"}},
        {1001, {}},  // exactly 1 mm higher
        {1002, {u"M1058 R1 600x1000 600x1002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // The default inverts of 10 and 9.5 are kept on purpose: 10.5 - 0.5 and 10.0 - 0.5 give
        // the same levels, so a size line is the only one that can appear.
        PipeRecord record;
        record.pipe.name = u"R1";
        record.pipe.shapeCode = 11;
        record.pipe.diameter = 600;
        record.pipe.height = c.height;
        Lines lines;
        ComparePipe(record.pipe, drawn, lines);
        EXPECT_EQ(lines, c.lines);
    }
}

// Each dimension is rounded to whole millimetres, 1199.6 up to 1200 and 900.4 down to 900. A
// second dimension of 0 means there is none, and the "x" is left out with it.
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

    // Each list of hits runs parallel to its list of names, and a hit goes to the index where the
    // name was found. The hits have to be given the same length as the names beforehand, as done
    // here.
    UsageTally tally;
    tally.networkNames = {u"Net", u"Other"};
    tally.pipeStyleNames = {u"Spare", u"Used"};
    tally.structStyleNames = {u"Round"};
    tally.networkPipeHits = {0, 0};
    tally.networkStructHits = {0, 0};
    tally.pipeStyleHits = {0, 0};
    tally.structStyleHits = {0};

    TallyPipeUsage(tally, listedPipe, network);
    // This pipe's style is in none of the name lists, so it adds nothing there, while its network
    // "Other" is still counted. Tallying the same pipe twice counts it twice, because items
    // already seen are not remembered.
    TallyPipeUsage(tally, unlistedPipe, other);
    TallyPipeUsage(tally, unlistedPipe, other);
    TallyStructureUsage(tally, structure, other);
    // Without a network only the style is counted. That is why "Round" reaches 2 below while the
    // structures of "Other" stay at 1.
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
