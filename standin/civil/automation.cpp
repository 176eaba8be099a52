// The automation platform: ProgID lookup, the running-object table, string
// comparison, and the host's application objects with the settings that
// decide how a connecting module is answered.
#include <algorithm>
#include <map>

#include "host/registry.h"
#include "standin/civil/civil_internal.h"
#include "standin/civil/host_application.h"
#include "standin/host_extensions.h"

namespace standin::civil {

namespace {

// Upper case of a class id's hex digits: class ids compare without regard
// to letter case.
ClassId CanonicalClassId(const ClassId& id) {
    // Works on a copy, so the caller's id keeps its spelling. Table keys and class id comparisons
    // in this file all use this form; a key stored in another form would not be found again.
    ClassId r = id;
    // Only a to f move down by 32, so "{5b1e" becomes "{5B1E" while digits, dashes and braces pass
    // unchanged.
    for (char16_t& c : r)
        if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - 32);
    return r;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hex digits.
bool IsClassIdText(const std::u16string& s) {
    // The length is tested first, so front, back and the indexing below never touch an empty or
    // short text.
    if (s.size() != 38 || s.front() != u'{' || s.back() != u'}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        // Digits start at index 1, after the brace. Groups of 8, 4, 4 and 4 put the dashes at 9,
        // 14, 19 and 24, leaving 25 to 36 for the last 12 digits.
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        char16_t c = s[i];
        bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex) return false;
    }
    return true;
}

// The class id registered for a ProgID (HKEY_CLASSES_ROOT\<ProgID>\CLSID),
// without fault injection: the host's own lookups are not the module's.
HostStatus LookUpClassId(const std::u16string& progId, ClassId* result) {
    if (progId.empty()) return kHostNotFound;
    std::u16string keyPath = progId + u"\\CLSID";
    TvHKey key = nullptr;
    if (TvRegOpenKeyEx(TvHiveClassesRoot(), keyPath.c_str(), 0, kRegKeyRead, &key) != kRegSuccess)
        return kHostNotFound;
    std::uint32_t type = 0, size = 0;
    // A null value name asks for the key's default value. This first call passes no buffer and
    // obtains only the type and the size.
    std::int32_t rc = TvRegQueryValueEx(key, nullptr, &type, nullptr, &size);
    std::u16string text;
    // Data of another type or above 1024 bytes is not read; text then stays empty and fails the
    // form test at the end.
    if (rc == kRegSuccess && type == kRegSz && size <= 1024) {
        std::string bytes(size, '\0');
        rc = TvRegQueryValueEx(key, nullptr, &type, reinterpret_cast<std::uint8_t*>(bytes.data()),
                               &size);
        if (rc == kRegSuccess) {
            // Joins byte pairs, low byte first. The bound ignores an odd last byte and stays
            // inside the buffer whatever size the second query reports. An id stored with its
            // terminator has 78 bytes, giving 39 characters, and 38 once the trailing zero is
            // dropped.
            for (std::size_t i = 0; i + 1 < std::min<std::size_t>(size, bytes.size()); i += 2)
                text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8));
            while (!text.empty() && text.back() == 0) text.pop_back();
        }
    }
    // Closed before the form test, so neither return below leaves the key open.
    TvRegCloseKey(key);
    if (!IsClassIdText(text)) return kHostNotFound;
    *result = CanonicalClassId(text);
    return kHostOk;
}

// Holds a reference to each registered object, which therefore lives at least until its entry is
// erased or replaced.
struct RunningObjectTable {
    std::map<ClassId, AutoRef<IAutoObject>> objects;
};

RunningObjectTable& Rot() {
    // Created on first use and never deleted, so the table works during static initialisation and
    // at exit, whatever the order of destructors.
    static auto* rot = new RunningObjectTable;
    return *rot;
}

struct HostState {
    HostSettings settings;
    bool started = false;
    // Canonical, and empty while nothing is registered. It is remembered so that revoking hits the
    // entry really made, even if the registry has changed since.
    ClassId registeredAs;  // class id the host application is registered under
    std::int16_t applicationFlag = 0;
};

HostState& State() {
    static auto* state = new HostState;
    return *state;
}

// Creates the object answering a host-created class in the current settings.
HostStatus CreateCivilObject(HostObjectState state, AutoRef<IAutoObject> available,
                             IAutoObject** object) {
    // The out-argument stays untouched here. The object passed in `available` is released on
    // return, both here and in the NoInterface case; otherwise detach hands its one reference to
    // the caller.
    if (state == HostObjectState::Missing) return kHostFail;
    if (state == HostObjectState::NoInterface) {
        *object = MakeObject<PlainObject>().detach();
        return kHostOk;
    }
    *object = available.detach();
    return kHostOk;
}

class LandApplicationObject final : public CountedObject<ILandApplication> {};

class PipeApplicationObject final : public CountedObject<IPipeApplication> {
public:
    HostStatus ActiveCivilDocument(IAutoObject** document) override {
        if (faulted("ActiveCivilDocument")) return kHostFail;
        if (!document) return kHostInvalidArg;
        // Read at each call, so a changed setting also affects pipe application objects that a
        // module already holds.
        switch (State().settings.activeDocument) {
        case HostObjectState::Missing: return kHostUnavailable;
        case HostObjectState::NoInterface:
            *document = MakeObject<PlainObject>().detach();
            return kHostOk;
        case HostObjectState::Available: break;
        }
        return Give(static_cast<IAutoObject*>(&ActiveDocument()), document);
    }
};

class HostApplicationObject final : public CountedObject<IHostApplication> {
public:
    HostStatus SetApplicationFlag(std::int16_t value) override {
        if (faulted("SetApplicationFlag")) return kHostFail;
        // Kept in the shared state, not in the object, because each change of settings replaces
        // the registered object and the flag must outlast it.
        State().applicationFlag = value;
        return kHostOk;
    }

    HostStatus CreateObjectInHost(const AutoString& progId, IAutoObject** object) override {
        // A rule by name names the ProgID ("CreateObjectInHost@RuvoXUiLand...").
        if (standin::FaultHit("CreateObjectInHost", static_cast<const void*>(this), progId))
            return kHostFail;
        if (!object) return kHostInvalidArg;
        ClassId classId;
        // The ProgID is resolved through the registry and only the class id decides. A ProgID
        // without a valid registration fails here, and different ProgIDs registered with the same
        // class id give the same kind of object.
        if (HostStatus s = LookUpClassId(progId, &classId); s != kHostOk) return s;
        const HostSettings& settings = State().settings;
        if (classId == CanonicalClassId(kPipeApplicationClassId))
            return CreateCivilObject(
                settings.pipeApplication,
                AutoRef<IAutoObject>::Adopt(MakeObject<PipeApplicationObject>().detach()), object);
        if (classId == CanonicalClassId(kLandApplicationClassId))
            return CreateCivilObject(
                settings.landApplication,
                AutoRef<IAutoObject>::Adopt(MakeObject<LandApplicationObject>().detach()), object);
        return kHostNotFound;
    }
};

// Brings the running-object table in line with the settings.
void SyncRunningObjectTable() {
    HostState& s = State();
    // The old entry goes first, under the id it was stored with. Otherwise a stopped or Missing
    // host would remain reachable, or a changed registry would leave two entries.
    if (!s.registeredAs.empty()) {
        RevokeActiveObject(s.registeredAs);
        s.registeredAs.clear();
    }
    // NoInterface passes this test: the host then counts as running, but with an object that lacks
    // IHostApplication.
    if (!s.started || s.settings.hostApplication == HostObjectState::Missing) return;
    ClassId classId;
    if (LookUpClassId(kHostApplicationProgId, &classId) != kHostOk)
        classId = CanonicalClassId(kHostApplicationClassId);
    AutoRef<IAutoObject> object;
    if (s.settings.hostApplication == HostObjectState::NoInterface)
        object = AutoRef<IAutoObject>::Adopt(MakeObject<PlainObject>().detach());
    else object = AutoRef<IAutoObject>::Adopt(MakeObject<HostApplicationObject>().detach());
    // The table takes its own reference and the local one ends with this function. Clients holding
    // an earlier object keep it alive through theirs.
    RegisterActiveObject(classId, object.get());
    s.registeredAs = classId;
}

// telvane registers its application object at start-up and revokes it at
// shut-down.
[[maybe_unused]] const bool kPhaseRegistered = RegisterHostPhase(HostPhase{
    "host application",
    20,
    [](std::string*) {
        StartHostApplication();
        return true;
    },
    [](bool, std::string*) {
        StopHostApplication();
        return true;
    },
});

}  // namespace

const HostSettings& CurrentHostSettings() { return State().settings; }

void SetHostSettings(const HostSettings& settings) {
    // Stored before the sync, which reads the settings from the shared state. Before the start,
    // the sync registers nothing and the new settings simply wait.
    State().settings = settings;
    SyncRunningObjectTable();
}

void StartHostApplication() {
    // Calling this again is harmless: the sync revokes the existing entry and registers a fresh
    // object.
    State().started = true;
    SyncRunningObjectTable();
}

void StopHostApplication() {
    State().started = false;
    SyncRunningObjectTable();
}

std::int16_t ApplicationFlag() { return State().applicationFlag; }

void RegisterActiveObject(const ClassId& classId, IAutoObject* object) {
    // A null object leaves an existing entry of the class in place; removing one takes
    // RevokeActiveObject.
    if (!object) return;
    Rot().objects[CanonicalClassId(classId)] = AutoRef<IAutoObject>::Share(object);
}

// An id that is not in the table is ignored.
void RevokeActiveObject(const ClassId& classId) { Rot().objects.erase(CanonicalClassId(classId)); }

}  // namespace standin::civil

using standin::civil::CanonicalClassId;

HostStatus TvClassIdFromProgId(const char16_t* progId, ClassId* result) {
    // Fault injection is asked before the arguments are checked, so a null name is replaced by an
    // empty text for it and rejected only afterwards.
    if (standin::FaultHit("TvClassIdFromProgId", nullptr, progId ? progId : u"")) return kHostFail;
    if (!progId || !result) return kHostInvalidArg;
    return standin::civil::LookUpClassId(progId, result);
}

HostStatus TvGetActiveObject(const ClassId& classId, IAutoObject** result) {
    if (standin::FaultHit("TvGetActiveObject", nullptr, classId)) return kHostFail;
    if (!result) return kHostInvalidArg;
    auto& objects = standin::civil::Rot().objects;
    auto it = objects.find(CanonicalClassId(classId));
    if (it == objects.end()) return kHostUnavailable;
    // The caller receives a reference of its own, which it must release; the object survives a
    // later revocation until then.
    it->second->AddRef();
    *result = it->second.get();
    return kHostOk;
}
