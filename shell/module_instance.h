#pragma once
// The module's identity towards the host: its instance (name and the resource
// script embedded at build time) and the process attach and detach steps.
// Halvorn.tvx calls the two steps from its library constructor and
// destructor; tests of the static library call them directly.
#include "host/rx.h"

// Records the instance handle, sets the module up as an extension module (the
// first time only; its resources then join the host's resource chain) and
// initialises the host's user-interface library.
void ModuleProcessAttach();
// Terminates the extension module if it was set up.
void ModuleProcessDetach();

// The module's instance; never null.
const TvModuleInstance* HalvornModuleInstance();
// The instance handle recorded at process attach; null before the first.
const TvModuleInstance* RecordedModuleInstance();
// The extension-module state kept for the host.
const TvExtensionModule& HalvornExtensionModule();
