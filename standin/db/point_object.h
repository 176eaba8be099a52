#pragma once
// TvDbPoint: the stand-in's built-in entity, a named point that host
// commands create and move, so that reactors have something to watch.
#include <string>

#include "host/db.h"

class TvDbPoint : public TvDbObject {
public:
    static TvRxClass* desc();
    TvRxClass* isA() const override;

    std::u16string name() const { return name_; }
    TvGePoint3d position() const { return position_; }
    // Both need the point open for write (or outside the database).
    Telv::ErrorStatus setName(const std::u16string& name);
    Telv::ErrorStatus setPosition(const TvGePoint3d& position);

    Telv::ErrorStatus dwgInFields(TvDbDwgFiler* filer) override;
    Telv::ErrorStatus dwgOutFields(TvDbDwgFiler* filer) const override;
    Telv::ErrorStatus dxfInFields(TvDbDxfFiler* filer) override;
    Telv::ErrorStatus dxfOutFields(TvDbDxfFiler* filer) const override;

private:
    std::u16string name_;
    TvGePoint3d position_;
};
