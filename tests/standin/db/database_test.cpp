#include <gtest/gtest.h>

#include "recorder.h"
#include "standin/db/database.h"
#include "standin/db/dxf_filer.h"
#include "standin/db/point_object.h"

namespace db = standin::db;
using Log = std::vector<std::string>;

class Database : public ::testing::Test {
protected:
    void SetUp() override {
        db::Clear();
        if (!Recorder::cls || tvrxFindTvRxClass(u"TestRecorder") != Recorder::cls)
            RegisterRecorder();
        ASSERT_EQ(db::AddPoint(u"S1", {1, 2, 0}, &point), Telv::eOk);
        ASSERT_EQ(db::CreateReactor(u"TestRecorder", point, &reactor), Telv::eOk);
        Recorder::log.clear();
    }
    void TearDown() override { db::Clear(); }

    // Opens erased objects too, and answers (-1, -1, -1) when the open fails. The handle must
    // belong to a point, because the result of the cast is used unchecked.
    TvGePoint3d PositionOf(TvDbHandle h) {
        TvDbObject* o = nullptr;
        if (db::OpenObject(h, db::OpenMode::kForRead, &o, true) != Telv::eOk) return {-1, -1, -1};
        TvGePoint3d p = dynamic_cast<TvDbPoint*>(o)->position();
        db::Close(o);
        return p;
    }

    TvDbHandle point = 0;
    TvDbHandle reactor = 0;
};

TEST_F(Database, OpenModesExcludeEachOther) {
    TvDbObject* reader = nullptr;
    ASSERT_EQ(db::OpenObject(point, db::OpenMode::kForRead, &reader), Telv::eOk);
    TvDbObject* other = nullptr;
    EXPECT_EQ(db::OpenObject(point, db::OpenMode::kForRead, &other), Telv::eOk);  // readers share
    // One reader is enough to keep a writer out, and here there are two. The refused open leaves
    // other as it was, so the Close below still ends the second read.
    EXPECT_EQ(db::OpenObject(point, db::OpenMode::kForWrite, &other), Telv::eNotApplicable);
    EXPECT_EQ(db::Close(other), Telv::eOk);
    EXPECT_EQ(db::Close(reader), Telv::eOk);
    // Each successful open needs one Close: two were made and two are spent, so a third is
    // refused.
    EXPECT_EQ(db::Close(reader), Telv::eNotApplicable);  // not open any more

    TvDbObject* writer = nullptr;
    ASSERT_EQ(db::OpenObject(point, db::OpenMode::kForWrite, &writer), Telv::eOk);
    EXPECT_EQ(db::OpenObject(point, db::OpenMode::kForRead, &other), Telv::eNotApplicable);
    EXPECT_NE(db::LastError().find("object 1 (TvDbPoint) is open for write"), std::string::npos);
    EXPECT_EQ(db::Close(writer), Telv::eOk);

    // Only a recognisable pointer value to compare with; it must not be followed, since it does
    // not point to an object.
    TvDbObject* untouched = reinterpret_cast<TvDbObject*>(&other);
    TvDbObject* out = untouched;
    EXPECT_EQ(db::OpenObject(0x99, db::OpenMode::kForRead, &out), Telv::eInvalidInput);
    EXPECT_EQ(out, untouched);
    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    EXPECT_EQ(db::OpenObject(point, db::OpenMode::kForRead, &out), Telv::eWasErased);
    // The last argument admits erased objects, which the same open refused just above.
    EXPECT_EQ(db::OpenObject(point, db::OpenMode::kForRead, &out, true), Telv::eOk);
    db::Close(out);
}

TEST_F(Database, WritingAnObjectOpenForReadIsRefusedWithADiagnostic) {
    TvDbObject* o = nullptr;
    ASSERT_EQ(db::OpenObject(point, db::OpenMode::kForRead, &o), Telv::eOk);
    auto* p = dynamic_cast<TvDbPoint*>(o);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(p->setPosition({9, 9, 9}), Telv::eNotOpenForWrite);
    const std::string diagnostic = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(diagnostic.find("object 1 (TvDbPoint) is not open for write"), std::string::npos)
        << diagnostic;
    EXPECT_EQ(p->position().x, 1);
    db::Close(o);
    EXPECT_TRUE(Recorder::log.empty());

    // Objects outside the database are always writable.
    TvDbPoint loose;
    EXPECT_EQ(loose.setPosition({3, 4, 5}), Telv::eOk);
}

TEST_F(Database, ModifiedIsSentWhenTheModificationIsClosed) {
    TvDbObject* o = nullptr;
    ASSERT_EQ(db::OpenObject(point, db::OpenMode::kForWrite, &o), Telv::eOk);
    ASSERT_EQ(dynamic_cast<TvDbPoint*>(o)->setPosition({7, 8, 0}), Telv::eOk);
    ASSERT_EQ(dynamic_cast<TvDbPoint*>(o)->setName(u"S2"), Telv::eOk);
    // Two setters have run, but watchers hear nothing until the close, and then get a single
    // "modified" for both changes.
    EXPECT_TRUE(Recorder::log.empty());
    ASSERT_EQ(db::Close(o), Telv::eOk);
    EXPECT_EQ(Recorder::log, (Log{"modified 1"}));

    // Opening for write without changing anything sends nothing.
    Recorder::log.clear();
    ASSERT_EQ(db::OpenObject(point, db::OpenMode::kForWrite, &o), Telv::eOk);
    ASSERT_EQ(db::Close(o), Telv::eOk);
    EXPECT_TRUE(Recorder::log.empty());
}

TEST_F(Database, EraseUnEraseAndTheirUndo) {
    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    EXPECT_EQ(Recorder::log, (Log{"erased 1 erased", "modified 1 erased"}));
    EXPECT_EQ(db::EraseObject(point, true), Telv::eWasErased);

    Recorder::log.clear();
    ASSERT_EQ(db::Undo(), Telv::eOk);
    EXPECT_EQ(Recorder::log, (Log{"unerased 1 undoing", "modified 1 undoing"}));
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(point, &info));
    EXPECT_FALSE(info.erased);

    Recorder::log.clear();
    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    ASSERT_EQ(db::EraseObject(point, false), Telv::eOk);
    EXPECT_EQ(Recorder::log,
              (Log{"erased 1 erased", "modified 1 erased", "unerased 1", "modified 1"}));
    EXPECT_EQ(db::EraseObject(point, false), Telv::eNotApplicable);
}

TEST_F(Database, UndoOfAModificationRestoresTheFiledState) {
    ASSERT_EQ(db::MovePoint(point, {5, 6, 7}), Telv::eOk);
    // The point goes from (1, 2, 0) to (5, 6, 7) to (8, 9, 10). Each move is its own step, so the
    // first undo gives x = 5 and the second x = 1.
    ASSERT_EQ(db::MovePoint(point, {8, 9, 10}), Telv::eOk);
    Recorder::log.clear();
    ASSERT_EQ(db::Undo(), Telv::eOk);
    EXPECT_EQ(PositionOf(point).x, 5);
    ASSERT_EQ(db::Undo(), Telv::eOk);
    const TvGePoint3d p = PositionOf(point);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(Recorder::log, (Log{"modified 1 undoing", "modified 1 undoing"}));
}

TEST_F(Database, UndoOfAttachingAReactorRemovesItInOneStep) {
    const std::size_t steps = db::UndoStepCount();
    ASSERT_EQ(db::Undo(), Telv::eOk);  // the CreateReactor of SetUp
    // Creating the reactor and entering it in the point's list count as one step. Were they two, a
    // single undo could leave the point naming a reactor that does not exist.
    EXPECT_EQ(db::UndoStepCount(), steps - 1);
    db::ObjectInfo info;
    // Undoing a creation removes the object altogether; an erased one could still be described.
    EXPECT_FALSE(db::DescribeObject(reactor, &info));
    ASSERT_TRUE(db::DescribeObject(point, &info));
    EXPECT_TRUE(info.reactors.empty());
    ASSERT_EQ(db::MovePoint(point, {0, 0, 0}), Telv::eOk);
    EXPECT_TRUE(Recorder::log.empty());
}

TEST_F(Database, ReactorsOfErasedOrUnknownHandlesAreSkipped) {
    TvDbHandle second = 0;
    ASSERT_EQ(db::CreateReactor(u"TestRecorder", point, &second), Telv::eOk);
    ASSERT_EQ(db::AddPersistentReactor(point, 0x777), Telv::eInvalidInput);  // no such object
    // The erased reactor stays attached to the point, so the touch below has two reactors to
    // consider.
    ASSERT_EQ(db::EraseObject(reactor, true), Telv::eOk);
    Recorder::log.clear();
    ASSERT_EQ(db::TouchObject(point), Telv::eOk);
    // Both reactors write to the same log, so a notification to the erased one would show as a
    // second entry.
    EXPECT_EQ(Recorder::log, (Log{"modified 1"}));  // the second reactor only
}

TEST_F(Database, CopyGetsANewHandleAndNoReactors) {
    TvDbHandle copy = 0;
    ASSERT_EQ(db::CopyObject(point, &copy), Telv::eOk);
    EXPECT_NE(copy, point);
    // The reactor of the original hears of the copy, although the copy itself has no reactors.
    EXPECT_EQ(Recorder::log, (Log{"copied 1 to " + db::FormatHandle(copy)}));
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(copy, &info));
    EXPECT_EQ(info.className, u"TvDbPoint");
    EXPECT_TRUE(info.reactors.empty());
    EXPECT_EQ(PositionOf(copy).y, 2);
    ASSERT_EQ(db::Undo(), Telv::eOk);
    EXPECT_FALSE(db::DescribeObject(copy, &info));
}

TEST_F(Database, DeletingAClassTurnsItsObjectsIntoProxiesAndBack) {
    TvDbObject* o = nullptr;
    ASSERT_EQ(db::OpenObject(reactor, db::OpenMode::kForWrite, &o), Telv::eOk);
    o->assertWriteEnabled();
    dynamic_cast<Recorder*>(o)->value = 41;
    db::Close(o);

    deleteTvRxClass(Recorder::cls);
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(reactor, &info));
    EXPECT_TRUE(info.proxy);
    EXPECT_EQ(info.className, u"TestRecorder");
    EXPECT_EQ(info.data,
              nlohmann::json::parse(R"([[5,"2"],[330,"1"],[100,"TestRecorder"],[90,41]])"));
    EXPECT_EQ(db::UndoStepCount(), 0u);
    EXPECT_EQ(db::OpenObject(reactor, db::OpenMode::kForWrite, &o), Telv::eNotApplicable);
    Recorder::log.clear();
    ASSERT_EQ(db::MovePoint(point, {3, 3, 3}), Telv::eOk);
    EXPECT_TRUE(Recorder::log.empty());

    // Registered again: the next database call reads the proxy back.
    RegisterRecorder();
    ASSERT_EQ(db::OpenObject(reactor, db::OpenMode::kForRead, &o), Telv::eOk);
    auto* back = dynamic_cast<Recorder*>(o);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 41);
    db::Close(o);
    ASSERT_EQ(db::MovePoint(point, {4, 4, 4}), Telv::eOk);
    EXPECT_EQ(Recorder::log, (Log{"modified 1"}));
}
