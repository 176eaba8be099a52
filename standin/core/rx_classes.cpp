// Runtime classes: the class objects, the registry of classes by name, the
// class tests, and the host's abort.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/rx.h"
#include "standin/console.h"
#include "standin/core/class_registry.h"
#include "standin/host_extensions.h"

namespace {

class RxClassImpl final : public TvRxClass {
public:
    RxClassImpl(std::u16string name, TvRxClass* parent, int dwgVersion, int maintenanceVersion,
                int proxyFlags, TvRxPseudoConstructor constructor, std::u16string dxfName,
                std::u16string appName)
        : name_(std::move(name)),
          parent_(parent),
          dwgVersion_(dwgVersion),
          maintenanceVersion_(maintenanceVersion),
          proxyFlags_(proxyFlags),
          constructor_(constructor),
          dxfName_(std::move(dxfName)),
          appName_(std::move(appName)) {}

    const char16_t* name() const override { return name_.c_str(); }
    const char16_t* dxfName() const override { return dxfName_.c_str(); }
    const char16_t* appName() const override { return appName_.c_str(); }
    TvRxClass* myParent() const override { return parent_; }
    int dwgVersion() const override { return dwgVersion_; }
    int maintenanceVersion() const override { return maintenanceVersion_; }
    int proxyFlags() const override { return proxyFlags_; }
    TvRxObject* create() const override { return constructor_ ? constructor_() : nullptr; }

    // A deleted class keeps existing (objects and subclasses may still
    // point at it) but can no longer make objects: its constructor may lie
    // in a module that is about to be unloaded.
    void retire() { constructor_ = nullptr; }

private:
    std::u16string name_;
    TvRxClass* parent_;
    int dwgVersion_;
    int maintenanceVersion_;
    int proxyFlags_;
    TvRxPseudoConstructor constructor_;
    std::u16string dxfName_;
    std::u16string appName_;
};

struct ClassRegistry {
    std::recursive_mutex mutex;
    std::vector<RxClassImpl*> classes;                // registered, in registration order
    std::vector<std::unique_ptr<RxClassImpl>> owned;  // every class ever made
    std::vector<RxClassImpl*> builtIn;

    RxClassImpl* find(std::u16string_view name) const {
        for (RxClassImpl* c : classes)
            if (name == c->name()) return c;
        return nullptr;
    }
    RxClassImpl* add(const std::u16string& name, TvRxClass* parent, int dwg, int maint, int proxy,
                     TvRxPseudoConstructor ctor, const std::u16string& dxf,
                     const std::u16string& app) {
        owned.push_back(
            std::make_unique<RxClassImpl>(name, parent, dwg, maint, proxy, ctor, dxf, app));
        classes.push_back(owned.back().get());
        return owned.back().get();
    }

    ClassRegistry() {
        RxClassImpl* root = add(u"TvRxObject", nullptr, 0, 0, 0, nullptr, u"", u"");
        builtIn.push_back(root);
        for (const char16_t* n :
             {u"TvRxClass", u"TvRxDictionary", u"TvRxDynamicLinker", u"TvEdCommandStack"})
            builtIn.push_back(add(n, root, 0, 0, 0, nullptr, u"", u""));
    }
};

// Built on first use: other parts register their classes during static
// initialisation, in no order we control.
ClassRegistry& Registry() {
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}

// Needs no lock, since builtIn is filled in the constructor and does not change afterwards.
TvRxClass* BuiltIn(std::size_t index) { return Registry().builtIn[index]; }

}  // namespace

TvRxObject::~TvRxObject() = default;
TvRxClass* TvRxObject::isA() const { return desc(); }
TvRxClass* TvRxObject::desc() { return BuiltIn(0); }
bool TvRxObject::isKindOf(const TvRxClass* cls) const {
    TvRxClass* mine = isA();
    return mine && mine->isDerivedFrom(cls);
}

// A class counts as derived from itself. The depth limit ends the walk even if the parent pointers
// form a loop.
bool TvRxClass::isDerivedFrom(const TvRxClass* other) const {
    if (!other) return false;
    int depth = 0;
    for (const TvRxClass* c = this; c && depth < 10000; c = c->myParent(), ++depth)
        if (c == other) return true;
    return false;
}
TvRxClass* TvRxClass::isA() const { return desc(); }
TvRxClass* TvRxClass::desc() { return BuiltIn(1); }

TvRxClass* TvRxDynamicLinker::desc() { return BuiltIn(3); }
TvRxClass* TvRxDynamicLinker::isA() const { return desc(); }
TvRxClass* TvEdCommandStack::desc() { return BuiltIn(4); }
TvRxClass* TvEdCommandStack::isA() const { return desc(); }

TvRxClass* newTvRxClass(const char16_t* className, const char16_t* parentClassName, int dwgVersion,
                        int maintenanceVersion, int proxyFlags, TvRxPseudoConstructor constructor,
                        const char16_t* dxfName, const char16_t* appName,
                        TvRxAppNameChangeFunc /*appNameChange*/) {
    if (!className || !*className) return nullptr;
    ClassRegistry& r = Registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    // A name already registered gives back the existing class, and the other arguments are
    // ignored.
    if (RxClassImpl* existing = r.find(className)) return existing;
    RxClassImpl* parent = parentClassName ? r.find(parentClassName) : nullptr;
    // The parent must be registered first; a null or unknown parent name gives null, so only the
    // built-in root has no parent.
    if (!parent) return nullptr;
    return r.add(className, parent, dwgVersion, maintenanceVersion, proxyFlags, constructor,
                 dxfName ? dxfName : u"", appName ? appName : u"");
}

TvRxClass* tvrxFindTvRxClass(const char16_t* className) {
    if (!className) return nullptr;
    ClassRegistry& r = Registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    return r.find(className);
}

// Null, built-in and unregistered classes are ignored, so deleting a class twice does no harm.
// Afterwards the name is free, and registering it again makes a new object.
void deleteTvRxClass(TvRxClass* cls) {
    if (!cls) return;
    ClassRegistry& r = Registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    for (RxClassImpl* b : r.builtIn)
        if (b == cls) return;  // the host's own classes stay
    auto it = std::find(r.classes.begin(), r.classes.end(), cls);
    if (it == r.classes.end()) return;
    // While the class is still registered and its module loaded, the
    // database turns the class's objects into proxies.
    standin::RunClassDeletionSteps(cls);
    // Searched again because the steps may have changed the vector, which would invalidate the
    // iterator, or removed the class already.
    it = std::find(r.classes.begin(), r.classes.end(), cls);
    if (it == r.classes.end()) return;
    (*it)->retire();
    r.classes.erase(it);
}

void tvrx_abort(const char16_t* text) {
    std::string line =
        standin::ToUtf8(text ? std::u16string_view(text) : std::u16string_view()) + "\n";
    standin::ConsoleError(line);
    std::_Exit(3);
}

namespace standin {
// Gives copies of the names in registration order, built-in classes first.
std::vector<std::u16string> RegisteredClassNames() {
    ClassRegistry& r = Registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    std::vector<std::u16string> names;
    for (RxClassImpl* c : r.classes) names.emplace_back(c->name());
    return names;
}
}  // namespace standin
