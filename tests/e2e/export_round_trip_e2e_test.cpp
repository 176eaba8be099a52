// qlexport end to end: a network imported from the exchange example is
// written as LandXML and as exchange XML, and each file imported into a
// fresh copy of the example drawing gives the same network again.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/telvane_run.h"
#include "tests/network/import_host.h"

namespace {

namespace fs = std::filesystem;
using e2e::ExampleSite;
using e2e::FindNetwork;
using e2e::json;
using e2e::ReadJson;
using e2e::RunResult;

// Built from the source directory macro, so every site starts from the same drawing whatever
// directory the test runs in.
const fs::path kExampleDrawing =
    fs::path(HALVORN_SOURCE_DIR) / "examples" / "drawings" / "site.json";

// Gives each import of the round trip the same three dialog choices, so a difference that
// Comparable finds comes from the exchange file and not from another parts list or style.
std::string ImportScript(const std::string& file) {
    return "browse " + file +
           "\nselect 105 Concrete\nselect 111 Storm\nselect 112 Manhole\npress ok\n";
}

// The values of a drawing network that an import sets, keyed by name, with
// coordinates and levels rounded to the millimetre.
json Comparable(const json& network) {
    // Whole millimetres let the JSON values be compared for exact equality: 1020.0004 and 1020.0
    // both become 1020000, so the last digits lost in writing a file don't count.
    auto round = [](const json& values) {
        json out = json::array();
        for (const json& v : values) out.push_back(std::llround(v.get<double>() * 1000));
        return out;
    };
    // Keyed by name, so the order of the records in the drawing has no influence. Two records of
    // one name would leave a single entry, the later one.
    json out;
    // Only name and bottom have defaults. The other keys must be present, because operator[] on a
    // const json does not insert a missing one.
    for (const json& s : network["structures"])
        out["structures"][s.value("name", "")] = {round(s["location"]),
                                                  std::llround(s.value("bottom", 0.0) * 1000),
                                                  s["partId"], s["size"], s["style"]};
    for (const json& p : network["pipes"])
        out["pipes"][p.value("name", "")] = {
            round(p["start"]), round(p["end"]), p["startStructure"], p["endStructure"],
            p["partId"],       p["size"],       p["style"]};
    return out;
}

class ExportRoundTripTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works in a directory
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(scratch.ok()); }

    // A fresh copy of the example drawing in a directory of its own.
    ExampleSite Site(const std::string& name) {
        // The checks here are EXPECT because ASSERT returns without a value, which a function
        // returning a site cannot do.
        ExampleSite site;
        fs::create_directory(scratch.path() / name);
        EXPECT_TRUE(site.Prepare(scratch.path() / name, kExampleDrawing));
        return site;
    }

    // GoogleTest builds a new fixture for each test, so directory names given to Site need to
    // differ only within one test.
    importtest::ScratchDirectory scratch;
};

TEST_F(ExportRoundTripTest, BothFormatsImportAsTheNetworkTheyWereWrittenFrom) {
    ExampleSite first = Site("first");
    const RunResult imported =
        first.Run(ImportScript("examples/exchange/northfield.qlx"), {"qlimport"});
    ASSERT_EQ(imported.status, 0) << imported.output;
    const fs::path landXml = scratch.path() / "northfield.xml";
    const fs::path qlx = scratch.path() / "northfield.qlx";
    // The network is named once in full and once as north. Both exports must report Northfield
    // Estate, which is why the sentence with the counts is expected twice below.
    const RunResult exported = first.Run("", {"qlexport \"Northfield Estate\" " + landXml.string(),
                                              "qlexport north " + qlx.string()});
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_EQ(e2e::Occurrences(exported.output,
                               "21 structures and 20 pipes of network Northfield Estate"),
              2)
        << exported.output;
    const json drawing = ReadJson(first.Drawing());
    const json* original = FindNetwork(drawing, "Northfield Estate");
    ASSERT_NE(original, nullptr);
    // The imported drawing is the yardstick, not the shipped exchange file, so both written files
    // are held against the same values.
    const json expected = Comparable(*original);

    for (const fs::path& file : {landXml, qlx}) {
        SCOPED_TRACE(file.filename().string());
        // The suffix without its dot names the directory, xml or qlx. With a drawing of its own,
        // the second import can't meet the network that the first one placed.
        ExampleSite fresh = Site(file.extension().string().substr(1));
        const RunResult again = fresh.Run(ImportScript(file.string()), {"qlimport"});
        ASSERT_EQ(again.status, 0) << again.output;
        const json copied = ReadJson(fresh.Drawing());
        const json* copy = FindNetwork(copied, "Northfield Estate");
        ASSERT_NE(copy, nullptr) << again.output;
        EXPECT_EQ(Comparable(*copy), expected);
    }
}

TEST_F(ExportRoundTripTest, PromptsAreAnsweredByScriptAndBadAnswersWriteNothing) {
    ExampleSite site = Site("prompts");
    const fs::path out = scratch.path() / "drainage.xml";
    // Without words after the name, the dialog script answers the prompts.
    RunResult run =
        site.Run("answer \"Site Drainage\"\nbrowse " + out.string() + "\n", {"qlexport"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(out)) << run.output;

    struct {
        const char* desc;
        std::string command;
        std::vector<std::string> options;
        const char* says;
    } cases[] = {
        {"an unknown network", "qlexport Elsewhere out/x.xml", {}, "Invalid option keyword."},
        {"an unknown suffix",
         "qlexport \"Site Drainage\" out/x.json",
         {},
         "must end in .xml or .landxml"},
        {"a folder that is not there",
         "qlexport \"Site Drainage\" missing/dir/x.xml",
         {},
         "could not be written"},
        {"pipes the drawing cannot give",
         "qlexport \"Site Drainage\" out/x.xml",
         {"--fault", "PipeStartPoint"},
         "could not be read from the drawing"},
        {"words no prompt takes",
         "qlexport \"Site Drainage\" out/y.qlx extra",
         {},
         "did not use the words extra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        // The script is empty, so everything must come from the words of the command. Relative
        // paths start at the site's directory, which makes out/x.xml the file prompts/out/x.xml
        // that is looked for below.
        run = site.Run("", {c.command}, c.options);
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(scratch.path() / "prompts" / "out" / "x.xml"));
    }
}

TEST_F(ExportRoundTripTest, AFileThatCannotBeReplacedStaysAsItWas) {
    ExampleSite site = Site("keep");
    const fs::path out = scratch.path() / "keep" / "out" / "old.xml";
    e2e::WriteFile(out, "old content");
    // The fault makes the export fail although the network and the path are good, so what is
    // checked is the handling of the file that already exists.
    const RunResult run =
        site.Run("", {"qlexport \"Site Drainage\" out/old.xml"}, {"--fault", "TvFileCommit"});
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("could not be written"), std::string::npos) << run.output;
    EXPECT_EQ(e2e::ReadBytes(out), "old content");
    // No temporary file is left beside it.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out.parent_path()))
        names.insert(e.path().filename().string());
    // Comparing the whole set of names catches a leftover under any name. The drawing site.json
    // stands in the same directory and so belongs to the set.
    EXPECT_EQ(names, (std::set<std::string>{"old.xml", "site.json"}));
}

}  // namespace
