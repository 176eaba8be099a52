// The command history in-process: host commands run as steps, undo and redo
// of the whole drawing (database objects, erased ones included, with the
// steps of db.undo; the views), commands that failed part of the way, states
// that cannot be recorded, and the bound on the steps kept.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "recorder.h"
#include "standin/core/command_history.h"
#include "standin/db/database.h"
#include "standin/drawing_file.h"
#include "standin/fault.h"
#include "standin/host_extensions.h"
#include "standin/view/view_state.h"

namespace db = standin::db;

namespace {

// Runs a host command as telvane does (a step of the history, except undo,
// redo and the commands that only read); its printed lines or "error: ...".
std::string Command(const std::string& name, const std::vector<std::string>& args = {}) {
    for (const standin::HostCommand& c : standin::HostCommands()) {
        if (c.name != name) continue;
        std::string error;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const bool ok = standin::RunHostCommand(c, args, &error);
        const std::string out = ::testing::internal::GetCapturedStdout();
        ::testing::internal::GetCapturedStderr();
        return ok ? out : "error: " + error;
    }
    return "no command " + name;
}

// A class whose objects cannot be filed out once broken is set.
class Brittle : public TvDbObject {
public:
    static TvRxClass* cls;
    static bool broken;
    TvRxClass* isA() const override { return cls; }
    Telv::ErrorStatus dxfOutFields(TvDbDxfFiler* filer) const override {
        if (broken) return Telv::eFilerError;
        return TvDbObject::dxfOutFields(filer);
    }
};
TvRxClass* Brittle::cls = nullptr;
bool Brittle::broken = false;
TvRxObject* MakeBrittle() { return new Brittle(); }

class CommandHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::ClearFaults();
        standin::NewDrawing();
        empty = standin::DrawingText();
    }
    void TearDown() override {
        standin::ClearFaults();
        Brittle::broken = false;
        standin::NewDrawing();
    }
    std::string empty;
};

}  // namespace

TEST_F(CommandHistoryTest, UndoAndRedoTakeBackAndMakeAgainWholeCommands) {
    ASSERT_EQ(Command("db.add-point", {"P1", "1", "2"}), "point 1 added\n");
    const std::string onePoint = standin::DrawingText();
    ASSERT_EQ(Command("db.add-point", {"P2", "3", "4"}), "point 2 added\n");
    ASSERT_EQ(Command("view.set", {"center=50,60", "height=20"}), "");
    const std::string all = standin::DrawingText();
    EXPECT_EQ(standin::UndoableStepCount(), 3u);

    EXPECT_EQ(Command("undo"), "undone: view.set\n");
    EXPECT_EQ(Command("undo"), "undone: db.add-point\n");
    EXPECT_EQ(standin::DrawingText(), onePoint);
    EXPECT_EQ(Command("undo"), "undone: db.add-point\n");
    EXPECT_EQ(standin::DrawingText(), empty);
    EXPECT_EQ(Command("undo"), "error: there is nothing to undo");
    EXPECT_EQ(Command("redo"), "redone: db.add-point\n");
    EXPECT_EQ(Command("redo"), "redone: db.add-point\n");
    EXPECT_EQ(Command("redo"), "redone: view.set\n");
    EXPECT_EQ(standin::DrawingText(), all);
    EXPECT_EQ(Command("redo"), "error: there is nothing to redo");

    // A new change after an undo ends what could be redone.
    EXPECT_EQ(Command("undo"), "undone: view.set\n");
    ASSERT_EQ(Command("db.add-point", {"P3", "5", "6"}), "point 3 added\n");
    EXPECT_EQ(Command("redo"), "error: there is nothing to redo");
    // Looking changes nothing and makes no step.
    const std::size_t steps = standin::UndoableStepCount();
    Command("db.list");
    Command("view.show");
    EXPECT_EQ(standin::UndoableStepCount(), steps);
}

// Erased objects are not in the saved text but come back with undo, and the
// steps of db.undo are those of the state undo returns to.
TEST_F(CommandHistoryTest, ErasedObjectsAndDatabaseStepsComeBackWithTheirState) {
    ASSERT_EQ(Command("db.add-point", {"P1", "1", "2"}), "point 1 added\n");
    ASSERT_EQ(Command("db.erase", {"1"}), "object 1 erased\n");
    ASSERT_EQ(Command("db.add-point", {"P2", "3", "4"}), "point 2 added\n");
    EXPECT_EQ(Command("undo"), "undone: db.add-point\n");
    EXPECT_EQ(Command("db.unerase", {"1"}), "object 1 un-erased\n");
    EXPECT_EQ(Command("undo"), "undone: db.unerase\n");
    // db.undo takes back the erase, the last database step of this state.
    EXPECT_EQ(Command("db.undo"), "undone\n");
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(1, &info));
    EXPECT_FALSE(info.erased);
    // undo of that db.undo erases P1 again.
    EXPECT_EQ(Command("undo"), "undone: db.undo\n");
    ASSERT_TRUE(db::DescribeObject(1, &info));
    EXPECT_TRUE(info.erased);
}

// db.add-reactor makes the reactor object and then fails to attach it: the
// command failed part of the way, and undo takes back what it did.
TEST_F(CommandHistoryTest, ACommandThatFailedPartOfTheWayIsUndoneWhole) {
    if (!Recorder::cls || tvrxFindTvRxClass(u"TestRecorder") != Recorder::cls) RegisterRecorder();
    ASSERT_EQ(Command("db.add-point", {"P1", "1", "2"}), "point 1 added\n");
    const std::string before = standin::DrawingText();
    standin::SetFaultForName("dwgOutFields", u"1");
    EXPECT_NE(Command("db.add-reactor", {"TestRecorder", "1"}).rfind("error: ", 0),
              std::string::npos);
    standin::ClearFaults();
    ASSERT_NE(standin::DrawingText(), before) << "the failed command left nothing to take back";
    EXPECT_EQ(Command("undo"), "undone: db.add-reactor\n");
    EXPECT_EQ(standin::DrawingText(), before);
}

// The snapshots use no fault and count no call of the operations.
TEST_F(CommandHistoryTest, SnapshotsLeaveFaultsForTheCommands) {
    ASSERT_EQ(Command("db.add-point", {"P1", "1", "2"}), "point 1 added\n");
    standin::SetFaultForName("dxfOutFields", u"1", 1, 1);
    const int calls = standin::FaultCallCount("dxfOutFields");
    ASSERT_EQ(Command("db.add-point", {"P2", "3", "4"}), "point 2 added\n");
    EXPECT_EQ(standin::FaultCallCount("dxfOutFields"), calls);
    std::string error, text;
    EXPECT_FALSE(standin::CaptureDrawing(&text, &error)) << "the fault was used up by a snapshot";
}

// A drawing that cannot be recorded: the command after it cannot be undone,
// and undo does not go back past it to an older state.
TEST_F(CommandHistoryTest, AStateThatCannotBeRecordedIsNeverSkipped) {
    if (!Brittle::cls)
        Brittle::cls = newTvRxClass(u"TestBrittle", u"TvDbObject", 0, 0, 0, &MakeBrittle,
                                    u"TEST_BRITTLE", u"Tests", nullptr);
    ASSERT_EQ(Command("db.add-point", {"P1", "1", "2"}), "point 1 added\n");
    const bool made = standin::RunAsCommandStep("make", [] {
        TvDbHandle handle = 0;
        const bool ok = db::CreateObject(u"TestBrittle", 0, &handle) == Telv::eOk;
        Brittle::broken = true;
        return ok;
    });
    ASSERT_TRUE(made);
    EXPECT_EQ(Command("redo"), "error: there is nothing to redo");
    ASSERT_EQ(Command("db.add-point", {"P3", "3", "4"}),
              "point 3 added\nwarning: db.add-point cannot be undone: its drawing could not be "
              "recorded (object 2 "
              "(TestBrittle) could not be filed out (status 70))\n");
    const std::string refused = Command("undo");
    EXPECT_EQ(
        refused.rfind("error: the last command, db.add-point, could not be recorded for undo (", 0),
        0u)
        << refused;
    EXPECT_EQ(Command("undo"), refused);
    Brittle::broken = false;
    db::ObjectInfo info;
    EXPECT_TRUE(db::DescribeObject(2, &info));
    EXPECT_TRUE(db::DescribeObject(3, &info));
}

TEST_F(CommandHistoryTest, TheOldestStepsAreForgottenBeyondTheBound) {
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(Command("view.set", {"height=" + std::to_string(i + 1)}), "") << i;
    EXPECT_EQ(standin::UndoableStepCount(), 100u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Command("undo"), "undone: view.set\n") << i;
    const std::string refused = Command("undo");
    EXPECT_NE(refused.find("the 20 earlier step(s) are no longer kept"), std::string::npos)
        << refused;
    // Every height changes the view (its width follows the height), so the
    // 120 steps made lost their 20 oldest; undo ends in the state before the 21st.
    const nlohmann::json view = nlohmann::json::parse(standin::DrawingText())["view"];
    EXPECT_EQ(view["model"]["height"], 20.0) << view.dump();
}

// A host command marked as reading runs without snapshots: it makes no step
// even if it changed the drawing, while a module's command of the same name,
// or a host command not so marked, is recorded as usual.
TEST_F(CommandHistoryTest, ReadingCommandsTakeNoSnapshots) {
    auto addPoint = [](const std::vector<std::string>&, std::string*) {
        TvDbHandle handle = 0;
        return db::CreateObject(u"TvDbPoint", 0, &handle) == Telv::eOk;
    };
    const standin::HostCommand reads{"test.reads", "test.reads", "", addPoint, true};
    const standin::HostCommand writes{"test.writes", "test.writes", "", addPoint};
    struct Case {
        const char* desc;
        std::function<bool()> run;
        std::size_t steps;  // made by the command
    };
    std::string error;
    const Case cases[] = {
        {"a reading host command", [&] { return standin::RunHostCommand(reads, {}, &error); }, 0},
        {"a module command of that name",
         [&] {
             return standin::RunAsCommandStep(reads.name, [&] { return addPoint({}, &error); });
         },
         1},
        {"another host command", [&] { return standin::RunHostCommand(writes, {}, &error); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        const std::size_t before = standin::UndoableStepCount();
        EXPECT_TRUE(c.run());
        EXPECT_EQ(standin::UndoableStepCount() - before, c.steps);
    }
}

// The shipped reading commands leave the history as it was, even when the
// drawing cannot be recorded: no warning, and the last step is still undone.
TEST_F(CommandHistoryTest, ShowingTheDrawingLeavesTheHistoryAsItWas) {
    if (!Brittle::cls)
        Brittle::cls = newTvRxClass(u"TestBrittle", u"TvDbObject", 0, 0, 0, &MakeBrittle,
                                    u"TEST_BRITTLE", u"Tests", nullptr);
    ASSERT_EQ(Command("db.add-point", {"P1", "1", "2"}), "point 1 added\n");
    ASSERT_EQ(Command("db.add-point", {"P2", "3", "4"}), "point 2 added\n");
    TvDbHandle handle = 0;
    ASSERT_EQ(db::CreateObject(u"TestBrittle", 0, &handle), Telv::eOk);
    Brittle::broken = true;
    for (const char* name : {"civil.summary", "civil.list", "host.calls"}) {
        SCOPED_TRACE(name);
        const std::string out = Command(name);
        EXPECT_EQ(out.find("warning"), std::string::npos) << out;
        EXPECT_EQ(standin::UndoableStepCount(), 2u);
    }
    Brittle::broken = false;
    EXPECT_EQ(Command("undo"), "undone: db.add-point\n");
}

// Undo and redo give back the very state a command left, down to the last
// bit: the UCS (all three axes) and views made relative to it, so that the
// commands that follow compute what they computed without the round trip.
TEST_F(CommandHistoryTest, RedoGivesBackTheVeryNumbersTheCommandLeft) {
    auto state = [] {
        const standin::view::CoordSystem u = standin::view::CurrentUcs();
        const double v[] = {u.origin.x, u.origin.y, u.origin.z, u.xAxis.x, u.xAxis.y, u.xAxis.z,
                            u.yAxis.x,  u.yAxis.y,  u.yAxis.z,  u.zAxis.x, u.zAxis.y, u.zAxis.z};
        return std::vector<double>(std::begin(v), std::end(v));
    };
    const std::vector<std::vector<std::string>> commands = {
        {"view.ucs", "37", "10", "0", "3"},
        {"view.set", "center=1072.77,2219.73", "height=275.4"},
        {"view.ucs", "-5.5", "1e6", "2", "71.3"},
        {"view.set", "center=3,4", "dir=0.3,-0.2,1"},
    };
    for (const std::vector<std::string>& c : commands) {
        ASSERT_EQ(Command(c[0], {c.begin() + 1, c.end()}), "") << c[0];
        const std::vector<double> left = state();
        const std::string text = standin::DrawingText();
        ASSERT_EQ(Command("undo"), "undone: " + c[0] + "\n");
        ASSERT_EQ(Command("redo"), "redone: " + c[0] + "\n");
        EXPECT_EQ(state(), left) << c[0];
        EXPECT_EQ(standin::DrawingText(), text) << c[0];
    }
    // A view set relative to the UCS after the round trips is the one set
    // without them.
    ASSERT_EQ(Command("view.set", {"center=12.5,-7.25"}), "");
    const std::string withRoundTrips = standin::DrawingText();
    standin::NewDrawing();
    for (const std::vector<std::string>& c : commands)
        ASSERT_EQ(Command(c[0], {c.begin() + 1, c.end()}), "");
    ASSERT_EQ(Command("view.set", {"center=12.5,-7.25"}), "");
    EXPECT_EQ(standin::DrawingText(), withRoundTrips);
}

// Undo past the steps kept says that earlier steps were forgotten and why,
// not that nothing ran.
TEST_F(CommandHistoryTest, UndoBeyondTheKeptStepsSaysTheyWereForgotten) {
    EXPECT_EQ(Command("undo"), "error: there is nothing to undo");
    for (int i = 0; i < 101; ++i)
        ASSERT_EQ(Command("view.set", {"height=" + std::to_string(i + 1000)}), "");
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Command("undo"), "undone: view.set\n") << i;
    const std::string refused = Command("undo");
    EXPECT_NE(refused.find("no longer kept"), std::string::npos) << refused;
    EXPECT_NE(refused.find("100 steps"), std::string::npos) << refused;
    EXPECT_NE(refused.find("64 MiB"), std::string::npos) << refused;
    // A new drawing has no history, forgotten or not.
    standin::NewDrawing();
    EXPECT_EQ(Command("undo"), "error: there is nothing to undo");
}
