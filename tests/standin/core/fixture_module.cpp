// A small module for the program's tests: prints each lifecycle message,
// registers two commands, asks to be unloadable, and watches the document.
#include <string>

#include "host/editor.h"
#include "host/exports.h"
#include "host/registry.h"
#include "host/rx.h"

namespace {

// Plays a loadable module whose printed lines let a test follow what the host does with it. On
// message 1 the entry point unlocks itself, registers the commands Ping and ShowRegistry and adds
// the watcher; on message 2 it takes the commands and the watcher away again. The host holds
// pointers to these functions and to the watcher in the meantime, so they have to be removed
// before the module's code and data go.
void Print(const std::u16string& text) { tvutPrintf((text + u"\n").c_str()); }

void Ping() { Print(u"tvtest: pong"); }

// Prints HKEY_CURRENT_USER\Software\TvTest "Name".
void ShowRegistry() {
    TvHKey key = nullptr;
    if (TvRegOpenKeyEx(TvHiveCurrentUser(), u"Software\\TvTest", 0, kRegKeyRead, &key) !=
        kRegSuccess) {
        Print(u"tvtest: no key");
        return;
    }
    char16_t text[256] = {};
    // The size is in bytes and leaves out one character, 510 of 512, so the zeroed buffer stays
    // terminated even when the value fills all the space offered.
    std::uint32_t size = sizeof(text) - sizeof(char16_t);
    std::uint32_t type = 0;
    if (TvRegQueryValueEx(key, u"Name", &type, reinterpret_cast<std::uint8_t*>(text), &size) ==
        kRegSuccess)
        Print(u"tvtest: Name=" + std::u16string(text));
    else Print(u"tvtest: no value");
    TvRegCloseKey(key);
}

class Watcher : public TvApDocManagerReactor {
public:
    void documentToBeDestroyed(TvApDocument*) override { Print(u"tvtest: document destroyed"); }
};
// Static, because adding and removing the reactor must pass the same address.
Watcher watcher;

TvEdCommandStack* Stack() {
    TvRxObject* o = tvrxSysRegistry()->at(u"TELV_REGISTERED_COMMANDS");
    // The kind is checked before the cast; a missing or different entry gives null, and callers
    // then skip the commands.
    return o && o->isKindOf(TvEdCommandStack::desc()) ? static_cast<TvEdCommandStack*>(o) : nullptr;
}

}  // namespace

TV_MODULE_EXPORT std::int32_t tvrxEntryPoint(std::int32_t message, void* packet) {
    Print(u"tvtest: message " + std::u16string(1, static_cast<char16_t>(u'0' + message % 10)));
    if (message == 1) {
        TvRxObject* o = tvrxSysRegistry()->at(u"DynamicLinker");
        if (o && o->isKindOf(TvRxDynamicLinker::desc())) {
            static_cast<TvRxDynamicLinker*>(o)->unlockApplication(packet);
            static_cast<TvRxDynamicLinker*>(o)->registerAppMDIAware(packet);
        }
        if (TvEdCommandStack* s = Stack()) {
            s->addCommand(u"tvtest", u"_tvping", u"tvping", kCmdModal, Ping, nullptr, -1,
                          TvRxResourceInstance(), nullptr);
            s->addCommand(u"tvtest", u"_tvreg", u"tvreg", kCmdModal, ShowRegistry, nullptr, -1,
                          TvRxResourceInstance(), nullptr);
        }
        if (TvApDocManager* m = tvDocManagerPtr()) m->addReactor(&watcher);
    } else if (message == 2) {
        if (TvEdCommandStack* s = Stack()) {
            s->removeCmd(u"tvtest", u"_tvping");
            s->removeCmd(u"tvtest", u"_tvreg");
        }
        if (TvApDocManager* m = tvDocManagerPtr()) m->removeReactor(&watcher);
    }
    return 0;
}
