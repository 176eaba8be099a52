// Registries of the program's extension points, built on first use because
// other parts register during static initialisation.
#include "standin/host_extensions.h"

#include <algorithm>

namespace standin {
namespace {

struct Extensions {
    std::vector<HostOption> options;
    std::vector<HostPhase> phases;
    std::vector<HostCommand> commands;
    std::vector<ClassDeletionStep> classDeletionSteps;
};

Extensions& State() {
    static Extensions* state = new Extensions;
    return *state;
}

}  // namespace

bool RegisterHostOption(HostOption option) {
    auto& all = State().options;
    if (option.name.size() < 3 || option.name.rfind("--", 0) != 0 || !option.apply) return false;
    for (const HostOption& o : all)
        if (o.name == option.name) return false;
    all.push_back(std::move(option));
    return true;
}

bool RegisterHostPhase(HostPhase phase) {
    auto& all = State().phases;
    if (phase.name.empty()) return false;
    for (const HostPhase& p : all)
        if (p.name == phase.name) return false;
    all.push_back(std::move(phase));
    return true;
}

bool RegisterHostCommand(HostCommand command) {
    auto& all = State().commands;
    if (command.name.empty() || !command.run) return false;
    for (const HostCommand& c : all)
        if (c.name == command.name) return false;
    all.push_back(std::move(command));
    return true;
}

bool RegisterClassDeletionStep(ClassDeletionStep step) {
    auto& all = State().classDeletionSteps;
    if (!step || std::find(all.begin(), all.end(), step) != all.end()) return false;
    all.push_back(step);
    return true;
}

void RunClassDeletionSteps(TvRxClass* cls) {
    // A copy: a step may register or run others.
    std::vector<ClassDeletionStep> steps = State().classDeletionSteps;
    for (ClassDeletionStep step : steps) step(cls);
}

const std::vector<HostOption>& HostOptions() { return State().options; }

std::vector<HostPhase> HostPhases() {
    std::vector<HostPhase> sorted = State().phases;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const HostPhase& a, const HostPhase& b) { return a.order < b.order; });
    return sorted;
}

const std::vector<HostCommand>& HostCommands() { return State().commands; }

}  // namespace standin
