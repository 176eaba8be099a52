#pragma once
// Drawing tests that save and open again: two scratch drawing files of the
// test's own, and a new drawing before and after each test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "standin/drawing_file.h"

namespace standintest {

// The bytes of a file; empty when it cannot be read.
inline std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// a_ and b_ are paths in the test's temporary directory named after the
// stem and the process, removed after the test.
class DrawingPairTest : public ::testing::Test {
protected:
    explicit DrawingPairTest(std::string stem) : stem_(std::move(stem)) {}

    void SetUp() override {
        standin::NewDrawing();
        const std::string stem = ::testing::TempDir() + stem_ + "_" + std::to_string(::getpid());
        a_ = stem + "_a.json";
        b_ = stem + "_b.json";
    }
    void TearDown() override {
        std::remove(a_.c_str());
        std::remove(b_.c_str());
        standin::NewDrawing();
    }

    std::string a_, b_;

private:
    std::string stem_;
};

}  // namespace standintest
