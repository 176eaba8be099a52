#pragma once
// Running the built telvane for end-to-end tests: a child process in a
// directory, its terminal output, the drawing it saved, and the overview
// that a dialog script's "show" printed.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct RunResult {
    int status = -1;     // exit status, or -1 when the program did not exit
    std::string output;  // standard output and standard error
};

// Runs telvane in dir with the arguments, standard input empty, without
// registry or fault variables from the environment.
inline RunResult RunTelvane(const fs::path& dir, const std::vector<std::string>& args) {
    const fs::path outputFile = dir / "telvane-output.txt";
    RunResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nul = open("/dev/null", O_RDONLY);
        if (fd < 0 || nul < 0) _exit(126);
        dup2(nul, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        unsetenv("TELVANE_REGISTRY");
        unsetenv("TELVANE_FAULTS");
        std::string program = TELVANE_PROGRAM;
        std::vector<std::string> copy = args;
        std::vector<char*> argv{program.data()};
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    std::ifstream in(outputFile, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

inline void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The drawing as JSON; a discarded value when it cannot be parsed.
inline json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

inline const json* FindNetwork(const json& drawing, const std::string& name) {
    if (!drawing.contains("civil")) return nullptr;
    for (const json& n : drawing["civil"]["networks"])
        if (n.value("name", "") == name) return &n;
    return nullptr;
}

// The lines of a file written with CR LF line ends; a last line without
// its line end is kept as it is.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The items of the overview list (control 109) as the last "show" printed
// them, in order.
inline std::vector<std::string> OverviewLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    bool inList = false;
    while (std::getline(in, line)) {
        if (line.find("[109] list box") != std::string::npos) {
            inList = true;
            lines.clear();
            continue;
        }
        if (!inList) continue;
        if (line.rfind("        ", 0) != 0) {
            inList = false;
            continue;
        }
        lines.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return lines;
}

// The bytes of a file; empty when it cannot be read.
inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch directory that holds a link to the repository's examples and a
// copy of a drawing at out/site.json, as the README's runs expect.
class ExampleSite {
public:
    bool Prepare(const fs::path& dir, const fs::path& drawing) {
        dir_ = dir;
        std::error_code error;
        fs::create_directory_symlink(fs::path(HALVORN_SOURCE_DIR) / "examples", dir / "examples",
                                     error);
        if (error) return false;
        fs::create_directory(dir / "out", error);
        if (error) return false;
        return fs::copy_file(drawing, dir / "out" / "site.json", error) && !error;
    }

    // Runs telvane with the example registry on out/site.json, answering
    // dialogs with the script text, then the commands.
    RunResult Run(const std::string& script, const std::vector<std::string>& commands,
                  const std::vector<std::string>& options = {}) const {
        WriteFile(dir_ / "run.dialog", script);
        std::vector<std::string> args = {"--registry", "examples/registry/halvorn.reg",
                                         "--registry", "examples/registry/civil.reg",
                                         "--drawing",  "out/site.json",
                                         "--dialog",   "run.dialog"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), commands.begin(), commands.end());
        return RunTelvane(dir_, args);
    }

    fs::path Drawing() const { return dir_ / "out" / "site.json"; }

private:
    fs::path dir_;
};

// Number of times text occurs in output.
inline int Occurrences(const std::string& output, const std::string& text) {
    int count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos;
         at = output.find(text, at + 1))
        ++count;
    return count;
}

}  // namespace e2e
