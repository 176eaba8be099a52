// Registration of the reactor class with the host's class registry on load,
// deletion on unload, and the cached class descriptor.
#include "reactor/net_reactor_registration.h"

#include "reactor/net_reactor.h"

namespace {
// Kept across unload so that a later load can tell its own registration from
// a foreign class of the same name.
TvRxClass* cachedDescriptor = nullptr;
}  // namespace

TvRxClass* IVRASVK_NetReactor::desc() {
    if (cachedDescriptor == nullptr) cachedDescriptor = tvrxFindTvRxClass(kNetReactorClassName);
    return cachedDescriptor;
}

void RegisterNetReactorClass() {
    if (cachedDescriptor != nullptr) {
        TvRxClass* registered = tvrxFindTvRxClass(kNetReactorClassName);
        if (registered == cachedDescriptor) return;
        if (registered != nullptr) tvrx_abort(u"Class mismatch");
    }
    cachedDescriptor =
        newTvRxClass(kNetReactorClassName, u"TvDbObject", 33, 153, 0, &CreateNetReactor,
                     u"IVRA_SVK_NET_NOTIFIER", u"RotateMoveEraseReactor", nullptr);
}

void DeleteNetReactorClass() { deleteTvRxClass(IVRASVK_NetReactor::desc()); }
