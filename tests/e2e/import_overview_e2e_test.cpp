// The shipped example, changed as a user changes it, run through telvane:
// what the overview announces before OK is what the import then does, and
// what the import cannot do is announced before it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/telvane_run.h"
#include "tests/network/import_host.h"

namespace {

using namespace e2e;

// The example environment in a scratch directory, run as the README runs
// it: examples/ linked in, the drawing copied to out/site.json.
class ExampleImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        dir = scratch.path();
        fs::create_directory_symlink(fs::path(HALVORN_SOURCE_DIR) / "examples", dir / "examples");
        fs::create_directory(dir / "out");
        fs::copy_file(dir / "examples" / "drawings" / "site.json", dir / "out" / "site.json");
    }

    RunResult Run(const std::string& dialog,
                  const std::string& civilRegistry = "examples/registry/civil.reg") {
        return RunTelvane(
            dir, {"--registry", "examples/registry/halvorn.reg", "--registry", civilRegistry,
                  "--drawing", "out/site.json", "--dialog", dialog, "qlimport"});
    }

    // The example exchange file with one text replaced, and a dialog script
    // that imports it as the given example script imports the original.
    void WriteChangedExample(const std::string& from, const std::string& to,
                             const std::string& exampleDialog) {
        std::string file = ReadBytes(dir / "examples" / "exchange" / "northfield.qlx");
        std::size_t replaced = 0;
        for (std::size_t at = file.find(from); at != std::string::npos;
             at = file.find(from, at + to.size()), ++replaced)
            file.replace(at, from.size(), to);
        ASSERT_GT(replaced, 0u) << from;
        WriteFile(dir / "changed.qlx", file);
        std::string script = ReadBytes(dir / "examples" / "dialogs" / exampleDialog);
        const std::string browse = "\nbrowse ../exchange/northfield.qlx\n";
        const std::size_t at = script.find(browse);
        ASSERT_NE(at, std::string::npos) << exampleDialog;
        script.replace(at, browse.size(), "\nbrowse changed.qlx\n");
        WriteFile(dir / "changed.dialog", script);
    }

    json Drawing() const { return ReadJson(dir / "out" / "site.json"); }

    // Terminal lines after OK, where the import reports.
    static std::string AfterOk(const RunResult& run) {
        const std::size_t ok = run.output.find("dialog> press ok");
        return ok == std::string::npos ? std::string() : run.output.substr(ok);
    }

    importtest::ScratchDirectory scratch;
    fs::path dir;
};

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// S7.0 moved by a few metres: the overview says pipe 7.000 starts elsewhere
// in the drawing, so the import moves that pipe; it does not leave it where
// it was and create a second one beside it.
TEST_F(ExampleImportTest, MovedManholeMovesThePipeTheOverviewFound) {
    ASSERT_EQ(Run("examples/dialogs/import.dialog").status, 0);
    ASSERT_EQ(Run("examples/dialogs/update.dialog").status, 0);  // pipes now named "7.000" ...
    WriteChangedExample("Easting=\"1020.00\" Northing=\"2150.00\"",
                        "Easting=\"1025.00\" Northing=\"2152.00\"", "update.dialog");

    const RunResult run = Run("changed.dialog");

    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> overview = OverviewLines(run.output);
    EXPECT_TRUE(Contains(overview,
                         "Pipe 7.000: starts at 1025.000, 2152.000 in the file, at "
                         "1020.000, 2150.000 in the drawing"))
        << run.output;
    const json drawing = Drawing();
    const json* network = FindNetwork(drawing, "Northfield Estate");
    ASSERT_NE(network, nullptr);
    EXPECT_EQ((*network)["pipes"].size(), 20u);
    std::vector<const json*> fromS7;
    for (const json& p : (*network)["pipes"])
        if (p.value("startStructure", "") == "S7.0") fromS7.push_back(&p);
    ASSERT_EQ(fromS7.size(), 1u);
    const json& pipe = *fromS7.front();
    // Found by name, it takes the prefixed name as pipes not joined by their
    // ends do, and lies on the manhole's new position.
    EXPECT_EQ(pipe.value("name", ""), "NF 7.000");
    EXPECT_DOUBLE_EQ(pipe["start"][0].get<double>(), 1025.0);
    EXPECT_DOUBLE_EQ(pipe["start"][1].get<double>(), 2152.0);
    EXPECT_EQ(pipe.value("endStructure", ""), "S1.1");
}

// The registry names a pipe catalog file that does not exist: the overview
// says so once, after every other line, naming the values and files tried;
// the import then says why each pipe is not imported.
TEST_F(ExampleImportTest, MissingPipeCatalogIsAnnouncedBeforeTheImport) {
    std::string registry = ReadBytes(dir / "examples" / "registry" / "civil.reg");
    registry.replace(registry.find("Metric Pipes.xml"), 16, "Metric Pipez.xml");
    WriteFile(dir / "civil.reg", registry);

    const RunResult run = Run("examples/dialogs/import.dialog", "civil.reg");

    ASSERT_EQ(run.status, 4) << run.output;  // items were not imported
    const std::vector<std::string> overview = OverviewLines(run.output);
    ASSERT_EQ(overview.size(), 42u) << run.output;  // 20 pipes, 21 structures, the catalog
    EXPECT_EQ(overview[40], "Structure S7.0: new, will be created");
    EXPECT_EQ(overview[41],
              "No pipe catalog (Pipe_Domain, mm) was found: PipeCatalog = "
              "examples\\Catalogs\\Pipes Catalog\\Metric Pipez.xml: the file cannot be read; "
              "StructureCatalog = examples\\Catalogs\\Pipes Catalog\\Metric Structures.xml: not "
              "a catalog of Pipe_Domain. No pipe can be imported.");

    const std::string reason =
        "Pipe NF 1.000: no pipe size of the parts list fits; the pipe is not imported.\n"
        "Pipe NF 1.000: no pipe catalog was found, so no pipe family could be chosen.\n";
    EXPECT_NE(AfterOk(run).find(reason), std::string::npos) << run.output;
    EXPECT_NE(ReadBytes(dir / "qlimport.log").find("Pipe NF 7.000: no pipe catalog was found"),
              std::string::npos);
    const json drawing = Drawing();
    const json* network = FindNetwork(drawing, "Northfield Estate");
    ASSERT_NE(network, nullptr);
    EXPECT_TRUE((*network)["pipes"].empty());
    EXPECT_EQ((*network)["structures"].size(), 21u);
}

// S7.0's cover changed so that its levels cannot be given: the overview
// lists it after every other line, for each parts list the size would come
// from, and the refusal on the command line says why when the size explains it.
TEST_F(ExampleImportTest, LevelsTheImportCannotSetAreAnnouncedAndExplained) {
    // clang-format off
    const struct {
        const char* desc;
        const char* cover;
        std::vector<std::string> overview;  // the lines after "S7.0: new"
        std::string reported;               // after OK
    } cases[] = {
        {"too deep for the manholes of both parts lists", "110.00",
         {"Structure S7.0: with parts list Concrete, size 1050 mm takes a depth of at most 6.000 "
          "m, the file gives 8.580 m from cover to invert; the invert level will not be set.",
          "Structure S7.0: with parts list Plastic, size 1050 mm takes a depth of at most 3.000 "
          "m, the file gives 8.580 m from cover to invert; the invert level will not be set."},
         "Structure S7.0: invert level 101.420 could not be set; the bottom level stays at "
         "109.000.\nStructure S7.0: the size used takes a depth of at most 6.000 m; the file "
         "gives 8.580 m from cover to invert.\n"},
        {"invert above the cover", "101.00",
         {"Structure S7.0: invert level 101.420 lies above the cover level 101.000; the levels "
          "will not be set."},
         "Structure S7.0: invert level 101.420 could not be set; the bottom level stays at "
         "100.000.\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        fs::copy_file(dir / "examples" / "drawings" / "site.json", dir / "out" / "site.json",
                      fs::copy_options::overwrite_existing);
        WriteChangedExample(
            "Name=\"S7.0\" Diameter=\"1050\" Easting=\"1020.00\" "
            "Northing=\"2150.00\" CoverLevel=\"102.82\"",
            std::string("Name=\"S7.0\" Diameter=\"1050\" Easting=\"1020.00\" "
                        "Northing=\"2150.00\" CoverLevel=\"") +
                c.cover + "\"",
            "import.dialog");

        const RunResult run = Run("changed.dialog");

        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<std::string> overview = OverviewLines(run.output);
        ASSERT_EQ(overview.size(), 41u + c.overview.size()) << run.output;
        EXPECT_EQ(overview[40], "Structure S7.0: new, will be created");
        EXPECT_EQ(std::vector<std::string>(overview.begin() + 41, overview.end()), c.overview);
        const std::string after = AfterOk(run);
        const std::size_t at = after.find(c.reported);
        ASSERT_NE(at, std::string::npos) << run.output;
        // Nothing more about S7.0 follows the lines expected.
        EXPECT_EQ(after.find("Structure S7.0", at + c.reported.size()), std::string::npos);
    }
}

}  // namespace
