// Library entry of Halvorn.tvx: the loader runs the constructor after the
// static initialisation of the module's objects (this file is linked last)
// and the destructor before their teardown.
#include "shell/module_instance.h"

namespace {

__attribute__((constructor)) void OnProcessAttach() { ModuleProcessAttach(); }

__attribute__((destructor)) void OnProcessDetach() { ModuleProcessDetach(); }

}  // namespace
