// Undo and redo of whole commands in telvane: qlimport followed by undo
// leaves the drawing as it was opened, byte for byte; redo makes the import
// again exactly; an import that failed part of the way is taken back whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/telvane_run.h"
#include "tests/network/import_host.h"

namespace {

namespace fs = std::filesystem;
using e2e::RunResult;
using e2e::RunTelvane;

// The shipped example environment in a scratch directory, with a copy of
// the example drawing for each run.
class UndoEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        dir = scratch.path();
        fs::create_directory_symlink(fs::path(HALVORN_SOURCE_DIR) / "examples", dir / "examples");
        original = scratch.Read("examples/drawings/site.json");
        ASSERT_FALSE(original.empty());
    }

    // Runs the commands on a fresh copy of the drawing named name; returns
    // the run and leaves the saved drawing in saved.
    RunResult Run(const std::string& name, const std::vector<std::string>& options,
                  const std::vector<std::string>& commands, std::string* saved) {
        fs::copy_file(dir / "examples" / "drawings" / "site.json", dir / name,
                      fs::copy_options::overwrite_existing);
        std::vector<std::string> args = {"--registry", "examples/registry/halvorn.reg",
                                         "--registry", "examples/registry/civil.reg",
                                         "--drawing",  name,
                                         "--dialog",   "examples/dialogs/import.dialog"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), commands.begin(), commands.end());
        RunResult r = RunTelvane(dir, args);
        *saved = scratch.Read(name);
        return r;
    }

    importtest::ScratchDirectory scratch;
    fs::path dir;
    std::string original;
};

TEST_F(UndoEndToEndTest, ImportThenUndoSavesTheDrawingAsItWasOpened) {
    std::string imported, undone;
    const RunResult import = Run("imported.json", {}, {"qlimport"}, &imported);
    ASSERT_EQ(import.status, 0) << import.output;
    ASSERT_NE(imported, original) << "the import changed nothing, so undo would show nothing";

    const RunResult run = Run("undone.json", {}, {"qlimport", "undo"}, &undone);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("undone: qlimport"), std::string::npos) << run.output;
    EXPECT_EQ(undone, original);
}

TEST_F(UndoEndToEndTest, ImportUndoRedoEqualsTheImportAlone) {
    std::string imported, redone;
    ASSERT_EQ(Run("imported.json", {}, {"qlimport"}, &imported).status, 0);
    const RunResult run =
        Run("redone.json", {}, {"qlimport", "civil.summary", "undo", "redo"}, &redone);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("redone: qlimport"), std::string::npos) << run.output;
    EXPECT_EQ(redone, imported);
}

// Connecting pipes fails from the third connection on: the import goes on
// and leaves a partly connected network, which undo takes back as a whole.
TEST_F(UndoEndToEndTest, AnImportThatFailedPartOfTheWayIsUndoneWhole) {
    const std::vector<std::string> fault = {"--fault", "ConnectPipeEnd#3"};
    std::string partial, undone;
    const RunResult import = Run("partial.json", fault, {"qlimport"}, &partial);
    ASSERT_EQ(import.status, 0) << import.output;
    ASSERT_NE(import.output.find("not connected at its"), std::string::npos) << import.output;
    ASSERT_NE(partial, original);

    const RunResult run = Run("undone.json", fault, {"qlimport", "undo"}, &undone);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(undone, original);
}

// Commands that change nothing are no steps: undo after them takes back the
// import before them, and a second undo has nothing left.
TEST_F(UndoEndToEndTest, CommandsThatChangeNothingAreNoSteps) {
    std::string saved;
    const RunResult run =
        Run("listed.json", {}, {"qlimport", "civil.summary", "db.list", "undo", "undo"}, &saved);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("telvane: undo: there is nothing to undo"), std::string::npos)
        << run.output;
    EXPECT_EQ(saved, original);
}

}  // namespace
