#pragma once
// The module's identity towards the host: the instance it was attached with
// (name and resource script) and the process attach and detach steps. The
// module's top calls the two steps from the library's constructor and
// destructor with its own instance; tests of the static libraries call them
// directly.
#include "host/rx.h"

// Records the instance handle, sets the module up as an extension module (the
// first time only; its resources then join the host's resource chain) and
// initialises the host's user-interface library.
void ModuleProcessAttach(const TvModuleInstance* instance);
// Terminates the extension module if it was set up.
void ModuleProcessDetach();

// The instance handle recorded at process attach; null before the first.
const TvModuleInstance* RecordedModuleInstance();
// The extension-module state kept for the host.
const TvExtensionModule& HalvornExtensionModule();
