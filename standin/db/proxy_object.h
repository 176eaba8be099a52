#pragma once
// A proxy: an object whose class is not registered (or whose class could not
// read it). It keeps the object's record from the drawing file unchanged and
// writes it back as it was read.
#include <nlohmann/json.hpp>
#include <string>

#include "host/db.h"

class TvDbProxyObject final : public TvDbObject {
public:
    // record: {"class", "dxfName", "appName", "proxyFlags", "data"} as read.
    explicit TvDbProxyObject(nlohmann::json record);

    static TvRxClass* desc();
    TvRxClass* isA() const override;

    const nlohmann::json& record() const { return record_; }
    // The class the object belongs to.
    std::u16string originalClassName() const;
    // Proxy flag 1: the object may be erased.
    bool eraseAllowed() const;

    // Writes the record's items unchanged.
    Telv::ErrorStatus dxfOutFields(TvDbDxfFiler* filer) const override;

private:
    nlohmann::json record_;
};
