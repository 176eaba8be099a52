// The record a qlimport run leaves beside the drawing, end to end: the log
// with its header, messages and counts, the report qlimport.json, the
// report of a log or report that cannot be written, and the exit status by
// which a script learns that items were not imported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/telvane_run.h"
#include "tests/network/import_host.h"
#include "tests/network/iso_time.h"

namespace {

namespace fs = std::filesystem;
using e2e::CrLfLines;
using e2e::json;

// Checks the log and the JSON report that an import writes, against each other and against the
// saved drawing. The fixture prepares one example site in a scratch directory, and its drawing
// carries over from run to run within a test, so a second import updates what the first one made.
// ExpectLogMatchesReport builds the expected log from the report, using CountLine for the last two
// lines, so neither file can change its content alone. The other tests cover items that are not
// imported and files that cannot be written, both of which end in exit status 4.
std::string CountLine(const char* kind, const json& counts) {
    // For 21 structures that are all new this gives "Structures: 21 created, 0 updated, 0
    // unchanged, 0 not imported." The kind is passed in the plural, as the log prints it.
    return std::string(kind) + ": " + std::to_string(counts["created"].get<int>()) + " created, " +
           std::to_string(counts["updated"].get<int>()) + " updated, " +
           std::to_string(counts["unchanged"].get<int>()) + " unchanged, " +
           std::to_string(counts["notImported"].get<int>()) + " not imported.";
}

class ImportRecordEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        ASSERT_TRUE(site.Prepare(
            scratch.path(), fs::path(HALVORN_SOURCE_DIR) / "examples" / "drawings" / "site.json"));
    }

    e2e::RunResult RunExample(const std::string& dialog) {
        // The script runs from the scratch directory, where the example
        // file is below examples/, not beside the script's folder.
        std::string script =
            e2e::ReadBytes(fs::path(HALVORN_SOURCE_DIR) / "examples" / "dialogs" / dialog);
        const std::string browse = "browse ../exchange/";
        if (const std::size_t at = script.find(browse); at != std::string::npos)
            script.replace(at, browse.size(), "browse examples/exchange/");
        return site.Run(script, {"qlimport"});
    }

    std::string Read(const char* name) const { return e2e::ReadBytes(scratch.path() / name); }

    // The log and the report agree: the log's header names the report's
    // run, its message lines are the report's logged messages in order, and
    // its counts are the report's.
    void ExpectLogMatchesReport(const std::vector<std::string>& log, const json& report) {
        ASSERT_GE(log.size(), 6u);
        // The start time differs from run to run, so its form is checked here and its value only
        // by finding the same text in the log.
        EXPECT_TRUE(importtest::IsIsoLocalTime(report["startTime"].get<std::string>()))
            << report["startTime"];
        EXPECT_EQ(log[0], "qlimport run of " + report["startTime"].get<std::string>());
        EXPECT_EQ(log[1], "Exchange file: " + report["exchangeFile"].get<std::string>());
        EXPECT_EQ(log[2], "Target network: " + report["network"].get<std::string>());
        EXPECT_EQ(log[3], "Parts list: " + report["partsList"].get<std::string>());
        std::vector<std::string> logged;
        // The report also holds messages marked as not logged. Skipping those and keeping the
        // order of items, then of messages, gives the lines the log must have.
        for (const json& item : report["items"])
            for (const json& m : item["messages"])
                if (m["logged"].get<bool>()) logged.push_back(m["text"].get<std::string>());
        EXPECT_EQ(std::vector<std::string>(log.begin() + 4, log.end() - 2), logged);
        EXPECT_EQ(log[log.size() - 2], CountLine("Structures", report["counts"]["structures"]));
        EXPECT_EQ(log.back(), CountLine("Pipes", report["counts"]["pipes"]));
    }

    // Declared before site so that it is destroyed after it; site works in this directory.
    importtest::ScratchDirectory scratch;
    e2e::ExampleSite site;
};

TEST_F(ImportRecordEndToEndTest, DemoRunsLeaveALogWithHeaderAndCountsAndAReport) {
    const e2e::RunResult import = RunExample("import.dialog");
    ASSERT_EQ(import.status, 0) << import.output;

    const json report = e2e::ReadJson(scratch.path() / "qlimport.json");
    ASSERT_FALSE(report.is_discarded()) << Read("qlimport.json");
    EXPECT_EQ(report["format"], "qlimport-report");
    EXPECT_EQ(report["version"], 1);
    EXPECT_EQ(report["network"], "Northfield Estate");
    EXPECT_EQ(report["partsList"], "Concrete");
    EXPECT_NE(report["exchangeFile"].get<std::string>().find("northfield.qlx"), std::string::npos);
    const std::vector<std::string> log = CrLfLines(Read("qlimport.log"));
    ExpectLogMatchesReport(log, report);
    EXPECT_EQ(log[log.size() - 2],
              "Structures: 21 created, 0 updated, 0 unchanged, 0 not imported.");
    EXPECT_EQ(log.back(), "Pipes: 20 created, 0 updated, 0 unchanged, 0 not imported.");

    // Every item names the drawing item it became, which the saved drawing holds.
    const json drawing = e2e::ReadJson(site.Drawing());
    std::vector<std::string> names;
    for (const json& n : drawing["civil"]["networks"]) {
        if (n["name"] != "Northfield Estate") continue;
        for (const json& p : n["pipes"]) names.push_back(p["name"]);
        for (const json& s : n["structures"]) names.push_back(s["name"]);
    }
    ASSERT_EQ(report["items"].size(), 41u);
    for (const json& item : report["items"]) {
        EXPECT_EQ(item["outcome"], "created") << item.dump();
        EXPECT_EQ(item["drawingItem"]["network"], "Northfield Estate") << item.dump();
        EXPECT_NE(std::find(names.begin(), names.end(), item["drawingItem"]["name"]), names.end())
            << item.dump();
    }
    EXPECT_EQ(report["overview"].size(), 41u);  // everything new
    EXPECT_TRUE(report["notInFile"].empty());

    // The next run replaces both; its header tells it from the first.
    const e2e::RunResult update = RunExample("update.dialog");
    ASSERT_EQ(update.status, 0) << update.output;
    const json second = e2e::ReadJson(scratch.path() / "qlimport.json");
    ASSERT_FALSE(second.is_discarded());
    const std::vector<std::string> secondLog = CrLfLines(Read("qlimport.log"));
    ExpectLogMatchesReport(secondLog, second);
    EXPECT_EQ(second["counts"]["structures"]["unchanged"], 21);
    EXPECT_EQ(second["counts"]["pipes"]["unchanged"], 20);  // names and all kept
    EXPECT_EQ(second["counts"]["structures"]["created"], 0);
    EXPECT_EQ(second["counts"]["pipes"]["created"], 0);
    EXPECT_EQ(second["overview"].size(), 2u);  // the two sizes that differ
}

TEST_F(ImportRecordEndToEndTest, ItemsNotImportedGiveExitStatusFour) {
    // The exchange file has a pipe without a structure at its end, which cannot be imported. The
    // second command is there to show that such a result does not stop the ones after it.
    const e2e::RunResult run = site.Run("browse \"" + importtest::DataFile("harbour.qlx") +
                                            "\"\nselect 105 Concrete\ntype 116 Harbour\npress ok\n",
                                        {"qlimport", "civil.summary"});

    EXPECT_EQ(run.status, 4) << run.output;
    // Exit status 4 is also given when the log or report cannot be written, where the command
    // result is 2; this value tells the two apart.
    EXPECT_NE(run.output.find("telvane: qlimport: CMDRESULT 1"), std::string::npos) << run.output;
    // The commands after it still ran.
    EXPECT_NE(run.output.find("Networks: 2"), std::string::npos) << run.output;
    const json report = e2e::ReadJson(scratch.path() / "qlimport.json");
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report["counts"]["pipes"]["notImported"], 1);
    // The pipe that was not imported is the last item. Its missing end is recorded as null, while
    // the end that is known keeps its name.
    const json& open = report["items"].back();
    EXPECT_EQ(open["fileName"], "3.000");
    EXPECT_EQ(open["outcome"], "notImported");
    EXPECT_EQ(open["from"], "MH1");
    EXPECT_TRUE(open["to"].is_null());
}

// A record file of that name that is a device (here a link to the full
// device) is not written: it is reported, and the other file still is.
TEST_F(ImportRecordEndToEndTest, FileThatIsADeviceIsReportedOnTheCommandLine) {
    struct Case {
        const char* file;
        const char* other;
    };
    const Case cases[] = {{"qlimport.log", "qlimport.json"}, {"qlimport.json", "qlimport.log"}};
    for (const Case& c : cases) {
        fs::remove(scratch.path() / "qlimport.log");
        fs::remove(scratch.path() / "qlimport.json");
        fs::create_symlink("/dev/full", scratch.path() / c.file);

        const e2e::RunResult run = RunExample("import.dialog");

        EXPECT_EQ(run.status, 4) << c.file << "\n" << run.output;
        EXPECT_NE(run.output.find(std::string("The file ") + c.file + " could not be created"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("CMDRESULT 2"), std::string::npos) << run.output;
        EXPECT_FALSE(Read(c.other).empty()) << c.other;
        fs::remove(scratch.path() / c.file);
        fs::copy_file(fs::path(HALVORN_SOURCE_DIR) / "examples" / "drawings" / "site.json",
                      site.Drawing(), fs::copy_options::overwrite_existing);
    }
}

}  // namespace
