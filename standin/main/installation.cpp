// The files of telvane's installation, relative to the program itself.
#include "standin/main/installation.h"

#include <unistd.h>

#include <sys/stat.h>
#include <vector>

namespace standin {
namespace {

// The directory of the running program; empty when it cannot be read.
std::string ProgramDirectory() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::string();
    const std::string path(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first candidate (relative to the program's directory) that is a
// regular file; empty when none is.
std::string FirstExisting(const std::vector<std::string>& relative) {
    const std::string dir = ProgramDirectory();
    if (dir.empty()) return std::string();
    for (const std::string& r : relative) {
        const std::string path = (dir == "/" ? "" : dir) + "/" + r;
        if (IsRegularFile(path)) return path;
    }
    return std::string();
}

}  // namespace

std::string InstalledModule() {
    std::string found = FirstExisting({"Halvorn.tvx", "../lib/halvorn/Halvorn.tvx"});
    if (!found.empty()) return found;
    const std::string dir = ProgramDirectory();
    return dir.empty() ? "Halvorn.tvx" : dir + "/Halvorn.tvx";
}

std::string InstalledRegistry() {
    return FirstExisting({"telvane.reg", "../share/halvorn/telvane.reg"});
}

}  // namespace standin
