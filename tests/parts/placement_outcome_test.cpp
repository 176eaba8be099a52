// What placing a structure or pipe tells its caller: created, updated,
// unchanged or not imported, the size chosen and whether it fits exactly,
// the drawing item's name, and every message with its number and values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "parts/civil_session.h"
#include "parts/part_catalog.h"
#include "parts/placement.h"
#include "tests/parts/placement_fixture.h"
#include "tests/session/host_setup.h"

namespace sc = standin::civil;
using Messages = std::vector<ReportedMessage>;

namespace {

// Checks the outcome value that placement returns, against a parts list holding one 1200 round
// structure size and one 300 circular pipe size. The two Place helpers open a new session for each
// call and hand back just the outcome, so anything a case needs from an earlier placement has to
// be in the drawing itself. The tests run tables of cases: clear what the last case left, place
// once to prepare if the case asks for it, change the record, set a fault, place, clear the
// faults, compare. That order matters, because a fault set too early would also hit the preparing
// placement.
class PlacementOutcomeTest : public placementtest::PlacementFixture {
protected:
    // The base set-up has to run first, since the sizes are added to the parts list it leaves in
    // list. The pipe record is built last because it refers to up and down by address.
    void SetUp() override {
        PlacementFixture::SetUp();
        manhole = list->addFamily(u"Cyl-A", sc::PartDomain::Structure, sc::kShapeCylinderStructure)
                      ->addSize(u"1200", {{u"SID", 1200.0}});
        pipe300 = list->addFamily(u"Circ-A", sc::PartDomain::Pipe, sc::kShapeCircularPipe)
                      ->addSize(u"300", {{u"PID", 300.0}});
        ASSERT_TRUE(manhole && pipe300);
        up = Struct(u"MH1", 0, 0);
        down = Struct(u"MH2", 50, 0);
        pipe = placementtest::PipeRecord(&up, &down);
    }

    std::unique_ptr<CivilSession> Session() { return NetSession(); }

    // Width 0 makes the structure round; a width other than 0 asks for a box instead. The 12 is
    // the cover level.
    static QlStruct Struct(const std::u16string& name, double x, double y, double diameter = 1200) {
        return placementtest::StructRecord(name, x, y, diameter, 0, 12);
    }

    // With existing left null the record is placed as a new structure; otherwise that structure is
    // updated. The placed item itself is dropped, as these tests look it up in the network when
    // they need it.
    PlacementOutcome Place(const QlStruct& record, IStructure* existing = nullptr) {
        auto session = Session();
        return PlaceStructure(record, *session, *structCatalog, NetTarget(*session), existing)
            .outcome;
    }
    // Connected to the drawing's MH1 and MH2, as the run connects it.
    PlacementOutcome Place(const QlPipe& record, IPipe* existing = nullptr) {
        auto session = Session();
        // The end structures are looked up by their drawing names at each call, so a test has to
        // add MH1 and MH2 to the network before it places a pipe.
        return PlacePipe(record, record.name, *session, *pipeCatalog, NetTarget(*session),
                         {network->findStructure(u"MH1"), network->findStructure(u"MH2")}, existing)
            .outcome;
    }

    // Lets a test put structures straight into the network, without going through the placement
    // being tested.
    sc::PartSize* manhole = nullptr;
    sc::PartSize* pipe300 = nullptr;
    // Members rather than locals of SetUp, because pipe keeps pointers to them for the whole test.
    QlStruct up, down;
    QlPipe pipe;
};

}  // namespace

// The limit for an exact fit is one hundredth: 1199.995 differs from 1200 by 0.005 and counts as
// exact, while 1000 gets the 1200 part, exact false and message 1451 with the wanted and the
// chosen size.
TEST_F(PlacementOutcomeTest, NewStructureTellsItsSizeAndWhetherItFitsExactly) {
    struct Case {
        const char* desc;
        double wanted;
        bool exact;
        Messages messages;
    };
    const Case cases[] = {
        {"exact size", 1200, true, {}},
        {"within a hundredth", 1199.995, true, {}},
        {"larger size used", 1000, false, {{1451, {u"MH1", 1000.0, 1200.0}}}},
    };
    for (const Case& c : cases) {
        // Each case creates MH1 again. If the last one stayed, its name would be taken and message
        // 1506 would join the expected ones.
        for (sc::Structure* s : network->structures()) network->removeStructure(s);
        const PlacementOutcome out = Place(Struct(u"MH1", 5, 5, c.wanted));

        EXPECT_EQ(out.result, PlacementResult::Created) << c.desc;
        EXPECT_EQ(out.drawingName, u"MH1") << c.desc;
        ASSERT_TRUE(out.size) << c.desc;
        // The wanted value is reported as the file gave it, not rounded to the part: 1199.995
        // stays 1199.995 beside the chosen 1200, even though the fit is exact.
        const PlacedSize expected{u"Cyl-A", {u"SID"}, {c.wanted}, {1200}, c.exact};
        EXPECT_EQ(*out.size, expected) << c.desc;
        EXPECT_EQ(out.messages, c.messages) << c.desc;
    }
}

// A shift of 0.004 already counts as an update, so the one hundredth allowed for sizes does not
// apply to positions. A refusal to set the levels does not count as a change by itself: the first
// placement has already given the structure the same levels, so it reads the same before and
// after.
TEST_F(PlacementOutcomeTest, ExistingStructureIsUnchangedOnlyWhenNothingReadableChanged) {
    struct Case {
        const char* desc;
        std::function<void(QlStruct&)> change;  // of the record placed again
        const char* fault;                      // during the second placement
        PlacementResult result;
    };
    const Case cases[] = {
        {"placed again as it is", [](QlStruct&) {}, nullptr, PlacementResult::Unchanged},
        {"moved", [](QlStruct& s) { s.easting = 0.004; }, nullptr, PlacementResult::Updated},
        {"cover level", [](QlStruct& s) { s.coverLevel = 12.5; }, nullptr,
         PlacementResult::Updated},
        {"renamed", [](QlStruct& s) { s.name = u"MH9"; }, nullptr, PlacementResult::Updated},
        {"levels refused: still unchanged", [](QlStruct&) {}, "FitStructureLevels",
         PlacementResult::Unchanged},
    };
    for (const Case& c : cases) {
        for (sc::Structure* s : network->structures()) network->removeStructure(s);
        QlStruct record = Struct(u"MH1", 0, 0);
        ASSERT_EQ(Place(record).result, PlacementResult::Created) << c.desc;
        ASSERT_EQ(network->structures().size(), 1u);
        sc::Structure* existing = network->structures()[0];
        // The change comes after the first placement, so the structure in the drawing still holds
        // the old values and the second placement has something to differ from.
        c.change(record);
        if (c.fault) standin::SetFault(c.fault);

        const PlacementOutcome out = Place(record, existing);
        // Cleared before the checks and the next case, whose first placement must be able to fit
        // its levels.
        standin::ClearFaults();

        EXPECT_EQ(out.result, c.result) << c.desc;
        EXPECT_EQ(out.drawingName, existing->name()) << c.desc;
        EXPECT_EQ(network->structures().size(), 1u) << c.desc;
    }
}

// The two cases fail at different stages, which shows in the size. A width of 1500 asks for a box,
// the list has just a round family, and no size is set. When the host refuses AddStructure the
// size was already chosen, so it is still told although nothing was imported.
TEST_F(PlacementOutcomeTest, StructureNotImportedSaysWhyThroughItsMessages) {
    struct Case {
        const char* desc;
        double width;  // a box has no family in the parts list
        const char* fault;
        bool sized;
        Messages messages;
    };
    const Case cases[] = {
        {"no size of the shape", 1500, nullptr, false, {{1402, {u"MH1"}}}},
        {"creation refused", 0, "AddStructure", true, {{1502, {u"MH1"}}}},
    };
    for (const Case& c : cases) {
        if (c.fault) standin::SetFault(c.fault);
        QlStruct record = Struct(u"MH1", 0, 0);
        record.width = c.width;
        const PlacementOutcome out = Place(record);
        standin::ClearFaults();

        EXPECT_EQ(out.result, PlacementResult::NotImported) << c.desc;
        EXPECT_EQ(out.drawingName, u"") << c.desc;
        EXPECT_EQ(out.size.has_value(), c.sized) << c.desc;
        EXPECT_EQ(out.messages, c.messages) << c.desc;
        EXPECT_TRUE(network->structures().empty()) << c.desc;
    }
}

// A name that is already taken does not undo the placement. The result stays Created, and both the
// outcome and message 1506 carry the name the new structure really has, so a caller can find it by
// that name.
TEST_F(PlacementOutcomeTest, RefusedNameGivesTheNameTheDrawingKept) {
    network->addStructure(manhole, {90, 90, 12}, 0, u"MH1");
    const PlacementOutcome out = Place(Struct(u"MH1", 0, 0));

    EXPECT_EQ(out.result, PlacementResult::Created);
    ASSERT_EQ(network->structures().size(), 2u);
    // The structure added directly comes first in the list, so index 1 is the one just placed.
    const std::u16string kept = network->structures()[1]->name();
    EXPECT_NE(kept, u"MH1");
    EXPECT_EQ(out.drawingName, kept);
    EXPECT_EQ(out.messages, (Messages{{1506, {u"MH1", kept}}}));
}

// NotImported appears here in three forms. A shape code without a section gives message 1302; a
// missing upstream structure gives neither size nor message; an existing pipe that refuses its end
// points still reports its size and name, because that pipe remains in the drawing.
TEST_F(PlacementOutcomeTest, PipeOutcomes) {
    sc::Structure* mh1 = network->addStructure(manhole, {0, 0, 12}, 0, u"MH1");
    sc::Structure* mh2 = network->addStructure(manhole, {50, 0, 12}, 0, u"MH2");
    ASSERT_TRUE(mh1 && mh2);
    struct Case {
        const char* desc;
        std::function<void(QlPipe&)> change;
        bool placedBefore;  // placed once already; placed again onto that pipe
        const char* fault;
        PlacementResult result;
        std::optional<PlacedSize> size;
        const char16_t* drawingName;
        Messages messages;
    };
    const PlacedSize exact300{u"Circ-A", {u"PID"}, {300}, {300}, true};
    // Wanted 250 and given 300, so the fit is not exact and message 1351 names both values.
    const PlacedSize larger300{u"Circ-A", {u"PID"}, {250}, {300}, false};
    const Case cases[] = {
        {"new, exact",
         [](QlPipe&) {},
         false,
         nullptr,
         PlacementResult::Created,
         exact300,
         u"P1",
         {}},
        {"new, larger part",
         [](QlPipe& p) { p.diameter = 250; },
         false,
         nullptr,
         PlacementResult::Created,
         larger300,
         u"P1",
         {{1351, {u"P1", 250.0, 300.0}}}},
        {"placed again as it is",
         [](QlPipe&) {},
         true,
         nullptr,
         PlacementResult::Unchanged,
         exact300,
         u"P1",
         {}},
        {"placed again lower",
         [](QlPipe& p) { p.usInvert = 8.9; },
         true,
         nullptr,
         PlacementResult::Updated,
         exact300,
         u"P1",
         {}},
        {"no size for the shape code",
         [](QlPipe& p) { p.shapeCode = 4; },
         false,
         nullptr,
         PlacementResult::NotImported,
         std::nullopt,
         u"",
         {{1302, {u"P1"}}}},
        {"no upstream structure in the file",
         [](QlPipe& p) { p.usStruct = nullptr; },
         false,
         nullptr,
         PlacementResult::NotImported,
         std::nullopt,
         u"",
         {}},
        {"existing pipe refuses its end points",
         [](QlPipe&) {},
         true,
         "SetPipeEndPoints",
         PlacementResult::NotImported,
         exact300,
         u"P1",
         {{1300, {u"P1"}}}},
    };
    for (const Case& c : cases) {
        for (sc::Pipe* p : network->pipes()) network->removePipe(p);
        // A copy, so that a change such as a null usStruct does not reach the next case.
        QlPipe record = pipe;
        IPipe* existing = nullptr;
        // The unchanged record is placed first. The lower case then moves the upstream invert from
        // 9.0 to 8.9, which is what turns Unchanged into Updated.
        if (c.placedBefore) {
            ASSERT_EQ(Place(record).result, PlacementResult::Created) << c.desc;
            ASSERT_EQ(network->pipes().size(), 1u);
            existing = network->pipes()[0];
        }
        c.change(record);
        if (c.fault) standin::SetFault(c.fault);

        const PlacementOutcome out = Place(record, existing);
        standin::ClearFaults();

        EXPECT_EQ(out.result, c.result) << c.desc;
        EXPECT_EQ(out.size, c.size) << c.desc;
        EXPECT_EQ(out.drawingName, c.drawingName) << c.desc;
        EXPECT_EQ(out.messages, c.messages) << c.desc;
    }
}
