// Library entry of Halvorn.tvx. The attach runs after the module's
// prioritised static objects (the per-document data manager registers with
// the host first); the other static objects of the module are not used by
// the attach. The detach runs before the static teardown.
#include "app/halvorn_instance.h"
#include "shell/module_instance.h"

namespace {

__attribute__((constructor)) void OnProcessAttach() {
    ModuleProcessAttach(HalvornModuleInstance());
}

__attribute__((destructor)) void OnProcessDetach() { ModuleProcessDetach(); }

}  // namespace
