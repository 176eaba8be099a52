#pragma once
// Scratch directories of the drawing tests: one of its own per test, made
// empty, and removed when the test program ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace civiltest {

struct TempDirs {
    std::vector<std::string> made;
    ~TempDirs() {
        std::error_code ec;
        for (const std::string& d : made) std::filesystem::remove_all(d, ec);
    }
};

inline TempDirs gTempDirs;

// An empty directory named after the prefix, the process and the name.
inline std::string FreshTempDir(const std::string& prefix, const std::string& name) {
    std::string dir = ::testing::TempDir() + prefix + "_" + std::to_string(::getpid()) + "_" + name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    gTempDirs.made.push_back(dir);
    return dir;
}

}  // namespace civiltest
