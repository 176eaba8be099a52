#pragma once
// Module resources as the stand-in finds them: the resources of the command
// that is running, and the chain of extension modules that joined it.
#include <vector>

#include "host/rx.h"

// The resource instance of the command that is running; null outside a
// command (or for a command registered without resources).
const TvModuleInstance* CurrentCommandResources();
// Extension modules that joined the resource chain, the latest first.
std::vector<const TvModuleInstance*> ResourceChain();
