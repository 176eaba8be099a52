// A change whose undo step cannot be recorded: the host's own changes are
// refused, and undo never takes back another step in its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder.h"
#include "run_db.h"
#include "standin/db/database.h"
#include "standin/fault.h"
#include "standin/host_extensions.h"

namespace db = standin::db;

namespace {

using dbtest::RunDb;

std::string PointData(TvDbHandle handle) {
    db::ObjectInfo info;
    if (!db::DescribeObject(handle, &info)) return "missing";
    return (info.erased ? "erased " : "") + info.data.dump();
}

// A class whose change ignores what assertWriteEnabled says, as a careless
// module class may.
class Careless : public TvDbObject {
public:
    static TvRxClass* cls;
    TvRxClass* isA() const override { return cls; }
    void Bump() {
        assertWriteEnabled();
        ++value;
    }
    int value = 0;
};
TvRxClass* Careless::cls = nullptr;
TvRxObject* MakeCareless() { return new Careless(); }

const std::string kNotChanged =
    "was not changed: its state before could not be recorded for undo (status 70)";
const std::string kRefusedUndo =
    "error: the last step may have changed object 1 without recording its state before (its filing "
    "failed); "
    "it cannot be undone and was dropped; nothing was undone";

}  // namespace

// The move of P1 cannot record its undo step: it is not made, and undo does
// not erase P2 in its place.
TEST(UndoRecording, AChangeWithoutItsUndoStepIsNotMadeAndUndoTakesBackNothingElse) {
    db::Clear();
    ASSERT_EQ(RunDb("db.add-point", {"P1", "1", "2", "3"}), "point 1 added\n");
    ASSERT_EQ(RunDb("db.add-point", {"P2", "7", "7", "7"}), "point 2 added\n");
    const std::string p1 = PointData(1), p2 = PointData(2);

    struct Case {
        std::vector<std::string> args;
        std::string result;
    };
    const Case cases[] = {
        {{"1", "5", "5"}, "error: object 1 (TvDbPoint) " + kNotChanged},
        {{"1"}, "error: object 1 (TvDbPoint) " + kNotChanged},
    };
    for (const Case& c : cases) {
        standin::SetFaultForName("dwgOutFields", u"1");
        EXPECT_EQ(RunDb("db.modify", c.args), c.result) << c.args.size();
        standin::ClearFaults();
        EXPECT_EQ(PointData(1), p1) << c.args.size();
        EXPECT_EQ(RunDb("db.undo", {}), kRefusedUndo) << c.args.size();
        EXPECT_EQ(PointData(2), p2) << "undo took back the creation of P2 for the failed change";
    }
    // The refused step is gone; the next undo names the creation of P2.
    EXPECT_EQ(RunDb("db.undo", {}), "undone\n");
    EXPECT_EQ(PointData(2), "missing");
    EXPECT_EQ(PointData(1), p1);
    db::Clear();
}

// Attaching a reactor to an object whose state cannot be recorded attaches
// nothing; the reactor object made for it goes with the step's undo.
TEST(UndoRecording, AReactorIsNotAttachedWhenTheWatchedObjectCannotBeRecorded) {
    db::Clear();
    if (!Recorder::cls || tvrxFindTvRxClass(u"TestRecorder") != Recorder::cls) RegisterRecorder();
    ASSERT_EQ(RunDb("db.add-point", {"P1", "1", "2"}), "point 1 added\n");
    standin::SetFaultForName("dwgOutFields", u"1");
    EXPECT_EQ(RunDb("db.add-reactor", {"TestRecorder", "1"}),
              "error: object 1 (TvDbPoint) " + kNotChanged);
    standin::ClearFaults();
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(1, &info));
    EXPECT_TRUE(info.reactors.empty());
    db::Clear();
}

// A class that changes its object although the undo step was not recorded:
// undo refuses that step instead of undoing the one before it.
TEST(UndoRecording, AChangeMadeAnywayBlocksOnlyItsOwnUndo) {
    db::Clear();
    if (!Careless::cls)
        Careless::cls = newTvRxClass(u"TestCareless", u"TvDbObject", 0, 0, 0, &MakeCareless,
                                     u"TEST_CARELESS", u"Tests", nullptr);
    TvDbHandle handle = 0;
    ASSERT_EQ(db::CreateObject(u"TestCareless", 0, &handle), Telv::eOk);
    ASSERT_EQ(handle, 1u);
    ASSERT_EQ(RunDb("db.add-point", {"P2", "7", "7"}), "point 2 added\n");

    standin::SetFaultForName("dwgOutFields", u"1");
    TvDbObject* object = nullptr;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(db::OpenObject(1, db::OpenMode::kForWrite, &object), Telv::eOk);
    static_cast<Careless*>(object)->Bump();
    EXPECT_EQ(db::Close(object), Telv::eOk);
    ::testing::internal::GetCapturedStderr();
    standin::ClearFaults();

    EXPECT_EQ(RunDb("db.undo", {}), kRefusedUndo);
    EXPECT_NE(PointData(2), "missing");
    db::Clear();
}
