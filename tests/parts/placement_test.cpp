// Placing structures and pipes in the stand-in drawing: size choice and
// misfit reports, creation and update, names, styles, levels, the pipe's
// vertical correction and its connections, and the messages it returns.
#include <gtest/gtest.h>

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

// Runs structures and pipes through placement and then reads the drawing back, comparing sizes,
// positions, levels, styles, names and connections with the record. Tests add the part sizes they
// need, prepare a session, place a record and check both the returned messages and the item in the
// network. The pipe fixture further down builds on this one and adds two fitted structures for a
// pipe to join. The last tests keep one session across several placements, to show that what it
// finds follows the changes that placement makes.
class PlacementTest : public placementtest::PlacementFixture {
protected:
    // There are two styles of each kind so a test can tell which one was applied: the session
    // selects the new ones, and the old ones are put on existing items or set as the host default.
    void SetUp() override {
        PlacementFixture::SetUp();
        newStyle = doc().addStyle(sc::StyleKind::Structure, u"New");
        oldStyle = doc().addStyle(sc::StyleKind::Structure, u"Old");
        newPipeStyle = doc().addStyle(sc::StyleKind::Pipe, u"New Pipe");
        oldPipeStyle = doc().addStyle(sc::StyleKind::Pipe, u"Old Pipe");
    }

    // Adds to the family if the list already has it, so repeated calls with one part id give
    // several sizes of one family. The shape is used only when the family is created.
    sc::PartSize* AddSize(const std::u16string& partId, const char16_t* shape,
                          const sc::PartData& data) {
        sc::PartFamily* family = list->findFamily(partId);
        if (!family) {
            // One side is made a string so that the text is compared and not the addresses of the
            // constants.
            const bool pipe = shape == std::u16string(sc::kShapeCircularPipe) ||
                              shape == std::u16string(sc::kShapeRectangularPipe);
            family = list->addFamily(
                partId, pipe ? sc::PartDomain::Pipe : sc::PartDomain::Structure, shape);
        }
        // Numbers the sizes by how many the family already holds: Size 0, then Size 1. A single
        // digit is enough for the one or two sizes a test adds.
        std::u16string name = u"Size " + std::u16string(1, char16_t(u'0' + family->sizes().size()));
        sc::PartSize* size = family->addSize(name, data);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return the size.
        EXPECT_NE(size, nullptr);
        return size;
    }

    // A session prepared as the dialog leaves it: network, parts list, styles.
    std::unique_ptr<CivilSession> Session(bool withStyles = true) {
        auto session = NetSession();
        // Without a selected style a new item keeps the one the host gives it, which one test
        // relies on.
        if (withStyles) {
            session->SelectStructureStyle(u"New");
            session->SelectPipeStyle(u"New Pipe");
        }
        return session;
    }

    // A width of 0 means round and any other width means a box. The cover level is 10, and the
    // tests expect the bottom at 8.
    static QlStruct Struct(const std::u16string& name, double x, double y, double diameter = 1200,
                           double width = 0) {
        return placementtest::StructRecord(name, x, y, diameter, width, 10);
    }

    // Places the record as a new structure of "Net" or as the existing one.
    Placed<IStructure> Place(CivilSession& session, const QlStruct& record,
                             IStructure* existing = nullptr, const PartCatalog* catalog = nullptr) {
        // A test that resets the host passes a catalog of its own, since the fixture's was made
        // for the host that SetUp prepared.
        return PlaceStructure(record, session, catalog ? *catalog : *structCatalog,
                              NetTarget(session), existing);
    }

    sc::Style *newStyle = nullptr, *oldStyle = nullptr;
    sc::Style *newPipeStyle = nullptr, *oldPipeStyle = nullptr;
};

}  // namespace

// The limit itself is still accepted: 1499.99 is 0.01 away from 1500 and gives no message, while
// 1499.98 is 0.02 away and does. In each case the same 1500 part is placed.
TEST_F(PlacementTest, RoundStructureMisfitIsReportedAboveOneHundredthOnly) {
    AddSize(u"Cyl-A", sc::kShapeCylinderStructure, {{u"SID", 1500.0}});
    struct Case {
        double wanted;
        Messages messages;
    };
    const Case cases[] = {
        {1200, {{1451, {u"MH1", 1200.0, 1500.0}}}},
        {1499.98, {{1451, {u"MH1", 1499.98, 1500.0}}}},
        {1499.99, {}},
        {1500, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        // Starts the command line record empty, so the check below covers this placement alone.
        standin::ClearCommandLineRecord();
        // Frees the name MH1 and lets each case expect exactly one structure.
        for (sc::Structure* s : network->structures()) network->removeStructure(s);
        auto session = Session();
        const Placed<IStructure> placedItem = Place(*session, Struct(u"MH1", 5, 5, c.wanted));
        EXPECT_EQ(placedItem.outcome.messages, c.messages);
        // Messages are data for the caller: placing prints nothing.
        EXPECT_TRUE(standin::CommandLineRecord().empty());
        ASSERT_EQ(network->structures().size(), 1u);
        sc::Structure* placed = network->structures()[0];
        EXPECT_EQ(placed->name(), u"MH1");
        EXPECT_EQ(placed->partId(), u"Cyl-A");
        EXPECT_DOUBLE_EQ(placed->position().x, 5);
        EXPECT_DOUBLE_EQ(placed->topLevel(), 10);
        EXPECT_DOUBLE_EQ(placed->bottomLevel(), 8);
        EXPECT_EQ(placed->style(), newStyle);
        EXPECT_EQ(placedItem.item.get(), static_cast<IStructure*>(placed));
    }
}

// Message 1452 lists the wanted pair first and the given pair second. The record's 1200 fits SIW,
// but its 1500 does not fit SIL 1800, and one side that differs is enough for the report.
TEST_F(PlacementTest, BoxStructureMisfitShowsBothPairs) {
    AddSize(u"Box-A", sc::kShapeBoxStructure, {{u"SIW", 1200.0}, {u"SIL", 1800.0}});
    auto session = Session();
    EXPECT_EQ(Place(*session, Struct(u"MH1", 0, 0, 1200, 1500)).outcome.messages,
              (Messages{{1452, {u"MH1", 1200.0, 1500.0, 1200.0, 1800.0}}}));
    ASSERT_EQ(network->structures().size(), 1u);
    EXPECT_EQ(network->structures()[0]->partId(), u"Box-A");
}

// The existing structure differs from the record in size, place, rotation, name and top level, and
// each of these must follow the record. Its style must not, although the session has another one
// selected. A move of just 0.005 is still applied exactly.
TEST_F(PlacementTest, ExistingStructureIsResizedMovedAndKeepsItsStyle) {
    sc::PartSize* small = AddSize(u"Cyl-A", sc::kShapeCylinderStructure, {{u"SID", 1000.0}});
    sc::PartSize* fitting = AddSize(u"Cyl-A", sc::kShapeCylinderStructure, {{u"SID", 1200.0}});
    sc::Structure* existing = network->addStructure(small, {1, 1, 12}, 0.5, u"Old name");
    ASSERT_NE(existing, nullptr);
    ASSERT_EQ(existing->setStyle(oldStyle), kHostOk);
    auto session = Session();
    const Placed<IStructure> placed = Place(*session, Struct(u"MH1", 1.005, 0.995), existing);
    EXPECT_TRUE(placed.outcome.messages.empty());
    EXPECT_EQ(placed.item.get(), static_cast<IStructure*>(existing));
    EXPECT_EQ(network->structures().size(), 1u);
    EXPECT_EQ(existing->size(), fitting);
    EXPECT_EQ(existing->name(), u"MH1");
    EXPECT_DOUBLE_EQ(existing->position().x, 1.005);
    EXPECT_DOUBLE_EQ(existing->rotation(), 0);
    EXPECT_EQ(existing->style(), oldStyle);
    EXPECT_DOUBLE_EQ(existing->topLevel(), 10);
    EXPECT_DOUBLE_EQ(existing->bottomLevel(), 8);
}

// The host default is set before both structures are made. The reference is added without
// placement, so its style is the one the host gives by itself, and the placed structure must have
// the same.
TEST_F(PlacementTest, NewStructureWithoutSelectedStyleKeepsTheHostStyle) {
    sc::PartSize* size = AddSize(u"Cyl-A", sc::kShapeCylinderStructure, {{u"SID", 1200.0}});
    doc().setDefaultStyle(sc::StyleKind::Structure, oldStyle);
    sc::Structure* reference = network->addStructure(size, {100, 100, 10}, 0, u"Reference");
    auto session = Session(false);
    Place(*session, Struct(u"MH1", 0, 0));
    sc::Structure* placed = network->findStructure(u"MH1");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->style(), reference->style());
}

// The name MH1 is taken by another structure, so the new one keeps a name from the host. Style and
// levels are checked because they must still be applied after the refusal.
TEST_F(PlacementTest, RefusedStructureNameIsReportedAndTheRestStillApplied) {
    sc::PartSize* size = AddSize(u"Cyl-A", sc::kShapeCylinderStructure, {{u"SID", 1200.0}});
    network->addStructure(size, {0, 0, 10}, 0, u"MH1");
    auto session = Session();
    const Messages messages = Place(*session, Struct(u"MH1", 50, 50)).outcome.messages;
    ASSERT_EQ(network->structures().size(), 2u);
    sc::Structure* placed = network->structures()[1];
    EXPECT_NE(placed->name(), u"MH1");
    EXPECT_EQ(messages, (Messages{{1506, {u"MH1", placed->name()}}}));
    EXPECT_EQ(placed->style(), newStyle);
    EXPECT_DOUBLE_EQ(placed->bottomLevel(), 8);
}

// The outcomes differ in what stays behind. Without a size, or when creation is refused, the
// network stays empty. With refused levels the structure remains: the invert 10.5 lies above the
// cover 10, and message 1453 gives the wanted 10.5 and the level 9.0. No further reason line
// follows it.
TEST_F(PlacementTest, StructureFailuresAndTheirReports) {
    struct Case {
        const char* desc;
        bool withSize;
        const char* fault;  // operation made to fail, or null
        double invert;
        Messages messages;
        std::size_t structures;
    };
    const Case cases[] = {
        {"no size in the parts list", false, nullptr, 8, {{1402, {u"MH1"}}}, 0},
        {"creation gives no structure", true, "AddStructure", 8, {{1502, {u"MH1"}}}, 0},
        {"levels refused", true, nullptr, 10.5, {{1453, {u"MH1", 10.5, 9.0}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // A new host for each case, because the first needs a parts list with no family at all.
        // The list and network pointers from SetUp belong to the old document, so they are set
        // again below.
        testhost::ResetHost(testhost::ProfileRegistry(
            {{"Structures", testhost::CatalogFile("sized_structures.xml")}}));
        list = doc().addPartsList(u"Standard");
        network = doc().addNetwork(u"Net");
        if (c.withSize) AddSize(u"Cyl-A", sc::kShapeCylinderStructure, {{u"SID", 1200.0}});
        // Built after the reset, so that it reads the registry of the new host.
        PartCatalog catalog{u"mm", u"Structure_Domain", u"Struct_Junction"};
        // No style is selected, since those added in SetUp went with the old document.
        auto session = Session(false);
        if (c.fault) standin::SetFault(c.fault);
        QlStruct record = Struct(u"MH1", 0, 0);
        record.invertLevel = c.invert;
        EXPECT_EQ(Place(*session, record, nullptr, &catalog).outcome.messages, c.messages);
        EXPECT_EQ(network->structures().size(), c.structures);
    }
}

namespace {

// Two structures 50 apart and the pipe record between them.
struct PipeScene {
    // Kept in the scene beside the pipe, which points to them: a test that changes up or down also
    // changes what placement reads through the pipe.
    QlStruct up = MakeStruct(u"MH1", 0, 0);
    QlStruct down = MakeStruct(u"MH2", 50, 0);
    QlPipe pipe;

    static QlStruct MakeStruct(const std::u16string& name, double x, double y) {
        return placementtest::StructRecord(name, x, y, 1200, 0, 12);
    }
    // Takes the addresses of this object's own members, so a copied scene would hold a pipe that
    // still points to the structures of the first one.
    PipeScene() : pipe(placementtest::PipeRecord(&up, &down)) {}
};

}  // namespace

// Adds what a pipe needs at its ends: two round structures at x 0 and 50, put into the network
// directly so that structure placement has no part in a pipe result.
class PipePlacementTest : public PlacementTest {
protected:
    void SetUp() override {
        PlacementTest::SetUp();
        structureSize = AddSize(u"Cyl-A", sc::kShapeCylinderStructure, {{u"SID", 1200.0}});
        mh1 = network->addStructure(structureSize, {0, 0, 12}, 0, u"MH1");
        mh2 = network->addStructure(structureSize, {50, 0, 12}, 0, u"MH2");
        // Fixes top 12 and bottom 8, the levels that must still be there after a pipe has been
        // connected.
        ASSERT_EQ(mh1->fitLevels(u"Cyl-A", 12, 8), kHostOk);
        ASSERT_EQ(mh2->fitLevels(u"Cyl-A", 12, 8), kHostOk);
    }
    // Places the record as a new pipe of "Net" or as the existing one,
    // connected to the structures given for its ends (MH1 and MH2 unless
    // told otherwise).
    Placed<IPipe> Place(CivilSession& session, const QlPipe& record, IPipe* existing = nullptr,
                        std::optional<PipeEndStructures> ends = std::nullopt) {
        // Leaving ends out means both structures, whereas passing a pair with a null in it means
        // that this end has none. The two must stay distinct for the test of an unconnected start.
        return PlacePipe(record, record.name, session, *pipeCatalog, NetTarget(session),
                         ends.value_or(PipeEndStructures{mh1, mh2}), existing);
    }
    // Gives null for an empty network, so callers check the result before using it. More than one
    // pipe fails the test but still returns the first.
    sc::Pipe* OnlyPipe() {
        EXPECT_EQ(network->pipes().size(), 1u);
        return network->pipes().empty() ? nullptr : network->pipes()[0];
    }

    sc::PartSize* structureSize = nullptr;
    sc::Structure* mh1 = nullptr;
    sc::Structure* mh2 = nullptr;
    PipeScene scene;
};

// The wanted 300 pipe with its invert at 9.0 has its centre at 9.15. The 375 part is 75 mm larger,
// so the centre goes up by half of that, 0.0375, to 9.1875, and the bottom of the pipe stays at
// 9.0. The same correction applies at both ends, which keeps the fall.
TEST_F(PipePlacementTest, LargerCircularPartIsMovedUpToKeepTheInverts) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 375.0}});
    auto session = Session();
    const Placed<IPipe> placed = Place(*session, scene.pipe);
    EXPECT_EQ(placed.outcome.messages, (Messages{{1351, {u"P1", 300.0, 375.0}}}));
    sc::Pipe* pipe = OnlyPipe();
    EXPECT_EQ(placed.item.get(), static_cast<IPipe*>(pipe));
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->name(), u"P1");
    EXPECT_NEAR(pipe->start().z, 9.0 + 0.15 + 0.0375, 1e-12);
    EXPECT_NEAR(pipe->end().z, 8.5 + 0.15 + 0.0375, 1e-12);
    EXPECT_DOUBLE_EQ(pipe->end().x, 50);
    EXPECT_EQ(pipe->connection(0), mh1);
    EXPECT_EQ(pipe->connection(1), mh2);
    EXPECT_EQ(pipe->style(), newPipeStyle);
    EXPECT_EQ(pipe->resetOption(), std::optional<std::int32_t>(0));
}

// The name is passed apart from the record, as a caller may want one that differs from the file's.
// The pipe, the outcome and the messages all have to use the given name.
TEST_F(PipePlacementTest, PipeGetsTheNameGivenAndItsMessagesUseIt) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 375.0}});
    auto session = Session();
    const Placed<IPipe> placed = PlacePipe(scene.pipe, u"SW P1", *session, *pipeCatalog,
                                           NetTarget(*session), {mh1, mh2}, nullptr);
    EXPECT_EQ(placed.outcome.messages, (Messages{{1351, {u"SW P1", 300.0, 375.0}}}));
    EXPECT_EQ(placed.outcome.drawingName, u"SW P1");
    ASSERT_NE(OnlyPipe(), nullptr);
    EXPECT_EQ(OnlyPipe()->name(), u"SW P1");
    EXPECT_EQ(scene.pipe.name, u"P1");  // the record keeps the file's number
}

// An empty target gives the same numbers as a creation the host refuses: 1300 for the pipe and
// 1502 for the structure. The two structures counted at the end are those from SetUp.
TEST_F(PipePlacementTest, WithoutTargetCollectionsNothingIsCreatedAndItIsReported) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 300.0}});
    auto session = Session();
    const Placed<IPipe> pipe = PlacePipe(scene.pipe, u"P1", *session, *pipeCatalog,
                                         PlacementTarget{}, {mh1, mh2}, nullptr);
    const Placed<IStructure> structure = PlaceStructure(
        PipeScene::MakeStruct(u"MH9", 70, 0), *session, *structCatalog, PlacementTarget{}, nullptr);
    EXPECT_EQ(pipe.outcome.result, PlacementResult::NotImported);
    EXPECT_EQ(pipe.outcome.messages, (Messages{{1300, {u"P1"}}}));
    EXPECT_EQ(structure.outcome.result, PlacementResult::NotImported);
    EXPECT_EQ(structure.outcome.messages, (Messages{{1502, {u"MH9"}}}));
    EXPECT_TRUE(network->pipes().empty());
    EXPECT_EQ(network->structures().size(), 2u);
}

// For a rectangular part the height alone decides the vertical position. Wanted 900 and given
// 1000, the centre goes from 9.45 up by 0.05 to 9.5; with equal heights and a different width
// there is no move, but the misfit is still reported. When the inner diameter cannot be read the
// result is 9.0 + 0.375 / 2 = 9.1875, so the position already rests on the chosen section.
TEST_F(PipePlacementTest, SectionCheckAndVerticalCorrection) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 375.0}});
    AddSize(u"Rect-A", sc::kShapeRectangularPipe, {{u"PIW", 700.0}, {u"PIH", 1000.0}});
    struct Case {
        const char* desc;
        int shapeCode;
        double diameter, height;
        const char* fault;
        Messages messages;
        double startZ;
    };
    // clang-format off
    const Case cases[] = {
        {"rectangular part matching in height only: moved by 0", 12, 600, 1000, nullptr,
         {{1352, {u"P1", 600.0, 1000.0, 700.0, 1000.0}}}, 9.5},
        {"lowest rectangular shape code, part higher: moved by half the difference", 9, 700, 900,
         nullptr, {{1352, {u"P1", 700.0, 900.0, 700.0, 1000.0}}}, 9.5},
        {"inner diameter unreadable: no check, no move, on the chosen section", 0, 300, 0,
         "PipeInnerDiameter", {}, 9.1875},
        {"exact circular part: no report", 0, 375, 0, nullptr, {}, 9.1875},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        for (sc::Pipe* p : network->pipes()) network->removePipe(p);
        // Clears the fault of the previous case before the new session is made; the fault of this
        // case is set after it.
        standin::ClearFaults();
        auto session = Session();
        if (c.fault) standin::SetFault(c.fault);
        // The scene's record is changed in place, so each case sets all three values and nothing
        // is left from the one before.
        scene.pipe.shapeCode = c.shapeCode;
        scene.pipe.diameter = c.diameter;
        scene.pipe.height = c.height;
        EXPECT_EQ(Place(*session, scene.pipe).outcome.messages, c.messages);
        sc::Pipe* pipe = OnlyPipe();
        ASSERT_NE(pipe, nullptr);
        EXPECT_NEAR(pipe->start().z, c.startZ, 1e-12);
    }
}

// However far the wanted size lies from every part, the pipe lies on the
// file's inverts: its centre line is the invert plus half the section of the
// part it was given, and its fall is the file's.
TEST_F(PipePlacementTest, AWantedSizeFarFromEveryPartKeepsTheInverts) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 300.0}});
    AddSize(u"Circ-B", sc::kShapeCircularPipe, {{u"PID", 1500.0}});
    // Reaches close to the largest double, where squaring the value would overflow. A centre
    // worked out from the wanted size would also lose the invert: half of 1e20 mm is 5e16 m, where
    // neighbouring doubles are 8 apart, so 9.0 could not be kept and a later correction could not
    // bring it back.
    for (double diameter : {1e5, 1e19, 1e20, 1e100, 1e308}) {
        SCOPED_TRACE(diameter);
        for (sc::Pipe* p : network->pipes()) network->removePipe(p);
        auto session = Session();
        scene.pipe.diameter = diameter;
        Place(*session, scene.pipe);
        sc::Pipe* pipe = OnlyPipe();
        ASSERT_NE(pipe, nullptr);
        ASSERT_TRUE(pipe->innerDiameter().has_value());
        // Reads the size from the pipe itself, so the test holds whichever of the two parts was
        // chosen.
        const double half = *pipe->innerDiameter() / 2;
        EXPECT_NEAR(pipe->start().z, 9.0 + half, 1e-9);
        EXPECT_NEAR(pipe->end().z, 8.5 + half, 1e-9);
    }
}

TEST_F(PipePlacementTest, StartOnNoStructureIsReportedAndTheEndStillConnected) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 300.0}});
    scene.up.easting = 0.25;
    scene.up.northing = -1.5;
    auto session = Session();
    // No drawing structure became the file's MH1; MH1 of the drawing stands
    // elsewhere and is not taken.
    EXPECT_EQ(
        Place(*session, scene.pipe, nullptr, PipeEndStructures{nullptr, mh2}).outcome.messages,
        (Messages{{1353, {u"P1", u"MH1", 0.25, -1.5}}}));
    sc::Pipe* pipe = OnlyPipe();
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->connection(0), nullptr);
    EXPECT_EQ(pipe->connection(1), mh2);
}

// The downstream invert of 7.5 lies half a metre below the bottom of MH2. Connecting must neither
// fail nor lower the structure to meet the pipe.
TEST_F(PipePlacementTest, ConnectingKeepsTheStructureLevels) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 300.0}});
    scene.pipe.dsInvert = 7.5;  // below the structure's bottom
    auto session = Session();
    EXPECT_TRUE(Place(*session, scene.pipe).outcome.messages.empty());
    EXPECT_EQ(OnlyPipe()->connection(1), mh2);
    EXPECT_DOUBLE_EQ(mh2->topLevel(), 12);
    EXPECT_DOUBLE_EQ(mh2->bottomLevel(), 8);
}

// The fault is tied to the name MH2, so the start connects without a message and 1354 is given for
// the end alone. The pipe itself stays in the network, with that end left open.
TEST_F(PipePlacementTest, ConnectionFailsWhenTheStructureCannotBeRead) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 300.0}});
    auto session = Session();
    standin::SetFaultForName("StructureTopLevel", u"MH2");
    EXPECT_EQ(Place(*session, scene.pipe).outcome.messages,
              (Messages{{1354, {u"P1", u"MH2", 50.0, 0.0}}}));
    EXPECT_EQ(OnlyPipe()->connection(1), nullptr);
}

TEST_F(PipePlacementTest, ExistingPipeIsUpdatedAndKeepsItsStyle) {
    sc::PartSize* small = AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 225.0}});
    sc::PartSize* fitting = AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 300.0}});
    sc::Pipe* existing = network->addPipe(small, {50, 0, 7}, {0, 0, 6}, u"Old");
    ASSERT_NE(existing, nullptr);
    ASSERT_EQ(existing->setStyle(oldPipeStyle), kHostOk);
    auto session = Session();
    EXPECT_TRUE(Place(*session, scene.pipe, existing).outcome.messages.empty());
    EXPECT_EQ(OnlyPipe(), existing);
    EXPECT_EQ(existing->size(), fitting);
    EXPECT_EQ(existing->name(), u"P1");
    EXPECT_EQ(existing->style(), oldPipeStyle);
    EXPECT_DOUBLE_EQ(existing->start().x, 0);
    EXPECT_NEAR(existing->start().z, 9.15, 1e-12);
    EXPECT_EQ(existing->connection(0), mh1);
}

// Two cases leave no trace of the pipe but differ in what is said: a refused creation gives 1300,
// while a record without an upstream structure is skipped without any message. A taken name still
// leaves the new pipe in place, so two pipes are counted.
TEST_F(PipePlacementTest, PipeFailuresAndTheirReports) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 300.0}});
    sc::PartSize* pipeSize = list->findFamily(u"Circ-A")->sizes()[0];
    struct Case {
        const char* desc;
        int shapeCode;
        const char* fault;
        bool nameTaken;
        bool withUpstream;
        Messages messages;
        std::size_t pipes;  // in the network afterwards
    };
    const Case cases[] = {
        {"shape code without a size", 5, nullptr, false, true, {{1302, {u"P1"}}}, 0},
        {"creation refused", 0, "AddPipe", false, true, {{1300, {u"P1"}}}, 0},
        {"name taken", 0, nullptr, true, true, {{1506, {u"P1", u"Pipe - (1)"}}}, 2},
        {"no upstream structure in the file", 0, nullptr, false, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        for (sc::Pipe* p : network->pipes()) network->removePipe(p);
        // Has to come before the pipe that takes the name is added, because the previous case made
        // AddPipe fail.
        standin::ClearFaults();
        // Laid 100 away from the scene, so that the name is the one thing the two pipes have in
        // common.
        if (c.nameTaken) network->addPipe(pipeSize, {0, 100, 9}, {50, 100, 8}, u"P1");
        auto session = Session();
        if (c.fault) standin::SetFault(c.fault);
        QlPipe record = scene.pipe;
        record.shapeCode = c.shapeCode;
        if (!c.withUpstream) record.usStruct = nullptr;
        EXPECT_EQ(Place(*session, record).outcome.messages, c.messages);
        EXPECT_EQ(network->pipes().size(), c.pipes);
    }
}

// Code 0 searches the circular sizes and codes from 9 up the rectangular ones; -1, 1 and 8 find
// nothing even though the list holds both shapes. Testing 8 beside 9 fixes the point where the
// rectangular codes begin.
TEST_F(PipePlacementTest, ShapeCodeDecidesTheSectionSearchedFor) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 300.0}});
    AddSize(u"Rect-A", sc::kShapeRectangularPipe, {{u"PIW", 300.0}, {u"PIH", 200.0}});
    struct Case {
        int shapeCode;
        double height;
        const char16_t* partId;  // null: not placed, message 1302
    };
    const Case cases[] = {
        {-1, 0, nullptr},  {0, 0, u"Circ-A"},   {1, 200, nullptr},
        {8, 200, nullptr}, {9, 200, u"Rect-A"}, {40, 200, u"Rect-A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shapeCode);
        for (sc::Pipe* p : network->pipes()) network->removePipe(p);
        auto session = Session();
        QlPipe record = scene.pipe;
        record.shapeCode = c.shapeCode;
        record.height = c.height;
        const Messages messages = Place(*session, record).outcome.messages;
        if (!c.partId) {
            EXPECT_EQ(messages, (Messages{{1302, {u"P1"}}}));
            EXPECT_TRUE(network->pipes().empty());
            continue;
        }
        EXPECT_TRUE(messages.empty());
        sc::Pipe* pipe = OnlyPipe();
        ASSERT_NE(pipe, nullptr);
        EXPECT_EQ(pipe->partId(), c.partId);
        // Half the section in metres is the size in millimetres times 0.0005. The height counts if
        // there is one: 200 gives 9.1, and the circular 300 gives 9.15.
        EXPECT_NEAR(pipe->start().z, 9.0 + (c.height != 0 ? c.height : 300) * 0.0005, 1e-12);
    }
}

// Shows the order of the steps on an existing pipe: the end points come before the name and the
// connections, so after a refusal the pipe is still called Old and is joined to nothing. The
// returned item is null even though the pipe exists.
TEST_F(PipePlacementTest, RefusedEndPointsOfAnExistingPipeStopThePlacement) {
    sc::PartSize* size = AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 300.0}});
    sc::Pipe* existing = network->addPipe(size, {50, 0, 7}, {0, 0, 6}, u"Old");
    ASSERT_NE(existing, nullptr);
    auto session = Session();
    standin::SetFault("SetPipeEndPoints");
    const Placed<IPipe> placed = Place(*session, scene.pipe, existing);
    EXPECT_EQ(placed.outcome.messages, (Messages{{1300, {u"P1"}}}));
    EXPECT_EQ(placed.item.get(), nullptr);
    EXPECT_EQ(existing->name(), u"Old");
    EXPECT_EQ(existing->connection(0), nullptr);
}

// A session that has already searched the drawing must not answer from what it knew then. After
// each placement the item has to be found at its new place and under its new name, and no longer
// under the old ones.
TEST_F(PlacementTest, PlacedStructuresAreFoundWhereTheyNowStandByASessionThatFoundBefore) {
    AddSize(u"Cyl-A", sc::kShapeCylinderStructure, {{u"SID", 1200.0}});
    auto session = Session();
    EXPECT_FALSE(session->StructureStandingAt({20, 5}));  // the session now knows the drawing

    Place(*session, Struct(u"MH3", 20, 5));
    ASSERT_EQ(network->structures().size(), 1u);
    IStructure* placed = network->structures()[0];
    // The point asked for is off by 0.005 in both directions and must still find the structure, so
    // the search allows a small distance.
    std::optional<FoundItem<IStructure>> found = session->StructureStandingAt({20.005, 4.995});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.get(), placed);
    EXPECT_EQ(found->network, u"Net");
    found = session->StructureNamedIn(u"Net", u"MH3");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.get(), placed);

    // Updated as the existing structure: moved and renamed.
    Place(*session, Struct(u"MH4", 30, 5), placed);
    // The old place and the old name are both checked, because an entry left behind for either
    // would lead a later search to a structure that has moved or been renamed.
    EXPECT_FALSE(session->StructureStandingAt({20, 5}));
    EXPECT_FALSE(session->StructureNamedIn(u"Net", u"MH3"));
    found = session->StructureStandingAt({30, 5});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.get(), placed);
    found = session->StructureNamedIn(u"Net", u"MH4");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.get(), placed);
}

// The same rule for pipes, which are found by their two ends as well as by name.
TEST_F(PipePlacementTest, PlacedPipesAreFoundByEndsAndNameByASessionThatFoundBefore) {
    AddSize(u"Circ-A", sc::kShapeCircularPipe, {{u"PID", 300.0}});
    auto session = Session();
    EXPECT_FALSE(session->PipeJoining({0, 0}, {50, 0}));

    Place(*session, scene.pipe);
    sc::Pipe* placed = OnlyPipe();
    ASSERT_NE(placed, nullptr);
    // The ends are given in the opposite order to the pipe's direction, which must make no
    // difference.
    std::optional<FoundItem<IPipe>> found = session->PipeJoining({50, 0}, {0, 0});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.get(), placed);
    EXPECT_EQ(found->network, u"Net");
    found = session->PipeNamedIn(u"Net", u"P1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.get(), placed);

    // Placed again as the existing pipe under another name, between other ends.
    scene.pipe.name = u"P2";
    scene.down.easting = 40;
    // MH2 is moved to x 40 through the same session before the pipe is placed again, so the
    // structure already stands where the pipe will end. The pipe record needs no change for this,
    // as it points to scene.down.
    PlaceStructure(scene.down, *session, *structCatalog, NetTarget(*session), mh2);
    Place(*session, scene.pipe, placed);
    EXPECT_FALSE(session->PipeNamedIn(u"Net", u"P1"));
    EXPECT_FALSE(session->PipeJoining({0, 0}, {50, 0}));
    found = session->PipeNamedIn(u"Net", u"P2");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.get(), placed);
    found = session->PipeJoining({0, 0}, {40, 0});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.get(), placed);
}
