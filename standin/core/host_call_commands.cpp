// The host command that prints how many host calls were made so far, for
// measuring what a module command costs in calls into the host.
#include <string>
#include <vector>

#include "standin/console.h"
#include "standin/fault.h"
#include "standin/host_extensions.h"

namespace standin {

namespace {

bool PrintHostCalls(const std::vector<std::string>& args, std::string* error) {
    if (!args.empty()) {
        *error = "host.calls takes no arguments";
        return false;
    }
    ConsoleWrite("Host calls: " + std::to_string(FaultTotalCallCount()) + "\n");
    return true;
}

[[maybe_unused]] const bool kHostCalls = RegisterHostCommand(HostCommand{
    "host.calls", "host.calls", "print the number of host calls made so far (all operations)",
    &PrintHostCalls, true});

}  // namespace

}  // namespace standin
