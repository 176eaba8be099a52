#pragma once
// Application framework of a module: the host sends numbered lifecycle
// messages through the module's entry point, and the one application object
// turns each into a call of one virtual operation. Every operation returns a
// status; the defaults do nothing and return 0.

// Lifecycle messages, in the host's numbering.
enum ModuleMessage : int {
    kMsgNone = 0,
    kMsgLoadModule = 1,
    kMsgUnloadModule = 2,
    kMsgOpenDrawing = 3,
    kMsgCloseDrawing = 4,
    kMsgInvokeFunction = 5,
    kMsgLastNotification = 15,
};

class TvModuleApp {
public:
    constexpr TvModuleApp() = default;
    virtual ~TvModuleApp() = default;
    TvModuleApp(const TvModuleApp&) = delete;
    TvModuleApp& operator=(const TvModuleApp&) = delete;

    // The entry point's work: calls the operation of the message. Numbers
    // above the last notification have none and give 0.
    int HandleMessage(int message, void* packet) {
        switch (message) {
        case kMsgLoadModule: return OnLoadModule(packet);
        case kMsgUnloadModule: return OnUnloadModule(packet);
        case kMsgOpenDrawing: return OnOpenDrawing(packet);
        case kMsgCloseDrawing: return OnCloseDrawing(packet);
        case kMsgInvokeFunction: return OnInvokeFunction(packet);
        default:
            if (message >= kMsgNone && message <= kMsgLastNotification)
                return OnNotification(message, packet);
            return 0;
        }
    }

    virtual int OnLoadModule(void*) { return 0; }
    virtual int OnUnloadModule(void*) { return 0; }
    virtual int OnOpenDrawing(void*) { return 0; }
    virtual int OnCloseDrawing(void*) { return 0; }
    virtual int OnInvokeFunction(void*) { return 0; }
    // Messages 0 and 6 to 15.
    virtual int OnNotification(int, void*) { return 0; }
};
