#pragma once
// An entry of the module's command table: what the load message registers
// with the host's command stack and the unload message removes.
#include <cstdint>

#include "host/rx.h"

struct CommandEntry {
    const char16_t* groupName;
    const char16_t* globalName;
    const char16_t* localName;
    std::int32_t flags;
    TvRxFunctionPtr function;
    void* uiContext;
    // Resource id of the local name; 0 when the local name is given.
    std::int32_t localNameResourceId;
};
