// Which drawing item represents a model pipe or structure: the searches by
// ends or position in every network and by name in the target only, their
// order, the name the plan gives, and that the overview and the import run
// agree on the item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "network/drawing_match.h"
#include "network/import_plan.h"
#include "network/network_importer.h"
#include "tests/network/import_host.h"
#include "tests/network/one_pipe_model.h"
#include "tests/network/plan_run.h"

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
    const char16_t* prefix;          // as typed
    const char16_t* target;          // the existing network chosen; empty: a new network
    MatchedBy matchedBy;
    const char16_t* foundName;    // name of the pipe found; null when none
    const char16_t* foundIn;      // its network
    const char16_t* plannedName;  // the name the import gives the pipe
};

// The model pipe "P" from A at (0, 0) to B at (10, 0).
// clang-format off
const PipeCase kPipeCases[] = {
    {"joined by its ends", {{u"N", u"Q", 0, 0, 10, 0}}, u"SW", u"N", MatchedBy::Position, u"Q",
     u"N", u"SW P"},
    {"joined by its ends the other way round", {{u"N", u"Q", 10, 0, 0, 0}}, u"SW", u"N",
     MatchedBy::Position, u"Q", u"N", u"SW P"},
    {"joined by its ends under a name ending in its number", {{u"N", u"NF P", 0, 0, 10, 0}}, u"SW",
     u"N", MatchedBy::Position, u"NF P", u"N", u"NF P"},
    {"joined by its ends in another network", {{u"Other", u"Q", 0, 0, 10, 0}, {u"N", u"P", 0, 5, 10, 5}},
     u"SW", u"N", MatchedBy::Position, u"Q", u"Other", u"SW P"},
    {"joined by its ends, into a new network", {{u"N", u"P", 0, 0, 10, 0}}, u"SW", u"",
     MatchedBy::Position, u"P", u"N", u"P"},
    {"ends before names", {{u"N", u"P", 5, 5, 20, 0}, {u"N", u"Q", 0, 0, 10, 0}}, u"SW", u"N",
     MatchedBy::Position, u"Q", u"N", u"SW P"},
    {"by the prefixed name", {{u"N", u"SW P", 0.5, 0, 20, 0}}, u"SW", u"N",
     MatchedBy::PrefixedName, u"SW P", u"N", u"SW P"},
    {"by the plain name", {{u"N", u"P", 0.5, 0, 20, 0}}, u"SW", u"N", MatchedBy::Name, u"P", u"N",
     u"SW P"},
    {"both names present: the prefixed one", {{u"N", u"P", 0, 5, 10, 5}, {u"N", u"SW P", 0, 9, 10, 9}},
     u"SW", u"N", MatchedBy::PrefixedName, u"SW P", u"N", u"SW P"},
    {"the prefixed name in another network than the target",
     {{u"First", u"P", 0, 5, 10, 5}, {u"Second", u"SW P", 0, 9, 10, 9}}, u"SW", u"First",
     MatchedBy::Name, u"P", u"First", u"SW P"},
    {"a name only in another network than the target",
     {{u"First", u"P", 0, 5, 10, 5}, {u"Second", u"Other", 50, 50, 60, 60}}, u"SW", u"Second",
     MatchedBy::None, nullptr, nullptr, u"SW P"},
    {"no name is looked for in a new network", {{u"N", u"SW P", 0.5, 0, 20, 0}}, u"SW", u"",
     MatchedBy::None, nullptr, nullptr, u"SW P"},
    {"without a prefix the name is the plain one", {{u"N", u"P", 0.5, 0, 20, 0}}, u"", u"N",
     MatchedBy::Name, u"P", u"N", u"P"},
    {"a name with the prefix's letters but not its space", {{u"N", u"SWP", 0.5, 0, 20, 0}}, u"SW",
     u"N", MatchedBy::None, nullptr, nullptr, u"SW P"},
    {"nothing matches", {{u"First", u"Other", 50, 50, 60, 60}, {u"Last", u"X", 0, 1, 10, 1}}, u"SW",
     u"Last", MatchedBy::None, nullptr, nullptr, u"SW P"},
};
// clang-format on

// The prefix as the plan applies it.
std::u16string Applied(const char16_t* typed) {
    return *typed ? std::u16string(typed) + u" " : std::u16string();
}

// The choices of a case: the existing target, else a new network "Fresh".
ImportChoices ChoicesOf(const PipeCase& c) {
    return *c.target ? IntoNetwork(c.target, c.prefix) : NewNetwork(u"Fresh", c.prefix);
}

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

    ScratchDirectory scratch;
};

TEST_F(DrawingMatchTest, PipeIsFoundByItsEndsAnywhereThenByItsNamesInTheTarget) {
    for (const PipeCase& c : kPipeCases) {
        SCOPED_TRACE(c.desc);
        ResetHost();
        Draw(c.drawing);
        NetworkImporter importer;
        ExchangeModel model;
        OnePipeModel(model);
        const QlPipe& record = *model.pipes.GetAt(0);

        const PipeMatch match = MatchPipe(importer.session, record, Applied(c.prefix), c.target);

        EXPECT_EQ(match.matchedBy, c.matchedBy);
        if (c.foundName) {
            ASSERT_TRUE(match.found);
            AutoString name;
            ASSERT_TRUE(HostSucceeded(match.found->item->PipeName(&name)));
            EXPECT_EQ(name, c.foundName);
            EXPECT_EQ(match.found->network, c.foundIn);
        } else {
            EXPECT_FALSE(match.found);
        }
    }
}

TEST_F(DrawingMatchTest, PipeWithoutBothEndStructuresMatchesNothing) {
    Draw({{u"N", u"P", 0, 0, 10, 0}});
    NetworkImporter importer;
    ExchangeModel model;
    OnePipeModel(model);
    QlPipe record = *model.pipes.GetAt(0);
    record.dsStruct = nullptr;

    const PipeMatch match = MatchPipe(importer.session, record, u"SW ", u"N");

    EXPECT_EQ(match.matchedBy, MatchedBy::None);
    EXPECT_FALSE(match.found);
}

// For every scene: the plan matches and names the pipe as the match says; a
// pipe that the overview does not call new is the pipe the import updates,
// and no pipe is added to the drawing for it.
TEST_F(DrawingMatchTest, ImportUpdatesThePipeThePlanFoundAndCreatesNoSecond) {
    for (const PipeCase& c : kPipeCases) {
        SCOPED_TRACE(c.desc);
        ResetHost();
        Draw(c.drawing);
        const std::size_t before = PipesInDrawing();

        NetworkImporter importer;
        ExchangeModel model;
        OnePipeModel(model);
        const ImportPlan plan = PlanFor(importer, model, ChoicesOf(c));
        ASSERT_FALSE(plan.refusal.has_value());
        ASSERT_EQ(plan.pipes.size(), 1u);
        EXPECT_EQ(plan.pipes[0].matchedBy, c.matchedBy);
        EXPECT_EQ(plan.pipes[0].name, c.plannedName);
        EXPECT_EQ(plan.pipes[0].network, c.foundIn ? c.foundIn : u"");
        EXPECT_EQ(plan.pipes[0].drawingName, c.foundName ? c.foundName : u"");
        ASSERT_FALSE(plan.overview.empty());
        const bool announcedNew = plan.overview.front().kind == FindingKind::PipeNew;
        EXPECT_EQ(announcedNew, c.matchedBy == MatchedBy::None);

        FinishImport(RunImport(importer, model, plan));

        EXPECT_EQ(PipesInDrawing(), before + (announcedNew ? 1 : 0));
        // The pipe the import left under its name joins the model's points.
        const sc::Pipe* placed = nullptr;
        for (sc::Network* n : Doc().networks())
            for (const sc::Pipe* p : n->pipes())
                if (p->name() == c.plannedName && std::abs(p->start().x) < kEps &&
                    std::abs(p->start().y) < kEps)
                    placed = p;
        ASSERT_NE(placed, nullptr);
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
    ExchangeModel model;
    OnePipeModel(model);
    model.structs.GetAt(1)->easting = 0.005;

    const ImportPlan plan = PlanFor(importer, model, IntoNetwork(u"N", u"SW"));

    // The pipe agrees in size, inverts and slope: only its new name is told.
    const std::vector<Finding> expected = {{FindingKind::PipeNameRenamed, u"P", {u"P", u"SW P"}},
                                           {FindingKind::StructureNew, u"A", {}},
                                           {FindingKind::StructureNew, u"B", {}}};
    EXPECT_EQ(plan.overview, expected);

    FinishImport(RunImport(importer, model, plan));
    ASSERT_EQ(net->pipes().size(), 1u);
    EXPECT_EQ(net->pipes()[0]->name(), u"SW P");
}

TEST_F(DrawingMatchTest, StructureIsFoundByPositionAnywhereThenByNameInTheTarget) {
    struct Drawn {
        const char16_t* network;
        const char16_t* name;
        double x, y;
    };
    // clang-format off
    const struct {
        const char* desc;
        std::vector<Drawn> drawing;
        const char16_t* target;  // empty: a new network
        MatchedBy matchedBy;
        const char16_t* foundName;
        const char16_t* foundIn;
    } cases[] = {
        {"at its position under another name", {{u"N", u"T", 5.005, 5}}, u"N", MatchedBy::Position,
         u"T", u"N"},
        {"at its position in another network", {{u"Other", u"T", 5, 5}, {u"N", u"S", 40, 40}}, u"N",
         MatchedBy::Position, u"T", u"Other"},
        {"at its position, into a new network", {{u"N", u"T", 5, 5}}, u"", MatchedBy::Position, u"T",
         u"N"},
        {"position before name", {{u"N", u"S", 50, 50}, {u"N", u"T", 5, 5}}, u"N",
         MatchedBy::Position, u"T", u"N"},
        {"by name elsewhere in the target", {{u"N", u"S", 5.02, 5}}, u"N", MatchedBy::Name, u"S",
         u"N"},
        {"by name in the target, the first of two networks",
         {{u"First", u"S", 40, 40}, {u"Last", u"T", 60, 60}}, u"First", MatchedBy::Name, u"S",
         u"First"},
        {"a name only in another network than the target",
         {{u"First", u"S", 40, 40}, {u"Last", u"T", 60, 60}}, u"Last", MatchedBy::None, nullptr,
         nullptr},
        {"no name is looked for in a new network", {{u"N", u"S", 40, 40}}, u"", MatchedBy::None,
         nullptr, nullptr},
        {"nothing matches", {{u"First", u"U", 40, 40}, {u"Last", u"T", 60, 60}}, u"Last",
         MatchedBy::None, nullptr, nullptr},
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

        const StructureMatch match = MatchStructure(importer.session, record, c.target);

        EXPECT_EQ(match.matchedBy, c.matchedBy);
        if (c.foundName) {
            ASSERT_TRUE(match.found);
            AutoString name;
            ASSERT_TRUE(HostSucceeded(match.found->item->StructureName(&name)));
            EXPECT_EQ(name, c.foundName);
            EXPECT_EQ(match.found->network, c.foundIn);
        } else {
            EXPECT_FALSE(match.found);
        }
    }
}

// A structure the overview finds elsewhere by its name, in the target that
// is not the last network, is moved there by the import, not created again.
TEST_F(DrawingMatchTest, StructureFoundElsewhereByNameIsMovedNotDuplicated) {
    sc::Network* target = Doc().addNetwork(u"Target");
    Doc().addNetwork(u"Last");
    sc::Structure* s = target->addStructure(Manhole1200(), {40, 40, 10}, 0, u"S");
    ASSERT_NE(s, nullptr);
    NetworkImporter importer;
    ExchangeModel model;
    model.structs.Add(std::make_unique<QlStruct>(QlStruct{u"S", 1200, 0, 5, 5, 10, 9}));
    const ImportPlan plan = PlanFor(importer, model, IntoNetwork(u"Target"));
    ASSERT_FALSE(plan.overview.empty());
    EXPECT_EQ(plan.overview.front().kind, FindingKind::StructureElsewhere);

    FinishImport(RunImport(importer, model, plan));

    ASSERT_EQ(target->structures(), std::vector<sc::Structure*>{s});
    EXPECT_NEAR(s->position().x, 5, kEps);
    EXPECT_NEAR(s->position().y, 5, kEps);
    EXPECT_TRUE(Doc().findNetwork(u"Last")->structures().empty());
}

}  // namespace
