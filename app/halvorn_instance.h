#pragma once
// The instance of Halvorn.tvx: its name and its embedded resource script.
#include "host/rx.h"

// The module's instance; never null.
const TvModuleInstance* HalvornModuleInstance();
