#pragma once
// The module's application object and its exported entry points.
#include <cstdint>

#include "host/exports.h"
#include "host/rx.h"
#include "shell/module_app.h"

class CquenlowApp : public TvModuleApp {
public:
    constexpr CquenlowApp() = default;

    int OnLoadModule(void* packet) override;
    int OnUnloadModule(void* packet) override;
    int OnInvokeFunction(void* packet) override;

    const TvModuleInstance* moduleInstance() const { return moduleInstance_; }

private:
    // Set on load from the handle recorded at process attach.
    const TvModuleInstance* moduleInstance_ = nullptr;
    // The module asks the host to make it unloadable.
    bool unlockAtLoad_ = true;
    // The module declares that it works with several open drawings.
    bool severalDocuments_ = true;
};

// The one application object.
CquenlowApp& TheQuenlowApp();

// Lifecycle entry: the message's operation of the application object; always 0.
TV_MODULE_EXPORT std::int32_t tvrxEntryPoint(std::int32_t message, void* packet);
// Programming-interface version handshake of the host.
TV_MODULE_EXPORT std::int32_t tvrxGetApiVersion(std::int32_t value);
