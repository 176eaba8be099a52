#include "recorder.h"

#include "standin/db/dxf_filer.h"

TvRxClass* Recorder::cls = nullptr;
std::vector<std::string> Recorder::log;

namespace {
TvRxObject* MakeRecorder() { return new Recorder(); }

// Gives the handle followed by the states that are set, such as "1 erased" or "1 undoing". The
// state is taken while the notification runs, so the log shows what a reactor could see then.
std::string State(const TvDbObject* watched) {
    return standin::db::FormatHandle(watched->handle()) + (watched->isErased() ? " erased" : "") +
           (watched->isUndoing() ? " undoing" : "");
}
}  // namespace

void RegisterRecorder() {
    Recorder::cls = newTvRxClass(u"TestRecorder", u"TvDbObject", 1, 2, 1, &MakeRecorder,
                                 u"TEST_RECORDER", u"Tests", nullptr);
}

Telv::ErrorStatus Recorder::dwgInFields(TvDbDwgFiler* filer) {
    // Reading overwrites the object, so it announces the write before anything changes.
    assertWriteEnabled();
    if (const Telv::ErrorStatus s = TvDbObject::dwgInFields(filer); s != Telv::eOk) return s;
    filer->readInt32(&value);
    return filer->filerStatus();
}

Telv::ErrorStatus Recorder::dwgOutFields(TvDbDwgFiler* filer) const {
    if (const Telv::ErrorStatus s = TvDbObject::dwgOutFields(filer); s != Telv::eOk) return s;
    filer->writeInt32(value);
    return filer->filerStatus();
}

Telv::ErrorStatus Recorder::dxfInFields(TvDbDxfFiler* filer) {
    assertWriteEnabled();
    if (const Telv::ErrorStatus s = TvDbObject::dxfInFields(filer); s != Telv::eOk) return s;
    if (!filer->atSubclassData(u"TestRecorder")) return Telv::eUnexpectedDxfGroup;
    resbuf item;
    if (filer->readResBuf(&item) != Telv::eOk || item.restype != 90)
        return Telv::eUnexpectedDxfGroup;
    value = item.resval.rlong;
    return filer->filerStatus();
}

Telv::ErrorStatus Recorder::dxfOutFields(TvDbDxfFiler* filer) const {
    if (const Telv::ErrorStatus s = TvDbObject::dxfOutFields(filer); s != Telv::eOk) return s;
    filer->writeString(100, u"TestRecorder");
    filer->writeInt32(90, value);
    return filer->filerStatus();
}

void Recorder::copied(const TvDbObject* watched, const TvDbObject* copy) {
    log.push_back("copied " + State(watched) + " to " + standin::db::FormatHandle(copy->handle()));
}
void Recorder::erased(const TvDbObject* watched, bool erasing) {
    log.push_back(std::string(erasing ? "erased " : "unerased ") + State(watched));
}
void Recorder::modified(const TvDbObject* watched) { log.push_back("modified " + State(watched)); }
void Recorder::goodbye(const TvDbObject* watched) { log.push_back("goodbye " + State(watched)); }
