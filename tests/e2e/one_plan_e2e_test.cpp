// The overview at OK is what OK does: the shipped example, changed as a user
// changes it and with choices changed after the file was read, run through
// telvane; the drawing, the log and the report then hold exactly what the
// overview announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/e2e/telvane_run.h"
#include "tests/network/import_host.h"

namespace {

using namespace e2e;

class OnePlanTest : public ::testing::Test {
protected:
    // The example environment as the README runs it: examples/ linked in,
    // the drawing copied to out/site.json.
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        dir = scratch.path();
        ExampleSite site;
        ASSERT_TRUE(
            site.Prepare(dir, fs::path(HALVORN_SOURCE_DIR) / "examples/drawings/site.json"));
    }

    // Runs qlimport answering the dialog with the script text.
    RunResult Run(const std::string& script,
                  const std::string& civilRegistry = "examples/registry/civil.reg",
                  const std::vector<std::string>& options = {}) {
        WriteFile(dir / "run.dialog", script);
        return RunScript("run.dialog", civilRegistry, options);
    }

    // Runs qlimport answering the dialog with a script file.
    RunResult RunScript(const std::string& scriptFile,
                        const std::string& civilRegistry = "examples/registry/civil.reg",
                        const std::vector<std::string>& options = {}) {
        std::vector<std::string> args = {"--registry", "examples/registry/halvorn.reg",
                                         "--registry", civilRegistry,
                                         "--drawing",  "out/site.json",
                                         "--dialog",   scriptFile};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("qlimport");
        return RunTelvane(dir, args);
    }

    RunResult FirstImport() { return RunScript("examples/dialogs/import.dialog"); }
    RunResult Update() { return RunScript("examples/dialogs/update.dialog"); }

    // The example file with texts replaced (each must occur), as changed.qlx.
    void WriteChanged(const std::vector<std::pair<std::string, std::string>>& replacements) {
        std::string file = ReadBytes(dir / "examples" / "exchange" / "northfield.qlx");
        for (const auto& [from, to] : replacements) {
            const std::size_t at = file.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            file.replace(at, from.size(), to);
        }
        WriteFile(dir / "changed.qlx", file);
    }

    json Drawing() const { return ReadJson(dir / "out" / "site.json"); }
    const json& Network(const json& drawing, const std::string& name) const {
        static const json none =
            json::object({{"pipes", json::array()}, {"structures", json::array()}});
        const json* n = FindNetwork(drawing, name);
        return n ? *n : none;
    }

    importtest::ScratchDirectory scratch;
    fs::path dir;
};

std::vector<std::string> PipeNames(const json& network) {
    std::vector<std::string> names;
    for (const json& p : network["pipes"]) names.push_back(p.value("name", ""));
    std::sort(names.begin(), names.end());
    return names;
}

// The name in a line "Kind NAME: rest" when the line starts with kind and
// holds rest after the name; empty otherwise.
std::string NameIn(const std::string& line, const std::string& kind, const std::string& rest) {
    if (line.rfind(kind + " ", 0) != 0) return {};
    const std::size_t colon = line.find(": ", kind.size() + 1);
    if (colon == std::string::npos || line.find(rest, colon) != colon + 2) return {};
    return line.substr(kind.size() + 1, colon - kind.size() - 1);
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Every connected pipe end stands at its structure.
void ExpectConnectionsJoin(const json& network) {
    std::map<std::string, std::pair<double, double>> at;
    for (const json& s : network["structures"])
        at[s.value("name", "")] = {s["location"][0].get<double>(), s["location"][1].get<double>()};
    for (const json& p : network["pipes"])
        for (const char* end : {"start", "end"}) {
            const std::string key = std::string(end) + "Structure";
            if (!p.contains(key) || !p[key].is_string()) continue;
            const auto it = at.find(p[key].get<std::string>());
            ASSERT_NE(it, at.end()) << p.dump();
            EXPECT_NEAR(p[end][0].get<double>(), it->second.first, 0.01) << p.dump();
            EXPECT_NEAR(p[end][1].get<double>(), it->second.second, 0.01) << p.dump();
        }
}

constexpr char kS7[] = "Easting=\"1020.00\" Northing=\"2150.00\"";
constexpr char kS7Moved[] = "Easting=\"1022.00\" Northing=\"2150.00\"";

// Another prefix typed after the file was read: the overview shown at OK is
// made for it. Pipe 7.000 (its manhole moved) is then no pipe of the drawing
// by its ends nor by the name "X 7.000": the overview calls it new, says
// that "NF 7.000" stays as it is, and OK creates "X 7.000" and nothing else;
// the old pipe, whose manhole left its end, is no longer connected there.
TEST_F(OnePlanTest, APrefixTypedAfterTheFileIsReadIsThePrefixTheOverviewUses) {
    ASSERT_EQ(FirstImport().status, 0);
    WriteChanged({{kS7, kS7Moved}});

    const RunResult run = Run("browse changed.qlx\ntype 122 X\nshow\npress ok\n");

    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> overview = OverviewLines(run.output);
    EXPECT_TRUE(Contains(overview, "Pipe 7.000: new, will be created")) << run.output;
    EXPECT_TRUE(Contains(overview,
                         "Pipe NF 7.000: in network Northfield Estate but not in the "
                         "file; it stays in the drawing as it is"))
        << run.output;
    EXPECT_FALSE(Contains(overview,
                          "Pipe 7.000: starts at 1022.000, 2150.000 in the file, at "
                          "1020.000, 2150.000 in the drawing"));
    const json drawing = Drawing();
    const json& network = Network(drawing, "Northfield Estate");
    const std::vector<std::string> names = PipeNames(network);
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "X 7.000"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "NF 7.000"), 1);
    EXPECT_NE(ReadBytes(dir / "qlimport.log").find("Pipes: 1 created, 0 updated, 19 unchanged"),
              std::string::npos);
    ExpectConnectionsJoin(network);
}

// A pipe named "7.000" in a network 11 km away is not the file's pipe
// 7.000: a name is looked for only in the target network.
TEST_F(OnePlanTest, APipeOfAnotherNetworkIsNotTakenByItsNumber) {
    ASSERT_EQ(FirstImport().status, 0);
    json drawing = Drawing();
    json* networks = &drawing["civil"]["networks"];
    json old = json::object(
        {{"name", "Old Works"}, {"pipes", json::array()}, {"structures", json::array()}});
    for (json& n : *networks) {
        if (n.value("name", "") != "Northfield Estate") continue;
        json& pipes = n["pipes"];
        for (auto p = pipes.begin(); p != pipes.end(); ++p) {
            if (p->value("name", "") != "NF 7.000") continue;
            json moved = *p;
            moved["name"] = "7.000";
            moved["start"][0] = moved["start"][0].get<double>() + 11000;
            moved["end"][0] = moved["end"][0].get<double>() + 11000;
            moved.erase("startStructure");
            moved.erase("endStructure");
            old["pipes"].push_back(moved);
            pipes.erase(p);
            break;
        }
    }
    ASSERT_EQ(old["pipes"].size(), 1u);
    networks->push_back(old);
    WriteFile(dir / "out" / "site.json", drawing.dump(1));

    const RunResult run = Update();

    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(OverviewLines(run.output), "Pipe 7.000: new, will be created"));
    const json after = Drawing();
    const json& works = Network(after, "Old Works");
    ASSERT_EQ(works["pipes"].size(), 1u);
    EXPECT_EQ(works["pipes"][0].value("name", ""), "7.000");
    EXPECT_GT(works["pipes"][0]["start"][0].get<double>(), 11000.0);
    const json& northfield = Network(after, "Northfield Estate");
    bool created = false;
    for (const json& p : northfield["pipes"])
        if (p.value("name", "") == "NF 7.000")
            created =
                p.value("startStructure", "") == "S7.0" && p.value("endStructure", "") == "S1.1";
    EXPECT_TRUE(created) << northfield.dump();
}

// The demo's second run changes nothing: every pipe keeps its name "NF …",
// the overview lists no rename, and the log counts every item unchanged.
TEST_F(OnePlanTest, ReimportingAnUnchangedFileLeavesTheDrawingAsItWas) {
    ASSERT_EQ(FirstImport().status, 0);
    const std::string before = Drawing()["civil"].dump();

    const RunResult run = Update();

    ASSERT_EQ(run.status, 0) << run.output;
    // Only the two sizes the parts list could not match exactly differ.
    EXPECT_EQ(OverviewLines(run.output),
              (std::vector<std::string>{
                  "Pipe 1.006: size 600 mm in the drawing, 525 mm in the file",
                  "Structure S3.1: size 1500 mm in the drawing, 1350 mm in the file"}));
    EXPECT_EQ(Drawing()["civil"].dump(), before);
    const std::string log = ReadBytes(dir / "qlimport.log");
    EXPECT_NE(log.find("Structures: 0 created, 0 updated, 21 unchanged, 0 not imported."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Pipes: 0 created, 0 updated, 20 unchanged, 0 not imported."),
              std::string::npos)
        << log;
}

// With neither catalog to be found nothing can be placed: OK is refused
// with the reason, and no network is created.
TEST_F(OnePlanTest, AnImportThatCanPlaceNothingIsRefusedAndCreatesNoNetwork) {
    std::string registry = ReadBytes(dir / "examples" / "registry" / "civil.reg");
    registry.replace(registry.find("Metric Pipes.xml"), 16, "Metric Pipez.xml");
    registry.replace(registry.find("Metric Structures.xml"), 21, "Metric Structurez.xml");
    WriteFile(dir / "civil.reg", registry);
    const std::string before = ReadBytes(dir / "out" / "site.json");

    const RunResult run =
        Run("browse examples/exchange/northfield.qlx\npress ok\npress cancel\n", "civil.reg");

    EXPECT_NE(run.output.find("Nothing can be imported: neither a pipe catalog nor a structure "
                              "catalog was found"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(FindNetwork(Drawing(), "Northfield Estate"), nullptr);
    EXPECT_EQ(ReadBytes(dir / "out" / "site.json"), before);
    EXPECT_FALSE(fs::exists(dir / "qlimport.log"));
}

// Every item the log counts as not imported is named there with its reason.
TEST_F(OnePlanTest, TheLogNamesEveryItemNotImported) {
    const RunResult run =
        Run("browse examples/exchange/south-road-culverts.txt\ntype 116 \"South Road Culverts\"\n"
            "select 105 Plastic\npress ok\n");

    ASSERT_EQ(run.status, 4) << run.output;
    const std::string log = ReadBytes(dir / "qlimport.log");
    std::set<std::string> named;
    int notImported = -1;
    for (const std::string& line : CrLfLines(log)) {
        const std::string name =
            NameIn(line, "Structure", "no structure size of the parts list fits");
        if (!name.empty()) named.insert(name);
        int created = 0, updated = 0, unchanged = 0;
        std::sscanf(line.c_str(), "Structures: %d created, %d updated, %d unchanged, %d not",
                    &created, &updated, &unchanged, &notImported);
    }
    EXPECT_GT(notImported, 0) << log;
    EXPECT_EQ(named.size(), static_cast<std::size_t>(notImported)) << log;
}

// Before OK the overview lists the target's items the file lacks and the
// items that will get a smaller size than wanted; after OK the report and
// the log agree with it.
TEST_F(OnePlanTest, TheOverviewListsWhatTheFileLacksAndSmallerSizes) {
    ASSERT_EQ(FirstImport().status, 0);
    std::string file = ReadBytes(dir / "examples" / "exchange" / "northfield.qlx");
    const std::size_t start = file.find("<Pipe PipeNumber=\"7.000\"");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = file.find('\n', file.find("</Pipe>", start));
    ASSERT_NE(end, std::string::npos);
    const std::size_t lineStart = file.rfind('\n', start) + 1;
    file.erase(lineStart, end + 1 - lineStart);
    WriteFile(dir / "changed.qlx", file);

    const RunResult run = Run("browse changed.qlx\nselect 105 Plastic\nshow\npress ok\n");

    const std::vector<std::string> overview = OverviewLines(run.output);
    EXPECT_TRUE(Contains(overview,
                         "Pipe NF 7.000: in network Northfield Estate but not in the "
                         "file; it stays in the drawing as it is"))
        << run.output;
    EXPECT_TRUE(Contains(overview,
                         "Structure S7.0: in network Northfield Estate but not in the "
                         "file; it stays in the drawing as it is"));
    // The structures announced as getting a smaller size are those the log
    // names with the size used.
    std::set<std::string> announced;
    for (const std::string& line : overview) {
        const std::string name = NameIn(line, "Structure", "size ");
        if (!name.empty() &&
            line.find("no size of the parts list is as large") != std::string::npos)
            announced.insert(name);
    }
    std::set<std::string> logged;
    const std::string log = ReadBytes(dir / "qlimport.log");
    for (const std::string& line : CrLfLines(log)) {
        const std::string name = NameIn(line, "Structure", "diameter ");
        int wanted = 0, used = 0;
        if (!name.empty() &&
            std::sscanf(line.c_str() + line.find(": diameter "),
                        ": diameter %d mm wanted, %d mm used", &wanted, &used) == 2 &&
            used < wanted)
            logged.insert(name);
    }
    EXPECT_FALSE(announced.empty()) << run.output;
    EXPECT_EQ(announced, logged) << log;
    const json report = ReadJson(dir / "qlimport.json");
    std::set<std::string> notInFile;
    for (const json& item : report["notInFile"]) notInFile.insert(item.value("name", ""));
    EXPECT_TRUE(notInFile.count("NF 7.000"));
    EXPECT_TRUE(notInFile.count("S7.0"));
}

// A manhole moved in the file: the update moves it, and every pipe end of
// the network is connected to a structure standing at it.
TEST_F(OnePlanTest, ConnectionsJoinWhereTheirStructuresStand) {
    ASSERT_EQ(FirstImport().status, 0);
    WriteChanged({{kS7, "Easting=\"1025.00\" Northing=\"2152.00\""}});

    const RunResult run = Run("browse changed.qlx\npress ok\n");

    ASSERT_EQ(run.status, 0) << run.output;
    const json drawing = Drawing();
    const json& network = Network(drawing, "Northfield Estate");
    ExpectConnectionsJoin(network);
    bool joined = false;
    for (const json& p : network["pipes"])
        if (p.value("name", "") == "NF 7.000")
            joined =
                p.value("startStructure", "") == "S7.0" && p["start"][0].get<double>() == 1025.0;
    EXPECT_TRUE(joined) << network.dump();
}

// An import into a drawing that cannot be saved does not end as a success.
TEST_F(OnePlanTest, AChangedDrawingThatCannotBeSavedFailsTheRun) {
    ASSERT_EQ(::chmod((dir / "out" / "site.json").c_str(), 0444), 0);

    const RunResult run = FirstImport();

    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("nothing was saved"), std::string::npos) << run.output;

    const RunResult asked =
        RunScript("examples/dialogs/import.dialog", "examples/registry/civil.reg", {"--read-only"});
    EXPECT_EQ(asked.status, 0) << asked.output;
    EXPECT_NE(asked.output.find("it is not saved (--read-only)"), std::string::npos);
}

// A comment or CDATA section among the pipes is no pipe, and a pipe lacking
// several values is listed with all of them.
TEST_F(OnePlanTest, CommentsAreNoPipesAndAPipeNamesEveryValueItLacks) {
    const std::string head =
        "<?xml version=\"1.0\"?>\r\n<Quenlow><Site><Networks><Network Name=\"N\">"
        "<Pipes>\r\n";
    const std::string tail = "</Pipes></Network></Networks></Site></Quenlow>\r\n";
    WriteFile(dir / "comments.qlx", head + "<!-- a note -->\r\n<![CDATA[ text ]]>\r\n" + tail);
    WriteFile(dir / "lacking.qlx",
              head +
                  "<Pipe PipeNumber=\"1.000\" Diameter=\"225\">\r\n"
                  "<USManhole Name=\"A\" Easting=\"0\" Northing=\"0\" CoverLevel=\"12\"/>\r\n"
                  "<DSManhole Name=\"B\" Easting=\"10\" Northing=\"0\" CoverLevel=\"11\"/>\r\n"
                  "</Pipe>\r\n" +
                  tail);

    const RunResult comments = Run("browse comments.qlx\npress cancel\n");
    EXPECT_NE(comments.output.find("contains no pipes that can be imported"), std::string::npos)
        << comments.output;

    const RunResult lacking = Run("browse lacking.qlx\npress cancel\n");
    EXPECT_NE(lacking.output.find("pipe 1.000 lacks USIL, Fall."), std::string::npos)
        << lacking.output;
}

// A file of two networks: the list beside the file name offers both, the
// first is read; choosing the other reads it and makes the overview anew,
// and OK imports that one.
TEST_F(OnePlanTest, AnotherNetworkOfTheFileIsReadAndPlannedWhenChosen) {
    const RunResult run =
        Run("browse examples/exchange/brook-lane.xml\nshow\nselect 123 \"Brook Lane Spur\"\n"
            "show\npress ok\n");

    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[123] drop-down list, enabled, 2 items, selected \"Brook Lane\""),
              std::string::npos)
        << run.output;
    const std::vector<std::string> overview = OverviewLines(run.output);
    EXPECT_TRUE(Contains(overview, "Pipe S1: new, will be created")) << run.output;
    const json drawing = Drawing();
    const json& spur = Network(drawing, "Brook Lane Spur");
    ASSERT_EQ(spur["pipes"].size(), 1u) << drawing.dump();
    EXPECT_EQ(spur["structures"].size(), 2u);
    EXPECT_EQ(FindNetwork(drawing, "Brook Lane"), nullptr);
}

}  // namespace
