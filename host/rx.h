#pragma once
// The host's runtime class system, system registry, dynamic linker, command
// stack, document manager, host heap and application services.
#include <cstddef>
#include <cstdint>
#include <string>

#include "status.h"

class TvRxClass;

// Objects living on the host's heap.
void* tvHeapAlloc(std::size_t size);
void tvHeapFree(void* p);

class TvHeapOperators {
public:
    static void* operator new(std::size_t size) { return tvHeapAlloc(size); }
    static void operator delete(void* p) { tvHeapFree(p); }
};

// Root of the runtime class system.
class TvRxObject : public TvHeapOperators {
public:
    virtual ~TvRxObject();
    virtual TvRxClass* isA() const;
    bool isKindOf(const TvRxClass* cls) const;
    static TvRxClass* desc();
};

using TvRxPseudoConstructor = TvRxObject* (*)();
using TvRxAppNameChangeFunc = void (*)(const TvRxClass* cls, char16_t*& newAppName, int saveVer);

// A registered runtime class.
class TvRxClass : public TvRxObject {
public:
    virtual const char16_t* name() const = 0;
    virtual const char16_t* dxfName() const = 0;
    virtual const char16_t* appName() const = 0;
    virtual TvRxClass* myParent() const = 0;
    virtual int dwgVersion() const = 0;
    virtual int maintenanceVersion() const = 0;
    virtual int proxyFlags() const = 0;
    // Makes a new object through the pseudo-constructor; null if none.
    virtual TvRxObject* create() const = 0;
    bool isDerivedFrom(const TvRxClass* other) const;
    TvRxClass* isA() const override;
    static TvRxClass* desc();
};

// Registers a class whose parent is already registered; null when the parent
// is unknown. A name already registered returns the existing class.
TvRxClass* newTvRxClass(const char16_t* className, const char16_t* parentClassName, int dwgVersion,
                        int maintenanceVersion, int proxyFlags, TvRxPseudoConstructor constructor,
                        const char16_t* dxfName, const char16_t* appName,
                        TvRxAppNameChangeFunc appNameChange);
TvRxClass* tvrxFindTvRxClass(const char16_t* className);
void deleteTvRxClass(TvRxClass* cls);
// Prints the text and ends the host process with a failure status.
[[noreturn]] void tvrx_abort(const char16_t* text);

// The system registry: named service objects.
class TvRxDictionary : public TvRxObject {
public:
    virtual TvRxObject* at(const char16_t* key) const = 0;
};
TvRxDictionary* tvrxSysRegistry();

// The entry "DynamicLinker".
class TvRxDynamicLinker : public TvRxObject {
public:
    static TvRxClass* desc();
    TvRxClass* isA() const override;
    // appId is the message packet of the load message.
    virtual bool unlockApplication(void* appId) const = 0;
    virtual bool registerAppMDIAware(void* appId) const = 0;
};

// A module's resources: the resource script embedded at build time.
struct TvModuleInstance {
    const char* moduleName;
    const char* resourceScript;
    std::size_t resourceScriptSize;
};

class TvRxResourceInstance {
public:
    explicit TvRxResourceInstance(const TvModuleInstance* instance = nullptr)
        : instance_(instance) {}
    const TvModuleInstance* instance() const { return instance_; }

private:
    const TvModuleInstance* instance_;
};

using TvRxFunctionPtr = void (*)();

constexpr std::int32_t kCmdModal = 0;
constexpr std::int32_t kCmdTransparent = 1;

// The entry "TELV_REGISTERED_COMMANDS".
class TvEdCommandStack : public TvRxObject {
public:
    static TvRxClass* desc();
    TvRxClass* isA() const override;
    virtual Telv::ErrorStatus addCommand(const char16_t* groupName, const char16_t* globalName,
                                         const char16_t* localName, std::int32_t flags,
                                         TvRxFunctionPtr function, void* uiContext,
                                         int functionCode, TvRxResourceInstance resources,
                                         void** createdCommand) = 0;
    virtual Telv::ErrorStatus removeCmd(const char16_t* groupName, const char16_t* globalName) = 0;
};

// Documents and the document manager.
class TvApDocument;

class TvApDocManagerReactor : public TvRxObject {
public:
    virtual void documentToBeDestroyed(TvApDocument* document);
};

class TvApDocManager : public TvRxObject {
public:
    virtual void addReactor(TvApDocManagerReactor* reactor) = 0;
    virtual void removeReactor(TvApDocManagerReactor* reactor) = 0;
    virtual TvApDocument* curDocument() const = 0;
};
// Null when the host has no document manager (any more).
TvApDocManager* tvDocManagerPtr();

// The host's application services.
class TvDbHostApplicationServices {
public:
    virtual ~TvDbHostApplicationServices() = default;
    // Key path of the product's settings below HKEY_LOCAL_MACHINE, no trailing backslash.
    virtual std::u16string HostMachineRegistryRoot() const = 0;
    // Key path of the product's settings below HKEY_CURRENT_USER, no trailing backslash.
    virtual std::u16string HostUserRegistryRoot() const = 0;
};
TvDbHostApplicationServices* tvdbHostApplicationServices();

// Extension-module set-up: a module's resources join the host's resource
// chain so that its dialog templates are found.
struct TvExtensionModule {
    bool initialised = false;
    const TvModuleInstance* instance = nullptr;
};
bool TvInitExtensionModule(TvExtensionModule& state, const TvModuleInstance* instance);
void TvCreateDynLinkLibrary(TvExtensionModule& state);
void TvTermExtensionModule(TvExtensionModule& state);
// Initialises the host's user-interface library for a module.
void InitTvUiDLL();
