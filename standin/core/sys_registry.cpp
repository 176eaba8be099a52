// The system registry: named service objects, not owned.
#include "standin/core/sys_registry.h"

#include <map>
#include <mutex>

#include "standin/core/host_services.h"

namespace {

class SysRegistry final : public TvRxDictionary {
public:
    SysRegistry() { restore(); }
    TvRxClass* isA() const override {
        static TvRxClass* cls = tvrxFindTvRxClass(u"TvRxDictionary");
        return cls;
    }
    TvRxObject* at(const char16_t* key) const override {
        if (!key) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : it->second;
    }
    TvRxObject* set(const std::u16string& key, TvRxObject* entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(key);
        TvRxObject* previous = it == entries_.end() ? nullptr : it->second;
        if (entry) entries_[key] = entry;
        else if (it != entries_.end()) entries_.erase(it);
        return previous;
    }
    void restore() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
        entries_[u"DynamicLinker"] = standin::HostDynamicLinker();
        entries_[u"TELV_REGISTERED_COMMANDS"] = standin::HostCommandStack();
    }

private:
    mutable std::mutex mutex_;
    std::map<std::u16string, TvRxObject*> entries_;
};

SysRegistry& Registry() {
    // Never deleted, so the pointer from tvrxSysRegistry() stays valid while other statics are
    // destroyed at exit.
    static SysRegistry* registry = new SysRegistry;
    return *registry;
}

}  // namespace

TvRxDictionary* tvrxSysRegistry() { return &Registry(); }

namespace standin {
TvRxObject* SetSysRegistryEntry(const std::u16string& key, TvRxObject* entry) {
    return Registry().set(key, entry);
}
void RestoreSysRegistry() { Registry().restore(); }
}  // namespace standin
