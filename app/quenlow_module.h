#pragma once
// The module's one application object and its exported lifecycle entry.
#include <cstdint>

#include "host/exports.h"
#include "shell/quenlow_app.h"

// The one application object, composed of the module's commands and classes.
CquenlowApp& TheQuenlowApp();

// Lifecycle entry: the message's operation of the application object; always 0.
TV_MODULE_EXPORT std::int32_t tvrxEntryPoint(std::int32_t message, void* packet);
