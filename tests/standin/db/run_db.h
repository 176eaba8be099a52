#pragma once
// Running a db.* host command from a test, as the command line would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/host_extensions.h"

namespace dbtest {

// Runs the host command; its printed lines or "error: ...". What it writes
// to standard error is not part of the answer.
inline std::string RunDb(const std::string& name, const std::vector<std::string>& args) {
    for (const standin::HostCommand& c : standin::HostCommands()) {
        if (c.name != name) continue;
        std::string error;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const bool ok = c.run(args, &error);
        const std::string out = ::testing::internal::GetCapturedStdout();
        ::testing::internal::GetCapturedStderr();
        return ok ? out : "error: " + error;
    }
    return "no command " + name;
}

}  // namespace dbtest
