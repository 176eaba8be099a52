#pragma once
// What ties Halvorn.tvx together: its command table and the registration
// steps of its runtime classes, handed to the application object.
#include "shell/quenlow_app.h"

extern const ModuleComposition kHalvornComposition;
