/*
 * Keeps the application object, constant-initialised through constinit, and passes each host
 * message to it.
 */
#include "app/quenlow_module.h"

#include "app/module_composition.h"

namespace {

constinit CquenlowApp theApp{kHalvornComposition};

}  // namespace

CquenlowApp& TheQuenlowApp() { return theApp; }

std::int32_t tvrxEntryPoint(std::int32_t message, void* packet) {
    return theApp.HandleMessage(message, packet);
}
