#include "shell/module_instance.h"

namespace {

const TvModuleInstance* recordedInstance = nullptr;
TvExtensionModule extensionModule;
// Set by the first attach, so that the set-up is tried once per load even
// when it fails; cleared at detach.
bool extensionSetUpTried = false;

}  // namespace

const TvModuleInstance* RecordedModuleInstance() { return recordedInstance; }

const TvExtensionModule& HalvornExtensionModule() { return extensionModule; }

void ModuleProcessAttach(const TvModuleInstance* instance) {
    recordedInstance = instance;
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
