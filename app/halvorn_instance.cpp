#include "app/halvorn_instance.h"

#include "app/resource_script.h"

// Made on first use: the script's size lies in another file, and the attach
// may come before that file's static initialisation.
const TvModuleInstance* HalvornModuleInstance() {
    static const TvModuleInstance instance{"Halvorn.tvx", kHalvornResourceScript,
                                           kHalvornResourceScriptSize};
    return &instance;
}
