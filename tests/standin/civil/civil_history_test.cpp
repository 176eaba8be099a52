// The civil document in the command history: every kind of change a
// command can make to networks, structures, pipes, styles and parts lists
// is taken back by undo and made again by redo exactly (the drawing's text
// before and after each step), also through long chains of steps where
// most items are shared between snapshots.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "standin/core/command_history.h"
#include "standin/drawing_file.h"
#include "tests/standin/civil/fixture.h"

namespace {

using namespace civiltest;

struct Change {
    const char* desc;
    std::function<void()> apply;
};

// The structure or pipe of the active document's network by name.
Network* NetworkNamed(const std::u16string& name) { return ActiveDocument().findNetwork(name); }
Structure* StructureNamed(const std::u16string& name) {
    return NetworkNamed(u"Storm")->findStructure(name);
}
Pipe* PipeNamed(const std::u16string& name) { return NetworkNamed(u"Storm")->findPipe(name); }

class CivilHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::NewDrawing();
        SmallDrawing d = BuildSmallDrawing();
        PartSize* manhole = d.manhole->sizes()[0];
        PartSize* pipe = d.circular->sizes()[0];
        for (int i = 0; i < 40; ++i) {
            const std::u16string n = u"S" +
                                     std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                     (i >= 26 ? u"2" : u"");
            d.net->addStructure(manhole, {i * 10.0, 5.0, 20.0 - i * 0.1}, 0.0, n);
        }
        std::vector<Structure*> s = d.net->structures();
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
            Pipe* p =
                d.net->addPipe(pipe, s[i]->position(), s[i + 1]->position(), u"P" + s[i]->name());
            p->connect(0, s[i]);
            p->connect(1, s[i + 1]);
        }
        standin::ClearCommandHistory();
    }
    void TearDown() override { standin::NewDrawing(); }
};

TEST_F(CivilHistoryTest, UndoAndRedoGiveBackEveryKindOfChangeExactly) {
    const Change changes[] = {
        {"move a structure",
         [] {
             StructureNamed(u"SC")->setLocation({21.5, 6.25, 19.0});
         }},
        {"rename a structure that pipes are connected to",
         [] { StructureNamed(u"SD")->setName(u"Renamed"); }},
        {"rotate by minus zero", [] { StructureNamed(u"SE")->setRotation(-0.0); }},
        {"move a pipe",
         [] {
             PipeNamed(u"PSA")->setEndPoints({0, 5, 18}, {10.5, 5, 17});
         }},
        // (PSB's end left SC when SC moved: the host broke that connection.)
        {"disconnect a pipe end", [] { PipeNamed(u"PSE")->connect(1, nullptr); }},
        {"connect a pipe low, lowering the structure",
         [] {
             Pipe* p = PipeNamed(u"PSF");
             p->setEndPoints({50, 5, 10}, {60, 5, 9});
             p->connect(0, StructureNamed(u"SF"));
         }},
        {"swap a pipe's part",
         [] {
             PartFamily* f = ActiveDocument().partsLists()[0]->families()[0];
             PipeNamed(u"PSG")->swapPart(f->partId(), f->sizes()[1]);
         }},
        {"restyle a pipe and clear a structure's style",
         [] {
             PipeNamed(u"PSH")->setStyle(ActiveDocument().findStyle(StyleKind::Pipe, u"Storm"));
             StructureNamed(u"SH")->setStyle(nullptr);
         }},
        {"pipe reset option", [] { PipeNamed(u"PSI")->setResetOption(-7); }},
        {"remove a structure in the middle",
         [] { NetworkNamed(u"Storm")->removeStructure(StructureNamed(u"SJ")); }},
        {"remove a pipe", [] { NetworkNamed(u"Storm")->removePipe(PipeNamed(u"PSK")); }},
        {"add a structure and a pipe",
         [] {
             Network* n = NetworkNamed(u"Storm");
             PartSize* size = ActiveDocument().partsLists()[0]->families()[2]->sizes()[0];
             n->addStructure(size, {500, 500, 30}, 1.0, u"New");
         }},
        {"a second network", [] { ActiveDocument().addNetwork(u"Foul"); }},
        {"rename a network", [] { NetworkNamed(u"Foul")->setName(u"Foul 2"); }},
        {"a new style and a new default",
         [] {
             Style* s = ActiveDocument().addStyle(StyleKind::Pipe, u"Culvert");
             ActiveDocument().setDefaultStyle(StyleKind::Pipe, s);
         }},
        {"a new parts list with a size",
         [] {
             PartFamily* f = ActiveDocument().addPartsList(u"Extra")->addFamily(
                 u"Circ2", PartDomain::Pipe, kShapeCircularPipe);
             f->addSize(u"450 mm", {{u"PID", 450.0}});
         }},
        {"a pipe of the new parts list",
         [] {
             PartSize* size = ActiveDocument().findPartsList(u"Extra")->families()[0]->sizes()[0];
             NetworkNamed(u"Storm")->addPipe(size, {500, 500, 29}, {520, 500, 28}, u"Extra pipe");
         }},
    };
    std::vector<std::string> texts = {standin::DrawingText()};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.desc);
        const std::string before = standin::DrawingText();
        ASSERT_TRUE(standin::RunAsCommandStep(c.desc, [&] {
            c.apply();
            return true;
        }));
        const std::string after = standin::DrawingText();
        ASSERT_NE(after, before) << "the change changed nothing";
        std::string done, error;
        ASSERT_TRUE(standin::UndoCommandStep(&done, &error)) << error;
        EXPECT_EQ(standin::DrawingText(), before);
        ASSERT_TRUE(standin::RedoCommandStep(&done, &error)) << error;
        EXPECT_EQ(standin::DrawingText(), after);
        texts.push_back(after);
    }
    // All the way back and forward again, through the shared records.
    std::string done, error;
    for (std::size_t i = texts.size() - 1; i > 0; --i) {
        ASSERT_TRUE(standin::UndoCommandStep(&done, &error)) << error;
        EXPECT_EQ(standin::DrawingText(), texts[i - 1]) << "undo to step " << i - 1;
    }
    for (std::size_t i = 1; i < texts.size(); ++i) {
        ASSERT_TRUE(standin::RedoCommandStep(&done, &error)) << error;
        EXPECT_EQ(standin::DrawingText(), texts[i]) << "redo of step " << i;
    }
}

// A command that changes nothing in the civil document (nor elsewhere)
// makes no step; one that changes a single item makes one.
TEST_F(CivilHistoryTest, OnlyACommandThatChangedSomethingIsAStep) {
    ASSERT_TRUE(standin::RunAsCommandStep("read", [] {
        (void)StructureNamed(u"SA")->position();
        return true;
    }));
    EXPECT_EQ(standin::UndoableStepCount(), 0u);
    // Up and back down: a move in plan would break the pipes' connections.
    ASSERT_TRUE(standin::RunAsCommandStep("move up and back down", [] {
        Structure* s = StructureNamed(u"SA");
        const TvGePoint3d p = s->position();
        s->setLocation({p.x, p.y, p.z + 1});
        s->setLocation(p);
        return true;
    }));
    EXPECT_EQ(standin::UndoableStepCount(), 0u);
    ASSERT_TRUE(standin::RunAsCommandStep(
        "rename", [] { return StructureNamed(u"SA")->setName(u"SA1") == kHostOk; }));
    EXPECT_EQ(standin::UndoableStepCount(), 1u);
}

// A step holds what its command changed, not a copy of the drawing: moving
// one structure of a drawing of a few thousand items keeps a small part of
// what the first step (which records every item once) keeps.
TEST_F(CivilHistoryTest, AStepKeepsWhatItsCommandChanged) {
    Network* n = NetworkNamed(u"Storm");
    PartSize* size = ActiveDocument().partsLists()[0]->families()[2]->sizes()[0];
    for (int i = 0; i < 3000; ++i)
        n->addStructure(size, {1000.0 + i, 2000.0, 30.0}, 0.0,
                        u"Many " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                            std::u16string(1, static_cast<char16_t>(u'a' + i / 26 % 26)) +
                            std::u16string(1, static_cast<char16_t>(u'0' + i / 676)));
    ASSERT_TRUE(standin::RunAsCommandStep(
        "first", [] { return StructureNamed(u"SA")->setRotation(1.0) == kHostOk; }));
    const std::size_t first = standin::KeptHistoryBytes();
    ASSERT_TRUE(standin::RunAsCommandStep(
        "second", [] { return StructureNamed(u"SB")->setRotation(2.0) == kHostOk; }));
    const std::size_t second = standin::KeptHistoryBytes() - first;
    EXPECT_GT(first, 3000u * 50);
    EXPECT_LT(second, first / 20) << "first step " << first << " bytes, second " << second;
    std::string done, error;
    ASSERT_TRUE(standin::UndoCommandStep(&done, &error)) << error;
    EXPECT_EQ(StructureNamed(u"SB")->rotation(), 0.0);
    EXPECT_EQ(StructureNamed(u"SA")->rotation(), 1.0);
}

}  // namespace
