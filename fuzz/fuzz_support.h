#pragma once
// Shared by the fuzz targets: the check that ends a run when an invariant
// breaks, a private temporary folder for the input files that is removed
// when the fuzzer exits, and the silencing of the stand-in's terminal.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

inline void FuzzCheck(bool condition) {
    if (!condition) std::abort();
}

// One folder per fuzzer process, created on first use and removed with all
// it holds at exit.
class FuzzTempFolder {
public:
    static FuzzTempFolder& Get() {
        static FuzzTempFolder folder;
        return folder;
    }

    const std::string& Path() const { return path_; }

    // Writes the bytes to the file of that name in the folder (a name with
    // slashes gets its subfolders) and returns the file's path.
    std::string Write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = std::filesystem::path(path_) / name;
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) std::abort();
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
            std::abort();
        if (std::fclose(f) != 0) std::abort();
        return file.string();
    }

    std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        return Write(name, std::string_view(reinterpret_cast<const char*>(data), size));
    }

private:
    FuzzTempFolder() {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "halvorn_fuzz_XXXXXX").string();
        if (error || !mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~FuzzTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::string path_;
};

// The stand-in prints every dialog, message box and command-line text on
// standard output; the fuzzer reports on standard error, so the terminal's
// output is dropped.
inline void FuzzSilenceStandardOutput() {
    std::fflush(stdout);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) std::abort();
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
}

inline std::string FuzzBytes(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Deepest bracket nesting of JSON-like text; the stand-in's drawing reader
// refuses deep files itself, the targets that parse JSON directly skip them.
inline int FuzzBracketDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    for (char c : text) {
        if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    return deepest;
}
