// Module resources: the resource chain of extension modules and the
// resources of the running command.
#include "standin/resources.h"

#include <algorithm>
#include <mutex>

#include "standin/core/resource_state.h"

namespace {

// Keeps the process-wide list of extension modules that offer resources, and the resources of the
// command now running. A module is initialised first, then joins the front of the chain, and
// leaves it on termination. ScopedCommandResources sets the current pointer for its lifetime and
// puts the previous one back, so scopes must end in reverse order. One non-recursive mutex guards
// the shared state, and the module instances are not owned.
struct ResourceState {
    std::mutex mutex;
    std::vector<const TvModuleInstance*> chain;  // latest first
    const TvModuleInstance* current = nullptr;
    int initUiCalls = 0;
};

ResourceState& State() {
    static ResourceState* state = new ResourceState;
    return *state;
}

}  // namespace

const TvModuleInstance* CurrentCommandResources() {
    ResourceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.current;
}

std::vector<const TvModuleInstance*> ResourceChain() {
    ResourceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Returns a copy, so the caller can walk it without the lock.
    return s.chain;
}

bool TvInitExtensionModule(TvExtensionModule& state, const TvModuleInstance* instance) {
    // A second call succeeds but keeps the first instance, whatever is passed.
    if (state.initialised) return true;
    if (!instance) return false;
    state.instance = instance;
    state.initialised = true;
    return true;
}

void TvCreateDynLinkLibrary(TvExtensionModule& state) {
    if (!state.initialised || !state.instance) return;
    ResourceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A module already in the chain keeps its place.
    if (std::find(s.chain.begin(), s.chain.end(), state.instance) == s.chain.end())
        s.chain.insert(s.chain.begin(), state.instance);
}

void TvTermExtensionModule(TvExtensionModule& state) {
    if (!state.initialised) return;
    ResourceState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.chain.erase(std::remove(s.chain.begin(), s.chain.end(), state.instance), s.chain.end());
        // Keeps later lookups from returning the ended module's instance.
        if (s.current == state.instance) s.current = nullptr;
    }
    state.initialised = false;
}

void InitTvUiDLL() {
    ResourceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.initUiCalls;
}

namespace standin {

ScopedCommandResources::ScopedCommandResources(const TvModuleInstance* instance) {
    ResourceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    previous_ = s.current;
    s.current = instance;
}

ScopedCommandResources::~ScopedCommandResources() {
    ResourceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.current = previous_;
}

int InitTvUiDllCalls() {
    ResourceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.initUiCalls;
}

}  // namespace standin
