#pragma once
// The host's application objects as a connecting module finds them: the
// ProgIDs and class ids the stand-in registers, the settings that decide how
// each object answers, and the running-object table.
#include <cstdint>

#include "host/automation.h"

namespace standin::civil {

// ProgIDs and the class ids the stand-in registers for them.
inline constexpr char16_t kHostApplicationProgId[] = u"Telvane.Application";
inline constexpr char16_t kPipeApplicationProgId[] = u"RuvoXUiPipe.RuvoPipeApplication.13.2";
inline constexpr char16_t kLandApplicationProgId[] = u"RuvoXUiLand.RuvoApplication.13.2";
inline constexpr char16_t kHostApplicationClassId[] = u"{5B1E0C2A-7D43-4F6E-9A21-3C8D0E4F1A01}";
inline constexpr char16_t kPipeApplicationClassId[] = u"{5B1E0C2A-7D43-4F6E-9A21-3C8D0E4F1A02}";
inline constexpr char16_t kLandApplicationClassId[] = u"{5B1E0C2A-7D43-4F6E-9A21-3C8D0E4F1A03}";

// How the host answers a connecting module; saved with the drawing in its
// "host" section. Each object is available, missing or without its
// interface:
// - hostApplication: Missing = not registered in the running-object table
//   (host not running); NoInterface = the registered object does not offer
//   IHostApplication.
// - pipeApplication, landApplication: Missing = CreateObjectInHost fails
//   (civil product not loaded); NoInterface = the created object does not
//   offer IPipeApplication / ILandApplication.
// - activeDocument: Missing = ActiveCivilDocument fails (no drawing open);
//   NoInterface = it returns an object without ICivilDocument.
enum class HostObjectState { Available, Missing, NoInterface };
struct HostSettings {
    HostObjectState hostApplication = HostObjectState::Available;
    HostObjectState pipeApplication = HostObjectState::Available;
    HostObjectState landApplication = HostObjectState::Available;
    HostObjectState activeDocument = HostObjectState::Available;
    bool operator==(const HostSettings&) const = default;
};
const HostSettings& CurrentHostSettings();
// Takes effect at once (the running-object table follows when the host
// application has been started).
void SetHostSettings(const HostSettings& settings);

// Registers the host application object in the running-object table under
// the class id that HKEY_CLASSES_ROOT gives for "Telvane.Application"
// (kHostApplicationClassId when it gives none), as telvane does at
// start-up. Tests call it after loading their registry.
void StartHostApplication();
// Revokes the registration.
void StopHostApplication();
// The last value passed to SetApplicationFlag (0 before any call).
std::int16_t ApplicationFlag();

// The running-object table, keyed by class id (compared without regard to
// letter case). Registering replaces an earlier object of the class.
void RegisterActiveObject(const ClassId& classId, IAutoObject* object);
void RevokeActiveObject(const ClassId& classId);

}  // namespace standin::civil
