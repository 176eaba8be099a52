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

// Appends a valid entry whose name is not taken yet; false otherwise.
template <class Entry>
bool AddNamed(std::vector<Entry>& all, Entry entry, bool valid) {
    if (!valid) return false;
    for (const Entry& e : all)
        if (e.name == entry.name) return false;
    all.push_back(std::move(entry));
    return true;
}

}  // namespace

bool RegisterHostOption(HostOption option) {
    const bool valid = option.name.size() >= 3 && option.name.rfind("--", 0) == 0 && option.apply;
    return AddNamed(State().options, std::move(option), valid);
}

bool RegisterHostPhase(HostPhase phase) {
    const bool valid = !phase.name.empty();
    return AddNamed(State().phases, std::move(phase), valid);
}

bool RegisterHostCommand(HostCommand command) {
    const bool valid = !command.name.empty() && command.run;
    return AddNamed(State().commands, std::move(command), valid);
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
