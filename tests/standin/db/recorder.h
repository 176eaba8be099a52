#pragma once
// A reactor class for the database tests: it records every notification it
// receives, with the state of the watched object at that moment.
#include <string>
#include <vector>

#include "host/db.h"

class Recorder : public TvDbObject {
public:
    static TvRxClass* cls;  // as registered by RegisterRecorder
    static std::vector<std::string> log;

    TvRxClass* isA() const override { return cls; }
    Telv::ErrorStatus dwgInFields(TvDbDwgFiler* filer) override;
    Telv::ErrorStatus dwgOutFields(TvDbDwgFiler* filer) const override;
    Telv::ErrorStatus dxfInFields(TvDbDxfFiler* filer) override;
    Telv::ErrorStatus dxfOutFields(TvDbDxfFiler* filer) const override;

    void copied(const TvDbObject* watched, const TvDbObject* copy) override;
    void erased(const TvDbObject* watched, bool erasing) override;
    void modified(const TvDbObject* watched) override;
    void goodbye(const TvDbObject* watched) override;

    std::int32_t value = 0;
};

// Registers "TestRecorder" (again after a deletion).
void RegisterRecorder();
