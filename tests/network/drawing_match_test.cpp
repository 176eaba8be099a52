// Which drawing item represents a model pipe or structure: the searches by
// ends or position and by name, their order and the networks they cover,
// and that the overview and the import run agree on the item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "network/drawing_match.h"
#include "network/network_importer.h"
#include "tests/network/import_host.h"
#include "tests/network/one_pipe_model.h"

namespace {

using namespace importtest;

constexpr double kEps = 1e-9;

// A drawing pipe of the scene: its network, name and plan ends.
struct DrawnPipe {
    const char16_t* network;
    const char16_t* name;
    double x0, y0, x1, y1;
};

struct PipeCase {
    const char* desc;
    std::vector<DrawnPipe> drawing;  // networks are created in order of first mention
    const char16_t* prefix;          // as the import applies it
    PipeFoundBy foundBy;
    const char16_t* foundName;     // name of the pipe found; null when none
    const char16_t* network;       // the current network afterwards (found: the pipe's)
    const char16_t* importedName;  // the name the import gives the pipe
};

// The model pipe "P" from A at (0, 0) to B at (10, 0).
// clang-format off
const PipeCase kPipeCases[] = {
    {"joined by its ends", {{u"N", u"Q", 0, 0, 10, 0}}, u"SW ", PipeFoundBy::Ends, u"Q", u"N",
     u"P"},
    {"joined by its ends the other way round", {{u"N", u"Q", 10, 0, 0, 0}}, u"SW ",
     PipeFoundBy::Ends, u"Q", u"N", u"P"},
    {"ends before names", {{u"N", u"SW P", 5, 5, 20, 0}, {u"N", u"Q", 0, 0, 10, 0}}, u"SW ",
     PipeFoundBy::Ends, u"Q", u"N", u"P"},
    {"by the prefixed name", {{u"N", u"SW P", 0.5, 0, 20, 0}}, u"SW ",
     PipeFoundBy::PrefixedName, u"SW P", u"N", u"SW P"},
    {"by the plain name", {{u"N", u"P", 0.5, 0, 20, 0}}, u"SW ", PipeFoundBy::PlainName, u"P",
     u"N", u"SW P"},
    {"both names present: the prefixed one", {{u"N", u"P", 0, 5, 10, 5}, {u"N", u"SW P", 0, 9, 10, 9}},
     u"SW ", PipeFoundBy::PrefixedName, u"SW P", u"N", u"SW P"},
    {"prefixed name in another network than the plain one",
     {{u"First", u"P", 0, 5, 10, 5}, {u"Second", u"SW P", 0, 9, 10, 9}}, u"SW ",
     PipeFoundBy::PrefixedName, u"SW P", u"Second", u"SW P"},
    {"by name in another network than the last",
     {{u"First", u"P", 0, 5, 10, 5}, {u"Second", u"Other", 50, 50, 60, 60}}, u"SW ",
     PipeFoundBy::PlainName, u"P", u"First", u"SW P"},
    {"without a prefix the name is the plain one", {{u"N", u"P", 0.5, 0, 20, 0}}, u"",
     PipeFoundBy::PlainName, u"P", u"N", u"P"},
    {"a name with the prefix's letters but not its space", {{u"N", u"SWP", 0.5, 0, 20, 0}},
     u"SW ", PipeFoundBy::None, nullptr, u"N", u"SW P"},
    {"nothing matches", {{u"First", u"Other", 50, 50, 60, 60}, {u"Last", u"X", 0, 1, 10, 1}},
     u"SW ", PipeFoundBy::None, nullptr, u"Last", u"SW P"},
};
// clang-format on

class DrawingMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHost();
        ASSERT_TRUE(scratch.ok());
    }
    void TearDown() override { standin::ClearFaults(); }

    static sc::PartSize* Pipe300() {
        return Doc().findSize(u"Standard", u"Concrete Pipe", u"Pipe 300");
    }
    static sc::PartSize* Manhole1200() {
        return Doc().findSize(u"Standard", u"Round Manhole", u"Manhole 1200");
    }

    static void Draw(const std::vector<DrawnPipe>& pipes) {
        for (const DrawnPipe& p : pipes) {
            sc::Network* net = Doc().findNetwork(p.network);
            if (!net) net = Doc().addNetwork(p.network);
            ASSERT_NE(net->addPipe(Pipe300(), {p.x0, p.y0, 9}, {p.x1, p.y1, 8.9}, p.name), nullptr)
                << standin::ToUtf8(p.name);
        }
    }

    static std::size_t PipesInDrawing() {
        std::size_t count = 0;
        for (sc::Network* n : Doc().networks()) count += n->pipes().size();
        return count;
    }

    static std::u16string CurrentNetworkName(CivilSession& session) {
        AutoString name;
        if (!session.currentNetwork || !HostSucceeded(session.currentNetwork->NetworkName(&name)))
            return u"(none)";
        return name;
    }

    ScratchDirectory scratch;
};

TEST_F(DrawingMatchTest, PipeIsFoundByItsEndsThenByThePrefixedNameThenByThePlainName) {
    for (const PipeCase& c : kPipeCases) {
        SCOPED_TRACE(c.desc);
        ResetHost();
        Draw(c.drawing);
        NetworkImporter importer;
        OnePipeModel(importer);
        const QlPipe& record = *importer.pipes.GetAt(0);

        const PipeMatch match = MatchPipe(importer.session, record, c.prefix);

        EXPECT_EQ(match.foundBy, c.foundBy);
        if (c.foundName) {
            ASSERT_TRUE(match.pipe);
            AutoString name;
            ASSERT_TRUE(HostSucceeded(match.pipe->PipeName(&name)));
            EXPECT_EQ(name, c.foundName);
        } else {
            EXPECT_FALSE(match.pipe);
        }
        EXPECT_EQ(CurrentNetworkName(importer.session), c.network);
        EXPECT_EQ(ImportedPipeName(record, match.foundBy, c.prefix), c.importedName);
    }
}

TEST_F(DrawingMatchTest, PipeWithoutBothEndStructuresMatchesNothing) {
    Draw({{u"N", u"P", 0, 0, 10, 0}});
    NetworkImporter importer;
    OnePipeModel(importer);
    QlPipe record = *importer.pipes.GetAt(0);
    record.dsStruct = nullptr;

    const PipeMatch match = MatchPipe(importer.session, record, u"SW ");

    EXPECT_EQ(match.foundBy, PipeFoundBy::None);
    EXPECT_FALSE(match.pipe);
}

// For every scene: a pipe that the overview does not call new is the pipe
// the import updates, and no pipe is added to the drawing for it.
TEST_F(DrawingMatchTest, ImportUpdatesThePipeTheOverviewFoundAndCreatesNoSecond) {
    for (const PipeCase& c : kPipeCases) {
        SCOPED_TRACE(c.desc);
        ResetHost();
        Draw(c.drawing);
        if (!Doc().findNetwork(u"N")) Doc().addNetwork(u"N");
        const std::size_t before = PipesInDrawing();

        NetworkImporter importer;
        OnePipeModel(importer);
        // The overview matches with the prefix the dialog proposes from this.
        importer.pipePrefix = c.prefix;
        UsageTally tally;
        const std::vector<Finding> findings = importer.FindUpdates(tally);
        ASSERT_FALSE(findings.empty());
        const bool announcedNew = findings.front().kind == FindingKind::PipeNew;
        EXPECT_EQ(announcedNew, c.foundBy == PipeFoundBy::None);

        ASSERT_EQ(importer.session.SelectNetworkByName(u"N"), 1);
        ASSERT_EQ(importer.session.SelectPartsList(u"Standard"), 1);
        importer.networkName = u"N";
        importer.pipePrefix = c.prefix;
        importer.RunImport();

        EXPECT_EQ(PipesInDrawing(), before + (announcedNew ? 1 : 0));
        // The pipe the import left under its name joins the model's points.
        const sc::Pipe* placed = nullptr;
        for (sc::Network* n : Doc().networks())
            if (const sc::Pipe* p = n->findPipe(c.importedName); p && std::abs(p->start().x) < kEps)
                placed = p;
        ASSERT_NE(placed, nullptr);
        EXPECT_NEAR(placed->start().y, 0, kEps);
        EXPECT_NEAR(placed->end().x, 10, kEps);
        EXPECT_NEAR(placed->end().y, 0, kEps);
    }
}

// Two structures closer than the ends search can tell apart: the pipe is
// found by its name with both ends in place, so the overview compares it as
// the import will update it, instead of calling it new.
TEST_F(DrawingMatchTest, PipeFoundByNameWithBothEndsInPlaceIsComparedNotNew) {
    sc::Network* net = Doc().addNetwork(u"N");
    ASSERT_NE(net->addPipe(Pipe300(), {0, 0, 8.15}, {0.005, 0, 8.05}, u"P"), nullptr);
    NetworkImporter importer;
    OnePipeModel(importer);
    importer.structs.GetAt(1)->easting = 0.005;
    UsageTally tally;

    const std::vector<Finding> findings = importer.FindUpdates(tally);

    // The pipe agrees in size, inverts and slope: no finding of its own.
    const std::vector<Finding> expected = {{FindingKind::StructureNew, u"A", {}},
                                           {FindingKind::StructureNew, u"B", {}}};
    EXPECT_EQ(findings, expected);

    ASSERT_EQ(importer.session.SelectNetworkByName(u"N"), 1);
    ASSERT_EQ(importer.session.SelectPartsList(u"Standard"), 1);
    importer.networkName = u"N";
    importer.pipePrefix = u"SW ";
    importer.RunImport();
    ASSERT_EQ(net->pipes().size(), 1u);
    EXPECT_EQ(net->pipes()[0]->name(), u"SW P");
}

TEST_F(DrawingMatchTest, ProposedPrefixIsTheFilePrefixTrimmedWithOneSpace) {
    // clang-format off
    const struct {
        const char16_t* file;
        const char16_t* proposed;
    } cases[] = {
        {u"", u""}, {u"   ", u""}, {u"NF", u"NF "}, {u"NF ", u"NF "}, {u" \tNF  ", u"NF "},
        {u"N F", u"N F "},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(ProposedPipePrefix(c.file), c.proposed) << standin::ToUtf8(c.file);
}

TEST_F(DrawingMatchTest, StructureIsFoundByPositionThenByNameInEveryNetwork) {
    struct Drawn {
        const char16_t* network;
        const char16_t* name;
        double x, y;
    };
    // clang-format off
    const struct {
        const char* desc;
        std::vector<Drawn> drawing;
        StructureFoundBy foundBy;
        const char16_t* foundName;
        const char16_t* network;
    } cases[] = {
        {"at its position under another name", {{u"N", u"T", 5.005, 5}}, StructureFoundBy::Position,
         u"T", u"N"},
        {"position before name", {{u"N", u"S", 50, 50}, {u"N", u"T", 5, 5}},
         StructureFoundBy::Position, u"T", u"N"},
        {"by name elsewhere", {{u"N", u"S", 5.02, 5}}, StructureFoundBy::Name, u"S", u"N"},
        {"by name in the first of two networks", {{u"First", u"S", 40, 40}, {u"Last", u"T", 60, 60}},
         StructureFoundBy::Name, u"S", u"First"},
        {"nothing matches", {{u"First", u"U", 40, 40}, {u"Last", u"T", 60, 60}},
         StructureFoundBy::None, nullptr, u"Last"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        ResetHost();
        for (const Drawn& d : c.drawing) {
            sc::Network* net = Doc().findNetwork(d.network);
            if (!net) net = Doc().addNetwork(d.network);
            ASSERT_NE(net->addStructure(Manhole1200(), {d.x, d.y, 10}, 0, d.name), nullptr);
        }
        NetworkImporter importer;
        const QlStruct record{u"S", 1200, 0, 5, 5, 10, 9};

        const StructureMatch match = MatchStructure(importer.session, record);

        EXPECT_EQ(match.foundBy, c.foundBy);
        if (c.foundName) {
            ASSERT_TRUE(match.structure);
            AutoString name;
            ASSERT_TRUE(HostSucceeded(match.structure->StructureName(&name)));
            EXPECT_EQ(name, c.foundName);
        } else {
            EXPECT_FALSE(match.structure);
        }
        EXPECT_EQ(CurrentNetworkName(importer.session), c.network);
    }
}

// A structure the overview finds elsewhere by its name, in a network that
// is not the last, is moved there by the import, not created again.
TEST_F(DrawingMatchTest, StructureFoundElsewhereByNameIsMovedNotDuplicated) {
    sc::Network* target = Doc().addNetwork(u"Target");
    Doc().addNetwork(u"Last");
    sc::Structure* s = target->addStructure(Manhole1200(), {40, 40, 10}, 0, u"S");
    ASSERT_NE(s, nullptr);
    NetworkImporter importer;
    importer.structs.Add(std::make_unique<QlStruct>(QlStruct{u"S", 1200, 0, 5, 5, 10, 9}));
    UsageTally tally;
    const std::vector<Finding> findings = importer.FindUpdates(tally);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().kind, FindingKind::StructureElsewhere);

    ASSERT_EQ(importer.session.SelectNetworkByName(u"Target"), 1);
    ASSERT_EQ(importer.session.SelectPartsList(u"Standard"), 1);
    importer.networkName = u"Target";
    importer.RunImport();

    ASSERT_EQ(target->structures(), std::vector<sc::Structure*>{s});
    EXPECT_NEAR(s->position().x, 5, kEps);
    EXPECT_NEAR(s->position().y, 5, kEps);
    EXPECT_TRUE(Doc().findNetwork(u"Last")->structures().empty());
}

}  // namespace
