#pragma once
// The host's programming-interface version handshake, exported by the module.
#include <cstdint>

#include "host/exports.h"

// Answers the host's version and chains later arguments through a private value.
TV_MODULE_EXPORT std::int32_t tvrxGetApiVersion(std::int32_t value);
