#include "shell/module_instance.h"

#include <cstddef>

// Generated from ui/Halvorn.rc at build time.
extern const char kHalvornResourceScript[];
extern const std::size_t kHalvornResourceScriptSize;

namespace {

const TvModuleInstance* recordedInstance = nullptr;
TvExtensionModule extensionModule;
// Set by the first attach, so that the set-up is tried once per load even
// when it fails; cleared at detach.
bool extensionSetUpTried = false;

}  // namespace

// Made on first use: the script's size lies in another file, and the attach
// may come before that file's static initialisation.
const TvModuleInstance* HalvornModuleInstance() {
    static const TvModuleInstance instance{"Halvorn.tvx", kHalvornResourceScript,
                                           kHalvornResourceScriptSize};
    return &instance;
}

const TvModuleInstance* RecordedModuleInstance() { return recordedInstance; }

const TvExtensionModule& HalvornExtensionModule() { return extensionModule; }

void ModuleProcessAttach() {
    recordedInstance = HalvornModuleInstance();
    if (!extensionSetUpTried) {
        extensionSetUpTried = true;
        if (TvInitExtensionModule(extensionModule, recordedInstance))
            TvCreateDynLinkLibrary(extensionModule);
    }
    InitTvUiDLL();
}

void ModuleProcessDetach() {
    if (extensionModule.initialised) {
        TvTermExtensionModule(extensionModule);
        extensionModule.initialised = false;
    }
    extensionSetUpTried = false;
}
