#pragma once
// Internal: the command stack makes a command's resources current while it
// runs; nested commands restore the outer ones.
#include "host/rx.h"

namespace standin {

class ScopedCommandResources {
public:
    explicit ScopedCommandResources(const TvModuleInstance* instance);
    ~ScopedCommandResources();
    ScopedCommandResources(const ScopedCommandResources&) = delete;
    ScopedCommandResources& operator=(const ScopedCommandResources&) = delete;

private:
    const TvModuleInstance* previous_;
};

// Calls of InitTvUiDLL so far.
int InitTvUiDllCalls();

}  // namespace standin
