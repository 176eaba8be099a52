#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "recorder.h"
#include "run_db.h"
#include "standin/db/database.h"
#include "standin/drawing_file.h"
#include "standin/fault.h"
#include "standin/host_extensions.h"

namespace db = standin::db;

using dbtest::RunDb;

TEST(DbCommands, BuildAWatchedPointAndListIt) {
    db::Clear();
    if (!Recorder::cls || tvrxFindTvRxClass(u"TestRecorder") != Recorder::cls) RegisterRecorder();
    EXPECT_EQ(RunDb("db.list", {}), "the drawing has no objects\n");
    EXPECT_EQ(RunDb("db.add-point", {"S1", "1.5", "2"}), "point 1 added\n");
    EXPECT_EQ(RunDb("db.add-reactor", {"TestRecorder", "1"}),
              "reactor 2 (TestRecorder) attached to 1\n");
    EXPECT_EQ(RunDb("db.modify", {"1", "3", "4", "5"}), "object 1 moved\n");
    EXPECT_EQ(RunDb("db.erase", {"2"}), "object 2 erased\n");
    EXPECT_EQ(
        RunDb("db.list", {}),
        "1 TvDbPoint owner 0 reactors 2 data "
        R"([[5,"1"],[330,"0"],[102,"{TELV_REACTORS"],[330,"2"],[102,"}"],[100,"TvDbPoint"],[1,"S1"],[10,[3.0,4.0,5.0]]])"
        "\n2 TestRecorder erased owner 1 data "
        R"([[5,"2"],[330,"1"],[100,"TestRecorder"],[90,0]])"
        "\n");
    EXPECT_EQ(RunDb("db.undo", {}), "undone\n");
    EXPECT_EQ(RunDb("db.unerase", {"2"}), "error: object 2 (TestRecorder) is not erased");
    EXPECT_EQ(RunDb("db.copy", {"1"}), "object 1 copied to 3\n");
    db::Clear();
}

TEST(DbCommands, BadArgumentsAreRefusedWithTheReason) {
    db::Clear();
    struct Case {
        const char* command;
        std::vector<std::string> args;
        const char* result;
    } cases[] = {
        {"db.add-point", {"S1", "1"}, "error: usage: db.add-point NAME X Y [Z]"},
        {"db.add-point", {"S1", "1", "1e999"}, "error: not a number: \"1e999\""},
        {"db.add-point", {"S1", "1,5", "2"}, "error: not a number: \"1,5\""},
        {"db.add-reactor", {"NoSuchClass", "1"}, "error: there is no object 1"},
        {"db.modify", {"0"}, "error: not a handle (hexadecimal, not 0): \"0\""},
        {"db.modify", {"1G"}, "error: not a handle (hexadecimal, not 0): \"1G\""},
        {"db.modify", {"5", "1"}, "error: usage: db.modify HANDLE [X Y [Z]]"},
        {"db.erase", {"5"}, "error: there is no object 5"},
        {"db.undo", {}, "error: there is nothing to undo"},
        {"db.list", {"x"}, "error: usage: db.list"},
    };
    for (const Case& c : cases) EXPECT_EQ(RunDb(c.command, c.args), c.result) << c.command;

    ASSERT_EQ(RunDb("db.add-point", {"S1", "1", "2"}), "point 1 added\n");
    EXPECT_EQ(RunDb("db.add-reactor", {"NoSuchClass", "1"}),
              "error: class NoSuchClass is not registered");
    EXPECT_EQ(RunDb("db.add-reactor", {"TvDbObject", "1"}),
              "error: class TvDbObject cannot make objects (no pseudo-constructor)");
    EXPECT_EQ(RunDb("db.add-reactor", {"TvRxClass", "1"}),
              "error: class TvRxClass is not a class of database objects");
    EXPECT_EQ(RunDb("db.modify", {"1"}), "object 1 modified\n");
    db::Clear();
}

// The base filing operations fail by object handle; a save that cannot file
// out an object is refused and leaves the old file as it was.
TEST(DbFaults, FilingFailsByHandleAndASaveThatWouldLoseDataIsRefused) {
    db::Clear();
    if (!Recorder::cls || tvrxFindTvRxClass(u"TestRecorder") != Recorder::cls) RegisterRecorder();
    ASSERT_EQ(RunDb("db.add-point", {"S1", "1", "2"}), "point 1 added\n");
    ASSERT_EQ(RunDb("db.add-reactor", {"TestRecorder", "1"}),
              "reactor 2 (TestRecorder) attached to 1\n");

    standin::SetFaultForName("dwgOutFields", u"1", 1, 1);
    EXPECT_EQ(RunDb("db.copy", {"1"}),
              "error: object 1 (TvDbPoint) could not be copied (status 70)");
    EXPECT_EQ(RunDb("db.copy", {"1"}), "object 1 copied to 3\n");

    const std::string path =
        ::testing::TempDir() + "/db_fault_save_" + std::to_string(::getpid()) + ".json";
    struct Removed {
        const std::string& path;
        ~Removed() { std::remove(path.c_str()); }
    } removed{path};
    std::string error;
    ASSERT_TRUE(standin::SaveDrawing(path, &error)) << error;
    const std::string saved = standin::DrawingText();
    ASSERT_EQ(RunDb("db.modify", {"1", "7", "8"}), "object 1 moved\n");
    standin::SetFaultForName("dxfOutFields", u"2", 1, 1);
    EXPECT_FALSE(standin::SaveDrawing(path, &error));
    EXPECT_EQ(error, path +
                         ": cannot save the drawing: object 2 (TestRecorder) could not be filed "
                         "out (status 70)");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved);
    EXPECT_TRUE(standin::SaveDrawing(path, &error)) << error;  // the fault was spent
    standin::ClearFaults();
    db::Clear();
}
