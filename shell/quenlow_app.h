#pragma once
// The module's application object: the load and unload steps of the module,
// run with what the module's top hands it (the command table and the steps
// that register and delete the module's runtime classes).
#include <span>

#include "host/rx.h"
#include "shell/command_table.h"
#include "shell/module_app.h"

// What the application object registers on load and removes on unload.
struct ModuleComposition {
    // Added to the host's command stack on load, in order; removed on unload.
    std::span<const CommandEntry> commands;
    // Runs after the commands are added, before the reactor switch goes on.
    void (*registerClasses)();
    // Runs last on unload, after the reactor switch goes off.
    void (*deleteClasses)();
};

class CquenlowApp : public TvModuleApp {
public:
    constexpr explicit CquenlowApp(const ModuleComposition& composition)
        : composition_(&composition) {}

    int OnLoadModule(void* packet) override;
    int OnUnloadModule(void* packet) override;
    int OnInvokeFunction(void* packet) override;

    const TvModuleInstance* moduleInstance() const { return moduleInstance_; }

private:
    const ModuleComposition* composition_;
    // Set on load from the handle recorded at process attach.
    const TvModuleInstance* moduleInstance_ = nullptr;
    // The module asks the host to make it unloadable.
    bool unlockAtLoad_ = true;
    // The module declares that it works with several open drawings.
    bool severalDocuments_ = true;
};
