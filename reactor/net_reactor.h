#pragma once
// The persistent reactor object class: one counter, filed in and out with
// the drawing, lowered when a watched object is erased and raised when it is
// un-erased; a modification of a watched object shows a message box.
#include <cstdint>

#include "host/db.h"

// Name of the class in the host's class registry and of its filed subclass data.
inline constexpr char16_t kNetReactorClassName[] = u"IVRASVK_NetReactor";

class IVRASVK_NetReactor : public TvDbObject {
public:
    IVRASVK_NetReactor();
    ~IVRASVK_NetReactor() override;

    // The cached class descriptor; looked up by name (and cached) while none
    // is cached.
    static TvRxClass* desc();
    TvRxClass* isA() const override;

    Telv::ErrorStatus dwgInFields(TvDbDwgFiler* filer) override;
    Telv::ErrorStatus dwgOutFields(TvDbDwgFiler* filer) const override;
    Telv::ErrorStatus dxfInFields(TvDbDxfFiler* filer) override;
    Telv::ErrorStatus dxfOutFields(TvDbDxfFiler* filer) const override;

    void copied(const TvDbObject* watched, const TvDbObject* copy) override;
    void erased(const TvDbObject* watched, bool erasing) override;
    void modified(const TvDbObject* watched) override;

    std::int32_t count() const { return count_; }

private:
    std::int32_t count_ = 0;
};

// The pseudo-constructor given to the class registration: a new object on
// the host heap.
TvRxObject* CreateNetReactor();
