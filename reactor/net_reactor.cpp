/*
 * Keeps one 32-bit count in step with erase notifications and carries it through DWG and DXF
 * filing. Each filing method lets the base class go first and stops if that fails, so the count
 * follows the base data. The erase and modify handlers share one global switch: whichever runs
 * turns it off until it finishes, and notifications arriving meanwhile are dropped, not queued.
 */
#include "reactor/net_reactor.h"

#include "host/ui.h"
#include "shell/reactor_switch.h"

namespace {
constexpr int kCountGroup = 90;
}  // namespace

IVRASVK_NetReactor::IVRASVK_NetReactor() = default;
IVRASVK_NetReactor::~IVRASVK_NetReactor() = default;

TvRxObject* CreateNetReactor() { return new IVRASVK_NetReactor(); }

TvRxClass* IVRASVK_NetReactor::isA() const { return desc(); }

Telv::ErrorStatus IVRASVK_NetReactor::dwgInFields(TvDbDwgFiler* filer) {
    assertWriteEnabled(true, true);
    const Telv::ErrorStatus base = TvDbObject::dwgInFields(filer);
    if (base != Telv::eOk) return base;
    // Must match the type and position of the write in dwgOutFields, since DWG fields carry no
    // tags.
    filer->readInt32(&count_);
    return filer->filerStatus();
}

Telv::ErrorStatus IVRASVK_NetReactor::dwgOutFields(TvDbDwgFiler* filer) const {
    assertReadEnabled();
    const Telv::ErrorStatus base = TvDbObject::dwgOutFields(filer);
    if (base != Telv::eOk) return base;
    filer->writeInt32(count_);
    return filer->filerStatus();
}

Telv::ErrorStatus IVRASVK_NetReactor::dxfOutFields(TvDbDxfFiler* filer) const {
    assertReadEnabled();
    const Telv::ErrorStatus base = TvDbObject::dxfOutFields(filer);
    if (base != Telv::eOk) return base;
    filer->writeString(100, kNetReactorClassName);
    filer->writeInt32(kCountGroup, count_);
    return filer->filerStatus();
}

Telv::ErrorStatus IVRASVK_NetReactor::dxfInFields(TvDbDxfFiler* filer) {
    assertWriteEnabled(true, true);
    if (TvDbObject::dxfInFields(filer) != Telv::eOk) return filer->filerStatus();
    if (!filer->atSubclassData(kNetReactorClassName)) return filer->filerStatus();
    // Ends with the filer's own status once no group can be read. A repeated count group
    // overwrites the earlier value; any other group is put back and gives an error, but a count
    // already read stays.
    for (;;) {
        resbuf item;
        if (filer->readResBuf(&item) != Telv::eOk) return filer->filerStatus();
        if (item.restype != kCountGroup) {
            filer->pushBackItem();
            return Telv::eUnexpectedDxfGroup;
        }
        count_ = item.resval.rlong;
    }
}

void IVRASVK_NetReactor::copied(const TvDbObject*, const TvDbObject*) {}

void IVRASVK_NetReactor::erased(const TvDbObject*, bool erasing) {
    if (reactorNotificationsEnabled == 0) return;
    reactorNotificationsEnabled = 0;
    // The count wraps at the ends of its 32 bits, as the filed value
    // always has; computed unsigned, so that the wrap is defined.
    const std::uint32_t bits = static_cast<std::uint32_t>(count_);
    // Erasing at 0 gives -1, and un-erasing then returns it to 0.
    count_ = static_cast<std::int32_t>(erasing ? bits - 1u : bits + 1u);
    reactorNotificationsEnabled = 1;
}

void IVRASVK_NetReactor::modified(const TvDbObject* watched) {
    if (reactorNotificationsEnabled == 0) return;
    if (watched->isErased() || watched->isUndoing()) return;
    // Held off while the box is open, so a change made meanwhile cannot open a second one.
    reactorNotificationsEnabled = 0;
    TvMessageBox(u"Reaktor", u"", kMbOk);
    reactorNotificationsEnabled = 1;
}
