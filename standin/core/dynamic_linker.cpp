// The dynamic linker: modules loaded with dlopen and driven through their
// lifecycle entry point.
#include "standin/core/dynamic_linker.h"

#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "standin/console.h"
#include "standin/core/command_stack.h"
#include "standin/core/host_services.h"

namespace standin {
namespace {

using EntryPoint = std::int32_t (*)(std::int32_t message, void* packet);

// The load message's packet; its address identifies the module in the
// linker's requests.
struct AppPacket {
    // The resolved path, or the path as given if it could not be resolved. LoadModule and
    // UnloadModule compare modules by it.
    std::string path;
};

// The packet has its own allocation because its address is the module's identity and must stay the
// same for as long as the module is loaded.
struct Module {
    std::unique_ptr<AppPacket> packet;
    void* handle = nullptr;
    EntryPoint entry = nullptr;
    // Set when the module calls unlockApplication; until then UnloadModule refuses unless forced.
    bool unlocked = false;
    bool mdiAware = false;
};

// The requests are const but still change a module: the list holds pointers, and constness does
// not extend to what they point to. An unknown id changes nothing and returns false.
class DynamicLinker final : public TvRxDynamicLinker {
public:
    bool unlockApplication(void* appId) const override {
        Module* m = find(appId);
        if (!m) return false;
        m->unlocked = true;
        return true;
    }
    bool registerAppMDIAware(void* appId) const override {
        Module* m = find(appId);
        if (!m) return false;
        m->mdiAware = true;
        return true;
    }
    Module* find(const void* appId) const {
        for (const auto& m : modules)
            if (m->packet.get() == appId) return m.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<Module>> modules;  // load order
};

DynamicLinker& Linker() {
    static DynamicLinker* linker = new DynamicLinker;
    return *linker;
}

// Recursive because module code runs with the lock held: an entry point that loads or unloads
// another module on the same thread would otherwise block itself.
std::recursive_mutex& LinkerMutex() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

// Commands whose function lies in the module's code must not outlive it.
void DropCommandsOf(const Module& m) {
    Dl_info info{};
    // Without the module's base address no command can be matched to it, so none is removed.
    if (!m.entry || !dladdr(reinterpret_cast<void*>(m.entry), &info) || !info.dli_fbase) return;
    void* base = info.dli_fbase;
    // dladdr gives the base address of the library that holds a function; a command belongs to the
    // module when that base equals the entry point's.
    std::vector<std::u16string> left = RemoveCommandsWhere([base](const CommandInfo& c) {
        Dl_info ci{};
        return dladdr(reinterpret_cast<void*>(c.function), &ci) && ci.dli_fbase == base;
    });
    for (const std::u16string& name : left) {
        std::string line = "telvane: " + m.packet->path + ": command " + ToUtf8(name) +
                           " was still registered when the module was unloaded; removed\n";
        ConsoleError(line);
    }
}

// The order matters. The module first hears that the drawing goes, then that it goes itself, the
// reverse of loading. Commands it left behind are found by address, which needs the code still
// mapped, so dlclose comes last. The packet outlives both messages and is freed on return.
void Unload(std::unique_ptr<Module> m) {
    m->entry(kMsgUnloadDwg, m->packet.get());
    m->entry(kMsgUnloadApp, m->packet.get());
    DropCommandsOf(*m);
    dlclose(m->handle);
}

}  // namespace

TvRxDynamicLinker* HostDynamicLinker() { return &Linker(); }

bool LoadModule(const std::string& path, std::string* error) {
    std::lock_guard<std::recursive_mutex> lock(LinkerMutex());
    std::string ignored;
    // Lets the rest of the function write messages without testing for null.
    if (!error) error = &ignored;
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        *error = "module " + path + ": " + (path.empty() ? "no file name" : std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = "module " + path + ": not a regular file";
        return false;
    }
    char resolved[PATH_MAX];
    // Resolving links and relative parts makes two spellings of one file compare equal, so it
    // cannot be loaded twice under different names.
    std::string full = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    DynamicLinker& linker = Linker();
    for (const auto& m : linker.modules)
        if (m->packet->path == full) {
            *error = "module " + full + ": already loaded";
            return false;
        }
    // Clears any older error, so the text read after a failed dlopen belongs to this call.
    dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call. RTLD_LOCAL
    // keeps the module's symbols out of the resolution of modules loaded later.
    void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        *error = "module " + full + ": cannot be loaded: " + (why ? why : "unknown reason");
        return false;
    }
    void* symbol = dlsym(handle, "tvrxEntryPoint");
    if (!symbol) {
        dlclose(handle);
        *error = "module " + full + ": has no tvrxEntryPoint";
        return false;
    }
    auto m = std::make_unique<Module>();
    m->packet = std::make_unique<AppPacket>(AppPacket{full});
    m->handle = handle;
    m->entry = reinterpret_cast<EntryPoint>(symbol);
    Module* raw = m.get();
    // The module must be in the list before its first message, because the requests it makes while
    // starting look it up there. The raw pointer stays valid when the vector grows, since only the
    // owning pointers move.
    linker.modules.push_back(std::move(m));
    std::int32_t status = raw->entry(kMsgInitApp, raw->packet.get());
    if (status != 0) {
        // The module refused to start: let it clean up, then drop it.
        std::unique_ptr<Module> own = std::move(linker.modules.back());
        linker.modules.pop_back();
        // Only the application message is sent: this module never received kMsgLoadDwg, so there
        // is no drawing to unload.
        own->entry(kMsgUnloadApp, own->packet.get());
        DropCommandsOf(*own);
        dlclose(own->handle);
        *error = "module " + full + ": refused to load (status " + std::to_string(status) + ")";
        return false;
    }
    raw->entry(kMsgLoadDwg, raw->packet.get());
    return true;
}

bool UnloadModule(const std::string& path, bool force, std::string* error) {
    std::lock_guard<std::recursive_mutex> lock(LinkerMutex());
    std::string ignored;
    if (!error) error = &ignored;
    DynamicLinker& linker = Linker();
    if (linker.modules.empty()) {
        *error = "no module is loaded";
        return false;
    }
    // An empty path means the module loaded last.
    auto it = linker.modules.end() - 1;
    if (!path.empty()) {
        char resolved[PATH_MAX];
        std::string full = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
        it = linker.modules.begin();
        while (it != linker.modules.end() && (*it)->packet->path != full) ++it;
        if (it == linker.modules.end()) {
            *error = "module " + path + ": not loaded";
            return false;
        }
    }
    if (!force && !(*it)->unlocked) {
        *error = "module " + (*it)->packet->path + ": locked (it did not ask to be unloadable)";
        return false;
    }
    // Taken off the list before the unload messages, so requests the module makes while unloading
    // no longer find it and return false.
    std::unique_ptr<Module> m = std::move(*it);
    linker.modules.erase(it);
    Unload(std::move(m));
    return true;
}

void UnloadAllModules() {
    std::lock_guard<std::recursive_mutex> lock(LinkerMutex());
    DynamicLinker& linker = Linker();
    // Unloads in reverse load order, so a module goes before those loaded ahead of it. The list is
    // looked at afresh each round because an unload message may change it.
    while (!linker.modules.empty()) {
        std::unique_ptr<Module> m = std::move(linker.modules.back());
        linker.modules.pop_back();
        Unload(std::move(m));
    }
}

// Returns copies, except that the packet address is the live identity and is valid only while the
// module stays loaded.
std::vector<ModuleInfo> LoadedModules() {
    std::lock_guard<std::recursive_mutex> lock(LinkerMutex());
    std::vector<ModuleInfo> all;
    for (const auto& m : Linker().modules)
        all.push_back(ModuleInfo{m->packet->path, m->packet.get(), m->unlocked, m->mdiAware});
    return all;
}

}  // namespace standin
