#pragma once
// Marks the few functions a module exports with C linkage. Everything else of
// a module is hidden by its linker script.
#define TV_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
