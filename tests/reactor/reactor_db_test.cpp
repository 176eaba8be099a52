// The reactor class in the stand-in's drawing database: notifications,
// undo, module unload, and drawing files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/quenlow_module.h"
#include "host/ui.h"
#include "reactor/net_reactor.h"
#include "shell/reactor_switch.h"
#include "standin/db/database.h"
#include "standin/drawing_file.h"
#include "standin/ui_driver.h"

namespace db = standin::db;
using json = nlohmann::json;

namespace {

constexpr int kLoad = 1;
constexpr int kUnload = 2;

class ReactorInDrawing : public ::testing::Test {
protected:
    // The module must be loaded before CreateReactor, which finds the class by its name. In the
    // new drawing the point gets handle 1 and its reactor handle 2, as the proxy test's expected
    // data show.
    void SetUp() override {
        standin::NewDrawing();
        ASSERT_EQ(tvrxEntryPoint(kLoad, nullptr), 0);
        ASSERT_EQ(db::AddPoint(u"S1", {1, 1, 0}, &point), Telv::eOk);
        ASSERT_EQ(db::CreateReactor(u"IVRASVK_NetReactor", point, &reactor), Telv::eOk)
            << db::LastError();
        // Boxes are counted from here, whatever the setup itself may have shown.
        standin::ClearMessageBoxRecord();
    }
    void TearDown() override {
        // A driver set by a test is a local of that test and is gone by now, so the host must let
        // go of it before the drawing and the module are taken down.
        standin::SetUiDriver(nullptr);
        standin::NewDrawing();
        tvrxEntryPoint(kUnload, nullptr);
    }

    // The reactor's count, read from its DXF data (also when it is a proxy).
    std::int32_t Count() {
        db::ObjectInfo info;
        // -999 stands for a count that could not be read; no test here brings a count near it.
        if (!db::DescribeObject(reactor, &info) || info.data.empty()) return -999;
        const json& last = info.data.back();
        return last[0] == 90 ? last[1].get<std::int32_t>() : -999;
    }
    std::size_t Boxes() { return standin::MessageBoxesShown().size(); }

    // Handles, not pointers, so they still name the same objects after a drawing is saved and
    // opened again.
    TvDbHandle point = 0;
    TvDbHandle reactor = 0;
};

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends as they are, which the byte comparison needs. A file that cannot
    // be opened reads as empty, so callers first assert that the save succeeded.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(ReactorInDrawing, EachModificationShowsReaktorOnce) {
    ASSERT_EQ(db::MovePoint(point, {2, 2, 0}), Telv::eOk);
    ASSERT_EQ(Boxes(), 1u);
    const standin::MessageBoxRecord& box = standin::MessageBoxesShown()[0];
    EXPECT_EQ(box.text, u"Reaktor");
    EXPECT_EQ(box.flags, kMbOk);
    ASSERT_EQ(db::TouchObject(point), Telv::eOk);
    EXPECT_EQ(Boxes(), 2u);
    // The switch is off while a box is open and must be on again afterwards, or the next
    // modification would go unnoticed.
    EXPECT_EQ(reactorNotificationsEnabled, 1);
    EXPECT_EQ(Count(), 0);  // modifications leave the count alone
}

TEST_F(ReactorInDrawing, NothingDuringUndoOrAfterErase) {
    ASSERT_EQ(db::MovePoint(point, {2, 2, 0}), Telv::eOk);
    // Drops the box of the move itself, so that only boxes shown by the undo would be counted.
    standin::ClearMessageBoxRecord();
    ASSERT_EQ(db::Undo(), Telv::eOk);  // the undone modification notifies while undoing
    EXPECT_EQ(Boxes(), 0u);

    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    EXPECT_EQ(Count(), -1);
    ASSERT_EQ(db::Undo(), Telv::eOk);  // un-erases
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Boxes(), 0u);

    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    TvDbObject* erased = nullptr;
    ASSERT_EQ(db::OpenObject(point, db::OpenMode::kForWrite, &erased, true), Telv::eOk);
    // Marks the erased point as modified without changing it. Neither a box nor a change of the
    // count may follow when it is closed.
    erased->assertWriteEnabled();
    ASSERT_EQ(db::Close(erased), Telv::eOk);
    EXPECT_EQ(Boxes(), 0u);
    EXPECT_EQ(Count(), -1);
}

namespace {
// Answers the box and meanwhile moves and erases a second watched object.
class NestingDriver : public standin::UiDriver {
public:
    // Runs inside the first reactor's notification, while its box waits for an answer, so both
    // changes here reach the second reactor in the middle of the first one's work.
    int AnswerMessageBox(const standin::MessageBoxRecord&) override {
        switchSeen.push_back(reactorNotificationsEnabled);
        if (other) {
            moved = db::MovePoint(other, {6, 6, 0});
            db::EraseObject(other, true);
        }
        return kIdOk;
    }
    // Starts as a failure, so the test can tell that the nested move really ran and succeeded.
    Telv::ErrorStatus moved = Telv::eGeneralFailure;
    // One entry for each box answered, so its length also shows whether boxes were nested.
    std::vector<int> switchSeen;
    TvDbHandle other = 0;
};
}  // namespace

// Moving the first point opens a box, and the driver then moves and erases the second point. With
// the switch on, that move would open a second box from within the first, and the erase would take
// the second count to -1. With it off there is one box and the second count stays 0.
TEST_F(ReactorInDrawing, TheSwitchIsOffWhileTheBoxIsOpen) {
    TvDbHandle second = 0, secondReactor = 0;
    ASSERT_EQ(db::AddPoint(u"S2", {5, 5, 0}, &second), Telv::eOk);
    ASSERT_EQ(db::CreateReactor(u"IVRASVK_NetReactor", second, &secondReactor), Telv::eOk);
    NestingDriver driver;
    driver.other = second;
    standin::SetUiDriver(&driver);
    ASSERT_EQ(db::MovePoint(point, {2, 2, 0}), Telv::eOk);
    EXPECT_EQ(driver.moved, Telv::eOk);
    EXPECT_EQ(driver.switchSeen, std::vector<int>{0});
    EXPECT_EQ(Boxes(), 1u);  // the move while the box was open showed none
    EXPECT_EQ(reactorNotificationsEnabled, 1);
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(secondReactor, &info));
    EXPECT_EQ(info.data.back(), json::parse("[90,0]"));  // its erase came while the switch was off
}

TEST_F(ReactorInDrawing, AfterUnloadTheObjectsAreProxiesAndNothingActs) {
    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    ASSERT_EQ(db::Undo(), Telv::eOk);
    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    ASSERT_EQ(db::EraseObject(point, false), Telv::eOk);
    // Ends on a nonzero count (-1, 0, -1, 0, -1), so the proxy's data can be told from those of a
    // new reactor.
    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);  // count -1
    standin::ClearMessageBoxRecord();

    ASSERT_EQ(tvrxEntryPoint(kUnload, nullptr), 0);
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(reactor, &info));
    EXPECT_TRUE(info.proxy);
    EXPECT_EQ(info.className, u"IVRASVK_NetReactor");
    EXPECT_EQ(info.data, json::parse(R"([[5,"2"],[330,"1"],[100,"IVRASVK_NetReactor"],[90,-1]])"));
    // Un-erasing would bring the count back to 0 if the class were still acting; the proxy must
    // keep -1.
    ASSERT_EQ(db::EraseObject(point, false), Telv::eOk);
    ASSERT_EQ(db::MovePoint(point, {3, 3, 0}), Telv::eOk);
    EXPECT_EQ(Count(), -1);
    EXPECT_EQ(Boxes(), 0u);

    // Loaded again: the proxy is read back through the class.
    ASSERT_EQ(tvrxEntryPoint(kLoad, nullptr), 0);
    ASSERT_EQ(db::MovePoint(point, {4, 4, 0}), Telv::eOk);
    EXPECT_EQ(Boxes(), 1u);
    ASSERT_TRUE(db::DescribeObject(reactor, &info));
    EXPECT_FALSE(info.proxy);
    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    // The un-erase that happened during the unload was not counted, so this erase goes on from the
    // kept -1 to -2.
    EXPECT_EQ(Count(), -2);
}

TEST_F(ReactorInDrawing, AProxyIsSavedByteForByteWithoutTheModule) {
    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    ASSERT_EQ(db::EraseObject(point, false), Telv::eOk);
    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    // The first reactor is back at 0 here, while the second is left at -1 below, so the file holds
    // two different counts.
    ASSERT_EQ(db::EraseObject(point, false), Telv::eOk);
    TvDbHandle other = 0;
    ASSERT_EQ(db::AddPoint(u"S3", {0, 0, 0}, &other), Telv::eOk);
    ASSERT_EQ(db::CreateReactor(u"IVRASVK_NetReactor", other, nullptr), Telv::eOk);
    ASSERT_EQ(db::EraseObject(other, true), Telv::eOk);  // that reactor's count: -1
    ASSERT_EQ(db::EraseObject(other, false), Telv::eOk);
    ASSERT_EQ(db::EraseObject(other, true), Telv::eOk);
    ASSERT_EQ(db::EraseObject(other, false), Telv::eOk);
    ASSERT_EQ(db::EraseObject(other, true), Telv::eOk);

    // The process id keeps test processes running at the same time from writing each other's
    // files.
    const std::string dir = ::testing::TempDir() + std::to_string(::getpid());
    const std::string withModule = dir + "_reactor_with_module.json";
    const std::string withoutModule = dir + "_reactor_without_module.json";
    struct Removed {
        const std::string& a;
        const std::string& b;
        // Removes both files even when a failed ASSERT leaves the test early. The members are
        // references, so the two path strings must be declared before this object.
        ~Removed() {
            std::remove(a.c_str());
            std::remove(b.c_str());
        }
    } removed{withModule, withoutModule};
    std::string error;
    ASSERT_TRUE(standin::SaveDrawing(withModule, &error)) << error;
    const std::string saved = ReadFile(withModule);

    ASSERT_EQ(tvrxEntryPoint(kUnload, nullptr), 0);
    // Opened with the class absent, the reactors can only be carried as proxies, and the next save
    // has to write them from their kept data.
    ASSERT_TRUE(standin::OpenDrawing(withModule, &error)) << error;
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(reactor, &info));
    EXPECT_TRUE(info.proxy);
    ASSERT_TRUE(standin::SaveDrawing(withoutModule, &error)) << error;
    EXPECT_EQ(ReadFile(withoutModule), saved);

    // With the module the counts are those saved.
    ASSERT_EQ(tvrxEntryPoint(kLoad, nullptr), 0);
    // Reads the file written from the proxies, not the first one, so the counts have been through
    // both saves.
    ASSERT_TRUE(standin::OpenDrawing(withoutModule, &error)) << error;
    ASSERT_TRUE(db::DescribeObject(reactor, &info));
    EXPECT_FALSE(info.proxy);
    EXPECT_EQ(Count(), 0);
    ASSERT_EQ(db::EraseObject(point, true), Telv::eOk);
    EXPECT_EQ(Count(), -1);
}

TEST_F(ReactorInDrawing, ADrawingFileWithReactorObjects) {
    std::string error;
    // Opening replaces the fixture's drawing, so the handles below are those in the file and not
    // the members point and reactor.
    ASSERT_TRUE(standin::OpenDrawing(std::string(TEST_DATA) + "/watched_point.json", &error))
        << error;
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(0x2, &info));
    EXPECT_FALSE(info.proxy);
    EXPECT_EQ(info.className, u"IVRASVK_NetReactor");
    ASSERT_EQ(db::MovePoint(0x1, {9, 9, 0}), Telv::eOk);
    EXPECT_EQ(Boxes(), 1u);
    ASSERT_EQ(db::EraseObject(0x1, true), Telv::eOk);
    ASSERT_TRUE(db::DescribeObject(0x2, &info));
    // The move leaves the count alone and the erase takes one off, so 4 here means the file holds
    // 5.
    EXPECT_EQ(info.data.back(), json::parse("[90,4]"));
}
