// A confirmation that the dialog refuses changes nothing in the drawing:
// pressing OK again and again in a drawing without parts lists, then
// Cancel, leaves the saved drawing byte for byte as it was.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/telvane_run.h"
#include "tests/network/import_host.h"

namespace {

TEST(RefusedConfirmationTest, OkThreeTimesThenCancelLeavesTheDrawingByteForByte) {
    importtest::ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    e2e::ExampleSite site;
    ASSERT_TRUE(
        site.Prepare(scratch.path(), std::string(HALVORN_TEST_DATA) + "/e2e/no_parts_lists.json"));
    const std::string before = e2e::ReadBytes(site.Drawing());
    ASSERT_FALSE(before.empty());

    const e2e::RunResult run = site.Run(
        "browse examples/exchange/northfield.qlx\npress ok\npress ok\npress ok\npress cancel\n",
        {"qlimport", "civil.summary"});

    ASSERT_EQ(run.status, 0) << run.output;
    const std::string refusal = "Please choose a parts list of the drawing.";
    std::size_t shown = 0;
    for (std::size_t at = run.output.find(refusal); at != std::string::npos;
         at = run.output.find(refusal, at + 1))
        ++shown;
    EXPECT_EQ(shown, 3u) << run.output;
    EXPECT_NE(run.output.find("Networks: 0"), std::string::npos) << run.output;
    EXPECT_EQ(e2e::ReadBytes(site.Drawing()), before);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "qlimport.log"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "qlimport.json"));
}

}  // namespace
