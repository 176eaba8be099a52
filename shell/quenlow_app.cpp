/*
 * Puts the module's commands and runtime classes into the host on load and takes them out on
 * unload, with both steps walking the same composition table. The linker and the command stack are
 * looked up by name in the host's system registry at each use, and a missing one skips its step
 * without failing the load. On unload the reactor switch goes off before the classes are deleted,
 * so notifications are already disabled when their class goes.
 */
#include "shell/quenlow_app.h"

#include "host/editor.h"
#include "shell/module_instance.h"
#include "shell/reactor_switch.h"

int reactorNotificationsEnabled = 0;

namespace {

// The system registry's entry of that name if it is of the class (or derived).
TvRxObject* SysRegistryEntry(const char16_t* name, TvRxClass* cls) {
    TvRxDictionary* registry = tvrxSysRegistry();
    if (!registry) return nullptr;
    TvRxObject* entry = registry->at(name);
    if (!entry) return nullptr;
    // The callers cast the result without a check of their own, so an entry of an unrelated class
    // has to come back as null here.
    TvRxClass* entryClass = entry->isA();
    if (!entryClass || !entryClass->isDerivedFrom(cls)) return nullptr;
    return entry;
}

TvEdCommandStack* CommandStack() {
    return static_cast<TvEdCommandStack*>(
        SysRegistryEntry(u"TELV_REGISTERED_COMMANDS", TvEdCommandStack::desc()));
}

}  // namespace

int CquenlowApp::OnLoadModule(void* packet) {
    moduleInstance_ = RecordedModuleInstance();

    if (auto* linker = static_cast<TvRxDynamicLinker*>(
            SysRegistryEntry(u"DynamicLinker", TvRxDynamicLinker::desc()))) {
        if (unlockAtLoad_) linker->unlockApplication(packet);
        if (severalDocuments_) linker->registerAppMDIAware(packet);
    }

    if (TvEdCommandStack* commands = CommandStack()) {
        for (const CommandEntry& c : composition_->commands)
            commands->addCommand(c.groupName, c.globalName, c.localName, c.flags, c.function,
                                 c.uiContext, -1, TvRxResourceInstance(moduleInstance_), nullptr);
    }

    // A null step is skipped, so a composition may hold commands alone.
    if (composition_->registerClasses) composition_->registerClasses();
    reactorNotificationsEnabled = 1;
    return 0;
}

int CquenlowApp::OnUnloadModule(void*) {
    if (TvEdCommandStack* commands = CommandStack()) {
        for (const CommandEntry& c : composition_->commands)
            commands->removeCmd(c.groupName, c.globalName);
    }
    reactorNotificationsEnabled = 0;
    if (composition_->deleteClasses) composition_->deleteClasses();
    return 0;
}

int CquenlowApp::OnInvokeFunction(void*) {
    // The module defines no interpreter functions: the code is asked for
    // and nothing is run.
    tvedGetFunCode();
    return 0;
}
