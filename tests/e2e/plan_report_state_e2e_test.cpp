// The import report names the drawing state it describes, and civil.plan
// colours only that state: after undo it warns instead, after redo it
// colours again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/telvane_run.h"
#include "tests/network/import_host.h"

namespace {

namespace fs = std::filesystem;
using e2e::json;

// All six commands run in one process. The messages of undo and redo then cut its output into
// three slices, so each civil.plan is judged by the state it ran in.
TEST(PlanReportStateEndToEndTest, TheReportColoursOnlyTheStateItDescribes) {
    importtest::ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    e2e::ExampleSite site;
    ASSERT_TRUE(site.Prepare(scratch.path(),
                             fs::path(HALVORN_SOURCE_DIR) / "examples" / "drawings" / "site.json"));
    // The quotes belong to the command text: RunTelvane hands each command over as a single
    // argument with no shell in between, so telvane itself has to split it.
    const std::string plan = "civil.plan plan.svg \"Northfield Estate\" --report qlimport.json";
    const e2e::RunResult run = site.Run(
        "browse examples/exchange/northfield.qlx\nselect 105 Concrete\nselect 111 Storm\n"
        "select 112 Manhole\npress ok\n",
        {"qlimport", plan, "undo", "civil.plan after-undo.svg --report qlimport.json", "redo",
         plan});
    ASSERT_EQ(run.status, 0) << run.output;

    // With exceptions off, a missing or malformed report parses to a discarded value, which the
    // object check below stops before any key is read.
    const json report =
        json::parse(e2e::ReadBytes(scratch.path() / "qlimport.json"), nullptr, false);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["drawing"]["file"], fs::weakly_canonical(site.Drawing()).string());
    const std::string revision = report["drawing"]["revision"].get<std::string>();
    EXPECT_EQ(revision.size(), 16u) << revision;

    const std::size_t undo = run.output.find("undone: qlimport");
    const std::size_t redo = run.output.find("redone: qlimport");
    // Both messages must be found before the output is cut, because substr throws when its start
    // is npos.
    ASSERT_NE(undo, std::string::npos) << run.output;
    ASSERT_NE(redo, std::string::npos) << run.output;
    const std::string beforeUndo = run.output.substr(0, undo);
    const std::string undone = run.output.substr(undo, redo - undo);
    const std::string redone = run.output.substr(redo);
    EXPECT_NE(beforeUndo.find("coloured by import report qlimport.json"), std::string::npos)
        << beforeUndo;
    // The warning has to quote the revision read from the report itself, since undo takes the
    // drawing back but leaves the report describing the imported state.
    EXPECT_NE(
        undone.find(
            "warning: the import report qlimport.json does not describe this drawing: it describes "
            "revision " +
            revision),
        std::string::npos)
        << undone;
    EXPECT_EQ(undone.find("coloured by import report"), std::string::npos) << undone;
    EXPECT_NE(redone.find("coloured by import report qlimport.json"), std::string::npos) << redone;
}

}  // namespace
