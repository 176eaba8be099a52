// qlimport end to end: the built telvane opens a copy of a drawing, runs the
// command with a dialog script, and saves. The saved drawing, the terminal
// output, the log file and the overview shown by the script are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/telvane_run.h"
#include "tests/network/import_host.h"

namespace {

namespace fs = std::filesystem;
using e2e::CrLfLines;
using e2e::FindNetwork;
using e2e::json;
using e2e::ReadJson;
using e2e::RunResult;
using e2e::RunTelvane;
using e2e::WriteFile;

// Pipe name -> "from structure > to structure".
std::map<std::string, std::string> PipeEnds(const json& network) {
    // A field missing from a pipe reads as an empty string, so a pipe connected at neither end
    // gives " > " and fails the comparison instead of throwing.
    std::map<std::string, std::string> ends;
    for (const json& p : network["pipes"])
        ends[p.value("name", "")] =
            p.value("startStructure", "") + " > " + p.value("endStructure", "");
    return ends;
}

// A set ignores the order in which structures were saved and folds equal names into one. It tells
// which names exist, not how many structures there are.
std::set<std::string> StructureNames(const json& network) {
    std::set<std::string> names;
    for (const json& s : network["structures"]) names.insert(s.value("name", ""));
    return names;
}

// Each test gets its own fixture object, and with it its own registry file and copy of the
// drawing. Within one test the drawing carries over from run to run.
class QlimportEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        dir = scratch.path();
        WriteFile(dir / "test.reg", importtest::Registry());
        fs::copy_file(fs::path(HALVORN_TEST_DATA) / "e2e" / "drawing.json", dir / "site.json");
    }

    // Replaces the script of the previous run but leaves site.json alone, so a second call works
    // on the drawing that the first one saved. The relative names work because RunTelvane changes
    // into dir before it starts the program.
    RunResult Qlimport(const std::string& script) {
        WriteFile(dir / "run.dialog", script);
        return RunTelvane(dir, {"--registry", "test.reg", "--drawing", "site.json", "--dialog",
                                "run.dialog", "qlimport"});
    }

    // Ends with a line end, so callers append the next script line directly.
    static std::string BrowseHarbour() {
        return "browse \"" + importtest::DataFile("harbour.qlx") + "\"\n";
    }

    importtest::ScratchDirectory scratch;
    fs::path dir;
};

// The first run must create a network beside the existing one. The second reads the same file into
// the saved result and must recognise everything in it, so its expectations depend on the first
// run's drawing.
TEST_F(QlimportEndToEndTest, ImportCreatesTheNetworkAndASecondRunUpdatesIt) {
    const RunResult first =
        Qlimport(BrowseHarbour() + "show\nselect 111 Foul\nselect 112 Foul\npress ok\n");
    // Pipe 3.0 has no structure at its end in the file and is not imported.
    ASSERT_EQ(first.status, 4) << first.output;

    // The overview shown before OK, and the proposals from the file.
    for (const char* text :
         {"new pipe 1.000", "new pipe 1.100", "new pipe 2.000", "new structure MH2",
          "new structure MH3", "new structure MH1", "[116] edit \"Harbour\"", "[122] edit \"SW\""})
        EXPECT_NE(first.output.find(text), std::string::npos) << text << "\n" << first.output;
    // The import's messages come after OK, in the order they happened.
    const std::size_t ok = first.output.find("dialog> press ok");
    const std::size_t structureLine = first.output.find("structure MH1: 1000 wanted, 1200 used");
    const std::size_t pipeLine = first.output.find("pipe SW 2.000: 250 wanted, 300 used");
    ASSERT_NE(ok, std::string::npos);
    EXPECT_GT(structureLine, ok);
    EXPECT_GT(pipeLine, structureLine);
    // npos is the largest value of its type, so a missing pipe line would pass the comparison
    // above and needs this check. A missing structure line already fails there, as nothing is
    // greater than npos.
    EXPECT_NE(pipeLine, std::string::npos);

    const std::vector<std::string> firstLog = CrLfLines(scratch.Read("qlimport.log"));
    ASSERT_EQ(firstLog.size(), 8u) << scratch.Read("qlimport.log");
    EXPECT_EQ(firstLog[1], "file " + importtest::DataFile("harbour.qlx"));
    EXPECT_EQ(firstLog[2], "network Harbour");
    EXPECT_EQ(std::vector<std::string>(firstLog.begin() + 4, firstLog.end()),
              (std::vector<std::string>{
                  "structure MH1: 1000 wanted, 1200 used", "pipe SW 2.000: 250 wanted, 300 used",
                  "structures 3 created, 0 updated, 0 unchanged, 0 not imported",
                  "pipes 3 created, 0 updated, 0 unchanged, 1 not imported"}));

    // FindNetwork returns pointers into this value, so they hold only until drawing is assigned
    // again.
    json drawing = ReadJson(dir / "site.json");
    ASSERT_FALSE(drawing.is_discarded());
    // One network was there before and one is imported; the existing one must keep its single
    // pipe.
    ASSERT_EQ(drawing["civil"]["networks"].size(), 2u);
    const json* existing = FindNetwork(drawing, "Existing");
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ((*existing)["pipes"].size(), 1u);
    const json* harbour = FindNetwork(drawing, "Harbour");
    ASSERT_NE(harbour, nullptr);
    // The expected ends serve both runs, so the second comparison also shows that no pipe was
    // renamed or reconnected.
    const std::map<std::string, std::string> expectedEnds = {
        {"SW 1.000", "MH2 > MH3"}, {"SW 1.100", "MH3 > MH1"}, {"SW 2.000", "MH2 > MH1"}};
    EXPECT_EQ(PipeEnds(*harbour), expectedEnds);
    EXPECT_EQ(StructureNames(*harbour), (std::set<std::string>{"MH1", "MH2", "MH3"}));
    for (const json& p : (*harbour)["pipes"]) EXPECT_EQ(p.value("style", ""), "Foul");

    // This script selects nothing, so the network must be proposed by the program itself. The show
    // is needed because it prints the list in which new pipes or structures would appear; without
    // it the checks for absent text would prove little.
    const RunResult second = Qlimport(BrowseHarbour() + "show\npress ok\n");
    // Still 4 although nothing changes, because the pipe without an end structure is left out
    // again.
    ASSERT_EQ(second.status, 4) << second.output;
    EXPECT_EQ(second.output.find("new pipe"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("new structure"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("selected \"Harbour\""), std::string::npos) << second.output;
    // The first run placed size 300 where the file wants 250. The difference is shown, yet the log
    // below counts the pipe as unchanged, not as updated.
    EXPECT_NE(second.output.find("pipe 2.000 size 300, file 250"), std::string::npos);

    // Reading again destroys the old JSON tree that harbour points into, so the network is looked
    // up afresh.
    drawing = ReadJson(dir / "site.json");
    ASSERT_EQ(drawing["civil"]["networks"].size(), 2u);
    harbour = FindNetwork(drawing, "Harbour");
    ASSERT_NE(harbour, nullptr);
    // Pipes matched by their ends keep names that end with the file's numbers.
    EXPECT_EQ(PipeEnds(*harbour), expectedEnds);
    EXPECT_EQ(StructureNames(*harbour), (std::set<std::string>{"MH1", "MH2", "MH3"}));
    const std::vector<std::string> secondLog = CrLfLines(scratch.Read("qlimport.log"));
    // Eight lines again, not sixteen: the log holds the latest run only.
    ASSERT_EQ(secondLog.size(), 8u) << scratch.Read("qlimport.log");
    // The pipes and structures were placed as they were.
    EXPECT_EQ(std::vector<std::string>(secondLog.begin() + 4, secondLog.end()),
              (std::vector<std::string>{
                  "structure MH1: 1000 wanted, 1200 used", "pipe SW 2.000: 250 wanted, 300 used",
                  "structures 0 created, 0 updated, 3 unchanged, 0 not imported",
                  "pipes 0 created, 0 updated, 3 unchanged, 1 not imported"}));
}

// Cancelling is a normal end with status 0, unlike an import that leaves a pipe out.
TEST_F(QlimportEndToEndTest, CancelledDialogChangesNothingAndWritesNoLog) {
    const std::string before = scratch.Read("site.json");
    const RunResult run = Qlimport(BrowseHarbour() + "press cancel\n");

    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(dir / "qlimport.log"));
    const json drawing = ReadJson(dir / "site.json");
    ASSERT_EQ(drawing["civil"]["networks"].size(), 1u);
    // Compared as parsed values, so spacing and key order in the saved file do not matter.
    EXPECT_EQ(ReadJson(dir / "site.json")["civil"], json::parse(before)["civil"]);
}

// Existing is the name of the network already in the drawing. The refused OK leaves the dialog
// open, which is why the script still has to press cancel to end it.
TEST_F(QlimportEndToEndTest, ValidationMessageIsShownOnTheTerminal) {
    const RunResult run = Qlimport(BrowseHarbour() + "type 116 Existing\npress ok\npress cancel\n");

    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("name taken"), std::string::npos) << run.output;
    EXPECT_EQ(ReadJson(dir / "site.json")["civil"]["networks"].size(), 1u);
}

// The shipped examples, run as the README runs them (from a directory that
// holds the examples folder).
TEST(ShippedExamplesTest, ImportThenUpdateThenCulvertsFromTheReadme) {
    // The three scripts work on one saved drawing in turn, so their order matters: each count
    // below includes what the earlier runs left behind.
    importtest::ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const fs::path dir = scratch.path();
    // The examples are only linked, while the drawing is copied to out. The runs save over their
    // drawing, and saving through the link would change the repository's own example.
    fs::create_directory_symlink(fs::path(HALVORN_SOURCE_DIR) / "examples", dir / "examples");
    fs::create_directory(dir / "out");
    fs::copy_file(dir / "examples" / "drawings" / "site.json", dir / "out" / "site.json");
    auto run = [&](const std::string& script) {
        return RunTelvane(dir,
                          {"--registry", "examples/registry/halvorn.reg", "--registry",
                           "examples/registry/civil.reg", "--drawing", "out/site.json", "--dialog",
                           "examples/dialogs/" + script, "qlimport", "civil.summary"});
    };
    // Reads the file again at each call and so counts what the latest run saved. A missing network
    // counts as 0, which fails the expectation instead of dereferencing null.
    auto pipesIn = [&](const std::string& network) -> std::size_t {
        const json drawing = ReadJson(dir / "out" / "site.json");
        const json* n = FindNetwork(drawing, network);
        return n ? (*n)["pipes"].size() : 0;
    };

    const RunResult import = run("import.dialog");
    ASSERT_EQ(import.status, 0) << import.output;
    EXPECT_EQ(pipesIn("Northfield Estate"), 20u);
    EXPECT_EQ(pipesIn("Site Drainage"), 3u);
    EXPECT_NE(import.output.find("new, will be created"), std::string::npos);
    EXPECT_FALSE(scratch.Read("qlimport.log").empty());

    const RunResult update = run("update.dialog");
    ASSERT_EQ(update.status, 0) << update.output;
    // The first run printed this text; its absence now, with 20 pipes and two networks as before,
    // shows that the network was updated and not imported twice.
    EXPECT_EQ(update.output.find("new, will be created"), std::string::npos) << update.output;
    EXPECT_EQ(pipesIn("Northfield Estate"), 20u);
    EXPECT_EQ(ReadJson(dir / "out" / "site.json")["civil"]["networks"].size(), 2u);

    const RunResult culverts = run("culverts.dialog");
    ASSERT_EQ(culverts.status, 0) << culverts.output;
    EXPECT_EQ(pipesIn("South Road Culverts"), 6u);
}

}  // namespace
