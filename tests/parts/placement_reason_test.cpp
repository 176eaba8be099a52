// Why a structure's levels or an item's size could not be given: the depth
// range of a size against the file's cover and invert, and the reason line
// that placement reports after the refusal where the module can tell it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "parts/civil_session.h"
#include "parts/level_check.h"
#include "parts/part_catalog.h"
#include "parts/placement.h"
#include "tests/parts/placement_fixture.h"
#include "tests/session/host_setup.h"

namespace sc = standin::civil;
using Messages = std::vector<ReportedMessage>;

namespace {

// Checks how a refused level or a missing size is explained, first by calling the level check
// directly and then through the messages of a full placement. Each case builds its own host from a
// choice of these two catalogs and from the data of one structure size, because both the depth
// range and the presence of a catalog decide which reason is given. Reset must therefore run
// before a case uses the session, the catalogs, the network or the size pointer, and it replaces
// what the previous case left in them. Levels are in metres, while the sizes and their depth
// ranges are in millimetres.
const std::pair<std::string, std::string> kStructureCatalog = {
    "Structures", testhost::CatalogFile("sized_structures.xml")};
const std::pair<std::string, std::string> kPipeCatalog = {"Pipes",
                                                          testhost::CatalogFile("sized_pipes.xml")};

// The diameter of 1200 matches the round size that Reset puts in the parts list when SID is 1200,
// so no misfit message mixes with the ones under test.
QlStruct Record(double cover, double invert) {
    QlStruct s;
    s.name = u"MH1";
    s.diameter = 1200;
    s.coverLevel = cover;
    s.invertLevel = invert;
    return s;
}

class PlacementReasonTest : public ::testing::Test {
protected:
    // The refusal test sets a fault and does not clear it itself. Clearing here also covers a test
    // that an ASSERT leaves early.
    void TearDown() override { standin::ClearFaults(); }

    // A host with the catalogs given and a parts list "Standard" holding one
    // round structure size and one circular pipe size.
    void Reset(const std::vector<std::pair<std::string, std::string>>& catalogs,
               const sc::PartData& structureData) {
        // The host is replaced first, since the parts list, the network and the session below all
        // have to belong to the new document.
        testhost::ResetHost(testhost::ProfileRegistry(catalogs));
        sc::PartsList* list = doc().addPartsList(u"Standard");
        structureSize =
            list->addFamily(u"Cyl-A", sc::PartDomain::Structure, sc::kShapeCylinderStructure)
                ->addSize(u"Size 0", structureData);
        list->addFamily(u"Circ-A", sc::PartDomain::Pipe, sc::kShapeCircularPipe)
            ->addSize(u"Size 0", {{u"PID", 300.0}});
        network = doc().addNetwork(u"Net");
        // The catalogs are built again after each reset because they depend on the registry just
        // given; emplace destroys the one from the previous case.
        pipeCatalog.emplace(u"mm", u"Pipe_Domain", u"Pipe");
        structCatalog.emplace(u"mm", u"Structure_Domain", u"Struct_Junction");
        session = std::make_unique<CivilSession>();
        ASSERT_TRUE(session->OpenNetwork(u"Net"));
        ASSERT_EQ(session->SelectPartsList(u"Standard"), 1);
    }

    static sc::CivilDocument& doc() { return sc::ActiveDocument(); }
    // Opens the network again for each placement. If it cannot be opened the target is empty, and
    // placement then reports the item as not imported.
    PlacementTarget Target() {
        const std::optional<NetworkContents> net = session->OpenNetwork(u"Net");
        if (!net) return {};
        return {net->pipes, net->structures};
    }

    sc::PartSize* structureSize = nullptr;
    sc::Network* network = nullptr;
    std::optional<PartCatalog> pipeCatalog;
    std::optional<PartCatalog> structCatalog;
    std::unique_ptr<CivilSession> session;
};

}  // namespace

TEST_F(PlacementReasonTest, LevelsAreCheckedAgainstTheDepthRangeOfTheSize) {
    using R = LevelRefusal;
    // clang-format off
    const struct {
        const char* desc;
        double cover, invert;
        std::optional<double> least, greatest;  // mm
        R refusal;
        double limit;
    } cases[] = {
        {"inside the range", 10, 8, 1000, 3000, R::None, 0},
        {"shallower than the least", 10, 8, 2500, 3000, R::TooShallow, 2.5},
        {"deeper than the greatest", 10, 6, 1000, 3000, R::TooDeep, 3.0},
        {"exactly the least depth", 10, 7.5, 2500, 3000, R::None, 0},
        {"exactly the greatest depth", 10, 7, 1000, 3000, R::None, 0},
        {"no range given", 10, 0, std::nullopt, std::nullopt, R::None, 0},
        {"only a least depth", 10, 9.5, 1000, std::nullopt, R::TooShallow, 1.0},
        {"only a greatest depth", 10, 5, std::nullopt, 3000, R::TooDeep, 3.0},
        {"invert above the cover, whatever the range", 10, 10.5, 0, 3000, R::InvertAboveCover,
         10},
        {"invert at the cover with no least depth", 10, 10, std::nullopt, 3000, R::None, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        sc::PartData data{{u"SID", 1200.0}};
        // An end without a value is left out of the part data altogether, which is different from
        // giving it as 0.
        if (c.least) data[u"MinDepth"] = *c.least;
        if (c.greatest) data[u"MaxDepth"] = *c.greatest;
        Reset({kStructureCatalog}, data);
        AutoRef<IPartDataRecord> record;
        ASSERT_TRUE(HostSucceeded(structureSize->SizeData(record.put())));

        const LevelCheck check = CheckStructureLevels(Record(c.cover, c.invert), record.get());

        EXPECT_EQ(check.refusal, c.refusal);
        // The depth is reported for accepted levels too, and it may be negative: cover 10 and
        // invert 10.5 give -0.5.
        EXPECT_NEAR(check.depth, c.cover - c.invert, 1e-12);
        // The limit has a meaning only after a refusal, so it is not compared otherwise.
        if (c.refusal != R::None) {
            EXPECT_NEAR(check.limit, c.limit, 1e-12);
        }
    }
}

TEST_F(PlacementReasonTest, WithoutPartDataOnlyTheCoverLimitsTheInvert) {
    EXPECT_EQ(CheckStructureLevels(Record(10, 8), nullptr).refusal, LevelRefusal::None);
    EXPECT_EQ(CheckStructureLevels(Record(10, 10.001), nullptr).refusal,
              LevelRefusal::InvertAboveCover);
}

// The size allows depths from 1.5 to 4.0 under a cover of 10. Invert 9 gives depth 1.0, so 1453 is
// followed by 1460 with the limit 1.5 and the depth 1.0; invert 5 gives depth 5.0 and 1461. Invert
// 7 lies inside the range, so when the host refuses it no second line can be given.
TEST_F(PlacementReasonTest, RefusedLevelsAreFollowedByTheReasonTheSizeGives) {
    // clang-format off
    const struct {
        const char* desc;
        double invert;
        const char* fault;
        bool existing;
        Messages messages;
    } cases[] = {
        {"too shallow for the size", 9, nullptr, false,
         {{1453, {u"MH1", 9.0, 8.5}}, {1460, {u"MH1", 1.5, 1.0}}}},
        {"too deep for the size", 5, nullptr, false,
         {{1453, {u"MH1", 5.0, 8.5}}, {1461, {u"MH1", 4.0, 5.0}}}},
        {"an existing structure too deep", 5, nullptr, true,
         {{1453, {u"MH1", 5.0, 7.0}}, {1461, {u"MH1", 4.0, 5.0}}}},
        {"inside the range", 7, nullptr, false, {}},
        {"refused by the host for a reason of its own", 7, "FitStructureLevels", false,
         {{1453, {u"MH1", 7.0, 8.5}}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        Reset({kStructureCatalog},
              {{u"SID", 1200.0}, {u"MinDepth", 1500.0}, {u"MaxDepth", 4000.0}});
        sc::Structure* existing = nullptr;
        if (c.existing) {
            existing = network->addStructure(structureSize, {0, 0, 10}, 0, u"Old");
            ASSERT_NE(existing, nullptr);
            // Puts the bottom at 7, the level that message 1453 must then show as kept, where a
            // new structure shows 8.5.
            ASSERT_EQ(existing->fitLevels(u"Cyl-A", 10, 7), kHostOk);
        }
        if (c.fault) standin::SetFault(c.fault);
        QlStruct record = Record(10, c.invert);

        const Placed<IStructure> placed =
            PlaceStructure(record, *session, *structCatalog, Target(), existing);

        EXPECT_EQ(placed.outcome.messages, c.messages);
        // Refused levels do not remove a new structure, and an existing one is updated without
        // adding a second.
        EXPECT_EQ(network->structures().size(), 1u);
    }
}

TEST_F(PlacementReasonTest, NoSizeWithoutACatalogSaysSo) {
    // clang-format off
    const struct {
        const char* desc;
        bool structure;  // else a pipe
        int shapeCode;
        std::vector<std::pair<std::string, std::string>> catalogs;
        Messages messages;
    } cases[] = {
        {"structure, no structure catalog", true, 0, {kPipeCatalog},
         {{1402, {u"MH1"}}, {1463, {u"MH1"}}}},
        {"pipe, no pipe catalog", false, 0, {kStructureCatalog},
         {{1302, {u"P1"}}, {1462, {u"P1"}}}},
        {"rectangular pipe, no pipe catalog", false, 10, {kStructureCatalog},
         {{1302, {u"P1"}}, {1462, {u"P1"}}}},
        // The shape code alone explains it.
        {"pipe without a section, no pipe catalog", false, 5, {kStructureCatalog},
         {{1302, {u"P1"}}}},
        // The catalog was found: the parts list has no size for it.
        {"rectangular pipe, catalog found", false, 10, {kStructureCatalog, kPipeCatalog},
         {{1302, {u"P1"}}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        Reset(c.catalogs, {{u"SID", 1200.0}});
        QlStruct up = Record(10, 8);
        QlStruct down = Record(10, 7.5);
        down.name = u"MH2";
        down.easting = 50;
        Messages messages;
        if (c.structure) {
            messages =
                PlaceStructure(up, *session, *structCatalog, Target(), nullptr).outcome.messages;
            EXPECT_TRUE(network->structures().empty());
        } else {
            QlPipe pipe;
            pipe.name = u"P1";
            pipe.shapeCode = c.shapeCode;
            pipe.diameter = 300;
            // Shape codes from 9 up are rectangular and need a height beside the width, which is
            // held in diameter.
            pipe.height = c.shapeCode >= 9 ? 600 : 0;
            pipe.usStruct = &up;
            pipe.dsStruct = &down;
            // No end structures are given: placement stops at the size, so no message about
            // connections is expected.
            messages = PlacePipe(pipe, pipe.name, *session, *pipeCatalog, Target(), {}, nullptr)
                           .outcome.messages;
            EXPECT_TRUE(network->pipes().empty());
        }
        EXPECT_EQ(messages, c.messages);
    }
}
