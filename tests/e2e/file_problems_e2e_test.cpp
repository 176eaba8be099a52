// qlimport end to end with exchange files that must not be imported as
// they stand: cut off, unreadable, with records that lack values, or with
// records that the import merges into earlier ones. The shipped example
// environment is used, run from a directory that holds the examples folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/telvane_run.h"
#include "tests/network/import_host.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using e2e::Occurrences;
using e2e::ReadBytes;
using e2e::RunResult;

// Each test writes a spoiled copy of an example file into dir, runs qlimport on it through Import,
// and then reads the output, the log and the drawing. The Example, Path and Drawing helpers all
// work on dir, so they can be used only after SetUp has filled it.
class FileProblemsEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        dir = scratch.path();
        // The link must exist before the copy below, which reads through it. The drawing is copied
        // because an import changes it, while the one under examples stays untouched as the
        // reference for ExpectRefused.
        fs::create_directory_symlink(fs::path(HALVORN_SOURCE_DIR) / "examples", dir / "examples");
        fs::copy_file(dir / "examples" / "drawings" / "site.json", dir / "site.json");
    }

    // Chooses the file, shows the dialog and confirms with the example's
    // choices; for a file that is refused, OK asks for a file first and the
    // dialog is cancelled.
    RunResult Import(const std::string& file, bool refused = false) {
        // The show step stands before press ok, so what the dialog reports about a file is in the
        // output before the import is confirmed. Further steps must keep that order, since a test
        // compares the two positions.
        e2e::WriteFile(dir / "run.dialog", "browse \"" + file +
                                               "\"\nshow\nselect 105 Concrete\nselect 111 Storm\n"
                                               "select 112 Manhole\npress ok\n" +
                                               (refused ? "press cancel\n" : ""));
        // The run starts in dir, so the relative paths lead to the linked examples, the copied
        // drawing and the script just written.
        return e2e::RunTelvane(dir, {"--registry", "examples/registry/halvorn.reg", "--registry",
                                     "examples/registry/civil.reg", "--drawing", "site.json",
                                     "--dialog", "run.dialog", "qlimport"});
    }

    // The full path the open-file dialog gives for a file chosen in dir.
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Example(const std::string& name) const {
        return ReadBytes(dir / "examples" / "exchange" / name);
    }
    // Parsing without exceptions turns a damaged drawing into a discarded value, which a test can
    // report as a failure instead of being ended by a throw.
    json Drawing() const { return json::parse(ReadBytes(dir / "site.json"), nullptr, false); }
    // The result points into the drawing passed in, or is null when no network has the name. The
    // caller must keep that drawing in a variable for as long as the pointer is used; a temporary
    // would leave it dangling.
    const json* Network(const json& drawing, const std::string& name) const {
        for (const json& n : drawing["civil"]["networks"])
            if (n.value("name", "") == name) return &n;
        return nullptr;
    }

    // Refused: a message box with the text, then OK's request for a file,
    // no import, the drawing as it was.
    void ExpectRefused(const RunResult& run, const std::string& text) {
        // Two boxes are the refusal itself and the request for a file that OK brings up, so a
        // third message of any kind fails the check.
        EXPECT_EQ(Occurrences(run.output, "[Message]"), 2) << run.output;
        EXPECT_EQ(Occurrences(run.output, "Choose an exchange file first."), 1) << run.output;
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
        EXPECT_EQ(run.output.find("contains no pipes"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Importing"), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir / "qlimport.log"));
        const json drawing = Drawing();
        ASSERT_FALSE(drawing.is_discarded());
        // Only the civil part is compared, so other parts of the drawing file may differ after the
        // run.
        EXPECT_EQ(drawing["civil"],
                  json::parse(ReadBytes(dir / "examples" / "drawings" / "site.json"))["civil"]);
    }

    importtest::ScratchDirectory scratch;
    fs::path dir;
};

TEST_F(FileProblemsEndToEndTest, ACutOffXmlFileIsRefusedWithItsLine) {
    e2e::WriteFile(dir / "cut.qlx", Example("northfield.qlx").substr(0, 2600));
    const RunResult run = Import("cut.qlx", true);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectRefused(run,
                  "The file " + Path("cut.qlx") + " is broken or cut off at line 38, column 64");
    EXPECT_NE(run.output.find("Nothing is imported from it."), std::string::npos);
}

TEST_F(FileProblemsEndToEndTest, ACutOffTextFileIsRefusedWithTheRecordsLine) {
    const std::string text = Example("south-road-culverts.txt");
    std::size_t end = 0;
    for (int line = 0; line < 400; ++line) end = text.find('\n', end) + 1;
    e2e::WriteFile(dir / "cut.txt", text.substr(0, end));
    const RunResult run = Import("cut.txt", true);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectRefused(
        run, "The file " + Path("cut.txt") +
                 " is cut off: the record that starts at line 337 ends before its 102 lines are "
                 "complete.");
}

TEST_F(FileProblemsEndToEndTest, FilesThatCannotBeReadSayWhy) {
    const fs::path huge = dir / "huge.qlx";
    e2e::WriteFile(huge, "<Quenlow/>");
    // One byte above the limit: 256 << 20 is 268435456, and the file gets 268435457. The file is
    // written first because resize_file needs an existing one.
    fs::resize_file(huge, (std::uintmax_t(256) << 20) + 1);  // sparse
    fs::create_directory(dir / "folder.qlx");
    struct {
        const char* file;
        std::string text;
    } cases[] = {
        {"folder.qlx", Path("folder.qlx") + " is not a file that can be read: it is a folder"},
        {"huge.qlx", "The file " + Path("huge.qlx") +
                         " is larger than 256 MiB, the largest exchange file that can be read."},
    };
    // The cases share one directory. That works because a refused file leaves no log and no
    // imported network behind, which ExpectRefused checks after each run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult run = Import(c.file, true);
        ASSERT_EQ(run.status, 0) << run.output;
        ExpectRefused(run, c.text);
    }
}

// The open-file dialog opens existing files only: a mistyped path stops the
// script at its line, and nothing is imported.
TEST_F(FileProblemsEndToEndTest, AMistypedPathStopsTheScriptAtItsLine) {
    const std::string before = ReadBytes(dir / "site.json");
    // The file name is misspelt on purpose. The script ends at its first line, so the steps after
    // browse are never reached and no press cancel is needed.
    const RunResult run = Import("examples/exchange/northfeld.qlx");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("dialog script run.dialog, line 1: browse: there is no file " +
                              Path("examples/exchange/northfeld.qlx")),
              std::string::npos)
        << run.output;
    // The whole file is compared byte for byte, which is stricter than the comparison of the civil
    // part in ExpectRefused.
    EXPECT_EQ(ReadBytes(dir / "site.json"), before);
}

TEST_F(FileProblemsEndToEndTest, AManholeWithoutItsNorthingIsLeftOutWithItsPipes) {
    std::string text = Example("northfield.qlx");
    // S1.8 is first named on line 38.
    const std::size_t manhole = text.find("<DSManhole Name=\"S1.8\"");
    const std::size_t northing = text.find(" Northing=\"", manhole);
    // Makes sure that the attribute found belongs to the tag of S1.8 and not to a later manhole.
    // It also fails when there is no such attribute, since npos is not below any position.
    ASSERT_LT(northing, text.find('>', manhole));
    // The searched text with its leading space is 11 characters long, so the search for the
    // closing quote starts at the value. For a value such as 2150.00 that erases 11 + 7 + 1 = 19
    // characters and leaves the tag well formed.
    text.erase(northing, text.find('"', northing + 11) + 1 - northing);
    e2e::WriteFile(dir / "incomplete.qlx", text);
    const RunResult run = Import("incomplete.qlx");
    ASSERT_EQ(run.status, 0) << run.output;

    EXPECT_EQ(Occurrences(run.output, "[Message]"), 1) << run.output;
    // One missing value costs three records, because both pipes that touch S1.8 go with it. They
    // are listed by line, so pipe 1.007 comes before the structure that causes its loss.
    const std::string box =
        "In the file " + Path("incomplete.qlx") +
        ", 3 records lack values that are needed to place them. The import leaves "
        "them out:\n    Line 36: pipe 1.007 is left out with its structure S1.8.\n"
        "    Line 38: structure S1.8 lacks Northing.\n"
        "    Line 40: pipe 1.008 is left out with its structure S1.8.\n";
    EXPECT_NE(run.output.find(box), std::string::npos) << run.output;
    // The box comes before the overview.
    EXPECT_LT(run.output.find("[Message]"), run.output.find("Comparing the file with the drawing"));

    const json drawing = Drawing();
    const json* net = Network(drawing, "Northfield Estate");
    ASSERT_NE(net, nullptr) << run.output;
    // The complete file gives 20 pipes and 21 structures; two pipes and one structure are left
    // out.
    EXPECT_EQ((*net)["pipes"].size(), 18u);
    EXPECT_EQ((*net)["structures"].size(), 20u);
    // Index 1 of a location is the northing and index 2 the level. A missing value taken as 0
    // would fall far below these bounds.
    for (const json& s : (*net)["structures"]) {
        EXPECT_NE(s.value("name", ""), "S1.8");
        EXPECT_GT(s["location"][1].get<double>(), 2000) << s.value("name", "");
        EXPECT_GT(s["location"][2].get<double>(), 100) << s.value("name", "");
    }
    for (const json& p : (*net)["pipes"]) {
        // Pipes carry the prefix NF in the drawing, so number 1.007 of the file has to be looked
        // for as NF 1.007.
        EXPECT_NE(p.value("name", ""), "NF 1.007");
        EXPECT_NE(p.value("name", ""), "NF 1.008");
    }
    // The view is framed on the structures placed, none of them at northing 0.
    const json& view = drawing["view"]["model"];
    // Centre minus half the height is the lower edge of the view. A centre of 2200 with a height
    // of 400 would give 2000 and pass, while a structure at northing 0 would pull the edge down to
    // about 0.
    EXPECT_GT(view["center"][1].get<double>() - view["height"].get<double>() / 2, 1900)
        << view.dump();
}

TEST_F(FileProblemsEndToEndTest, TwoPipesOfOneNumberAreShownAndTheMergeIsLogged) {
    std::string text = Example("northfield.qlx");
    // Both texts are 18 characters long, so nothing else in the file moves and the line numbers
    // expected below stay those of the example.
    text.replace(text.find("PipeNumber=\"1.003\""), 18, "PipeNumber=\"1.000\"");
    e2e::WriteFile(dir / "twice.qlx", text);
    const RunResult run = Import("twice.qlx");
    ASSERT_EQ(run.status, 0) << run.output;

    // Unlike missing values, a merge brings up no message box; it is reported in the dialog and in
    // the log.
    EXPECT_EQ(Occurrences(run.output, "[Message]"), 0) << run.output;
    const std::string line =
        "Pipe 1.000 at line 20 has the number of the pipe at line 8: the import makes one "
        "pipe of the two";
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
    // The notice has to appear before OK is pressed, while the import can still be cancelled.
    EXPECT_LT(run.output.find(line), run.output.find("dialog> press ok"));
    const std::string merged =
        "Pipe 1.000 (line 20) is merged into the pipe of the same number at line 8.";
    EXPECT_NE(ReadBytes(dir / "qlimport.log").find(merged + "\r\n"), std::string::npos);
    const json drawing = Drawing();
    const json* net = Network(drawing, "Northfield Estate");
    ASSERT_NE(net, nullptr);
    EXPECT_EQ((*net)["pipes"].size(), 19u);  // as the log says
}

TEST_F(FileProblemsEndToEndTest, TwoManholesAtOnePositionAreShownAndTheMergeIsLogged) {
    std::string text = Example("northfield.qlx");
    const std::string s7 =
        "Name=\"S7.0\" Diameter=\"1050\" Easting=\"1020.00\" Northing=\"2150.00\"";
    // S7.0 moves onto the position of S1.0. This causes two merges: the structures become one, and
    // pipe 7.000 then joins the same two structures as pipe 1.000.
    text.replace(text.find(s7), s7.size(),
                 "Name=\"S7.0\" Diameter=\"1050\" Easting=\"1000.00\" Northing=\"2200.00\"");
    e2e::WriteFile(dir / "stacked.qlx", text);
    const RunResult run = Import("stacked.qlx");
    ASSERT_EQ(run.status, 0) << run.output;

    for (const char* line : {"Pipe 7.000 at line 84 joins the structures of pipe 1.000 at line 8: "
                             "the import makes one pipe of the two",
                             "Structure S7.0 at line 85 stands where structure S1.0 at line 9 "
                             "stands: the import makes one structure "
                             "of the two"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    // The merged records come first, right after the log's header.
    const std::string log = ReadBytes(dir / "qlimport.log");
    const std::string header = "Parts list: Concrete\r\n";
    // Without the header, find gives npos, and adding the header's length would wrap round to a
    // small number, so the comparison below would mean nothing.
    ASSERT_NE(log.find(header), std::string::npos) << log;
    EXPECT_EQ(log.find("Pipe 7.000 (line 84) is merged into pipe 1.000 (line 8), which joins the "
                       "same structures.\r\n"
                       "Structure S7.0 (line 85) is merged into structure S1.0 (line 9), which "
                       "stands at the same "
                       "position.\r\n"),
              log.find(header) + header.size())
        << log;
}

}  // namespace
