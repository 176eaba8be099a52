#pragma once
// The module's resource script ui/Halvorn.rc, embedded at build time as a
// zero-terminated byte array (the zero is not counted in the size).
#include <cstddef>

extern const char kHalvornResourceScript[];
extern const std::size_t kHalvornResourceScriptSize;
