// telvane run from a directory of its own, without a registry named: the
// build tree's telvane finds the registry and module beside it, and an
// installed telvane those of its prefix, and qlimport imports a drawing of
// the person's own. The log is written to the current directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Outcome {
    int status = -1;
    std::string output;  // standard output and error
};

// A scratch directory (removed afterwards) with a drawing and a dialog
// script of the person's own, which imports the example exchange file.
class InstallationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "telvane-home-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home = pattern;
        fs::copy_file(fs::path(STANDIN_SOURCE_DIR) / ".." / "examples" / "drawings" / "site.json",
                      home / "mine.json");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    void WriteDialog(const fs::path& exchangeFile) {
        WriteFile(home / "mine.dialog",
                  "browse \"" + exchangeFile.string() +
                      "\"\nselect 105 Concrete\nselect 111 Storm\nselect 112 Manhole\npress ok\n");
    }

    // Runs the program in the scratch directory, registry and fault
    // variables unset unless env sets them.
    Outcome Run(const std::string& program, const std::string& args, const std::string& env = "") {
        const fs::path out = home / "output.txt";
        const std::string cmd =
            "cd " + Quoted(home.string()) + " && env -u TELVANE_REGISTRY -u TELVANE_FAULTS " + env +
            " " + Quoted(program) + " " + args + " </dev/null >" + Quoted(out.string()) + " 2>&1";
        const int raw = std::system(cmd.c_str());
        return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out)};
    }

    // Imports into mine.json and checks what a working run leaves.
    void ExpectImport(const Outcome& r, const std::string& modulePrefix) {
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("*1201*"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Error opening text file"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Importing 20 pipes: done"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(modulePrefix), std::string::npos) << "module.list: " << r.output;
        EXPECT_NE(ReadFile(home / "mine.json").find("\"Northfield Estate\""), std::string::npos);
        EXPECT_FALSE(ReadFile(home / "qlimport.log").empty())
            << "the log belongs in the current directory";
    }

    fs::path home;
};

TEST_F(InstallationTest, TheBuildTreesTelvaneFindsItsRegistryFromAnyDirectory) {
    WriteDialog(fs::path(STANDIN_SOURCE_DIR) / ".." / "examples" / "exchange" / "northfield.qlx");
    const std::string args = "--drawing mine.json --dialog mine.dialog qlimport module.list";
    ExpectImport(Run(TELVANE_EXE, args),
                 fs::path(TELVANE_EXE).parent_path().string() + "/Halvorn.tvx");

    // The shipped script, named by its path, works from here as well.
    fs::copy_file(fs::path(STANDIN_SOURCE_DIR) / ".." / "examples" / "drawings" / "site.json",
                  home / "mine.json", fs::copy_options::overwrite_existing);
    const fs::path shipped =
        fs::path(STANDIN_SOURCE_DIR) / ".." / "examples" / "dialogs" / "import.dialog";
    ExpectImport(Run(TELVANE_EXE, "--drawing mine.json --dialog " + Quoted(shipped.string()) +
                                      " qlimport module.list"),
                 fs::path(TELVANE_EXE).parent_path().string() + "/Halvorn.tvx");

    // A TELVANE_REGISTRY that is set, even empty, replaces it: the catalog
    // is then not found, and the box says which value was read.
    fs::copy_file(fs::path(STANDIN_SOURCE_DIR) / ".." / "examples" / "drawings" / "site.json",
                  home / "mine.json", fs::copy_options::overwrite_existing);
    const Outcome without = Run(TELVANE_EXE, args, "TELVANE_REGISTRY=");
    EXPECT_NE(without.output.find("*1201*"), std::string::npos) << without.output;
    EXPECT_NE(without.output.find(
                  "the registry value HKEY_LOCAL_MACHINE\\Software\\Corvanta\\Telvane\\R23.0\\"
                  "TELV-4001:409\\ExtensionRootFolder; its key could not be opened"),
              std::string::npos)
        << without.output;
}

TEST_F(InstallationTest, AnInstalledTelvaneFindsItsLibraryModuleAndRegistry) {
    const fs::path prefix = home / "prefix";
    const Outcome install = Run(CMAKE_COMMAND, "--install " + Quoted(HALVORN_BINARY_DIR) +
                                                   " --prefix " + Quoted(prefix.string()));
    ASSERT_EQ(install.status, 0) << install.output;
    const std::string registry = ReadFile(prefix / "share" / "halvorn" / "telvane.reg");
    std::string examples = (prefix / "share" / "halvorn" / "examples").string();
    for (std::size_t at = 0; (at = examples.find('/', at)) != std::string::npos; at += 2)
        examples.replace(at, 1, "\\\\");
    EXPECT_NE(registry.find("\"ExtensionRootFolder\"=\"" + examples + "\""), std::string::npos)
        << registry;

    WriteDialog(prefix / "share" / "halvorn" / "examples" / "exchange" / "northfield.qlx");
    const Outcome r = Run((prefix / "bin" / "telvane").string(),
                          "--drawing mine.json --dialog mine.dialog qlimport module.list");
    ExpectImport(r, (prefix / "lib" / "halvorn" / "Halvorn.tvx").string());

    // The installed example script finds its exchange file from its own folder.
    fs::copy_file(fs::path(STANDIN_SOURCE_DIR) / ".." / "examples" / "drawings" / "site.json",
                  home / "mine.json", fs::copy_options::overwrite_existing);
    const fs::path shipped =
        prefix / "share" / "halvorn" / "examples" / "dialogs" / "import.dialog";
    ExpectImport(
        Run((prefix / "bin" / "telvane").string(),
            "--drawing mine.json --dialog " + Quoted(shipped.string()) + " qlimport module.list"),
        (prefix / "lib" / "halvorn" / "Halvorn.tvx").string());
}

}  // namespace
