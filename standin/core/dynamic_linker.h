#pragma once
// Loading and unloading modules: dlopen, the lifecycle messages through the
// module's tvrxEntryPoint, and what each module asked of the linker.
#include <string>
#include <vector>

namespace standin {

// Lifecycle messages sent to a module's entry point.
constexpr int kMsgInitApp = 1;
constexpr int kMsgUnloadApp = 2;
constexpr int kMsgLoadDwg = 3;
constexpr int kMsgUnloadDwg = 4;

struct ModuleInfo {
    std::string path;             // as resolved when loaded
    const void* appId = nullptr;  // packet of its load message
    bool unlocked = false;        // it asked to be unloadable
    bool mdiAware = false;        // it declared it works with several drawings
};

// Loads a module file: dlopen (RTLD_NOW | RTLD_LOCAL), resolves
// tvrxEntryPoint, sends the load message (1) and then the drawing-open
// message (3). False with an error naming the file and the reason.
bool LoadModule(const std::string& path, std::string* error);
// Unloads the module of that path (empty: the one loaded last): messages 4
// and 2, then dlclose. A module that did not ask to be unloadable is refused
// unless force is set.
bool UnloadModule(const std::string& path, bool force, std::string* error);
// Unloads every module, last loaded first.
void UnloadAllModules();
std::vector<ModuleInfo> LoadedModules();

}  // namespace standin
