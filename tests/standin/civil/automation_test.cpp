// ProgID lookup, the running-object table, string comparison and the host
// settings that reproduce each way of failing to connect.
#include <gtest/gtest.h>

#include "fixture.h"
#include "standin/civil/host_application.h"
#include "standin/console.h"
#include "standin/core/registry_store.h"
#include "standin/host_extensions.h"

namespace {

using namespace civiltest;

// Builds registry text for a chosen set of ProgIDs, then walks the connection from ProgID to civil
// document and names the first step that fails. Connect is the shared probe: the tests change the
// registry, the host settings, the faults or the running host, and compare the name it returns.
// These are all global, so the tests set what they need beforehand and put the host back
// afterwards. The last two tests call the ClassId lookup and the string comparison directly.
std::string ClassLine(const char* progId, const std::u16string& classId) {
    return std::string("[HKEY_CLASSES_ROOT\\") + progId + "\\CLSID]\n@=\"" +
           standin::ToUtf8(classId) + "\"\n\n";
}

// By default all three are registered, so an empty initialiser means a complete registry and a
// case has to spell out only what is missing.
struct Registry {
    bool host = true, pipe = true, land = true;
};

// The assertion at the end leaves only this helper. A caller goes on after a failed load, with the
// failure recorded.
void LoadRegistry(const Registry& r) {
    // Without this, a ProgID registered by an earlier case would still be found in a case that
    // leaves it out.
    standin::ClearRegistry();
    std::string text = "REGEDIT4\n\n";
    if (r.host) text += ClassLine("Telvane.Application", kHostApplicationClassId);
    if (r.pipe) text += ClassLine("RuvoXUiPipe.RuvoPipeApplication.13.2", kPipeApplicationClassId);
    if (r.land) text += ClassLine("RuvoXUiLand.RuvoApplication.13.2", kLandApplicationClassId);
    std::string error;
    ASSERT_TRUE(standin::LoadRegistryText(text, "test", &error)) << error;
}

// Connects as the module does and names the first step that fails.
std::string Connect() {
    ClassId classId;
    // The class id comes from the registry, so this step fails without a registration even while
    // the host is running.
    if (TvClassIdFromProgId(kHostApplicationProgId, &classId) != kHostOk) return "host ProgID";
    AutoRef<IAutoObject> running;
    if (TvGetActiveObject(classId, running.put()) != kHostOk) return "running object";
    AutoRef<IHostApplication> host;
    if (running.QueryTo(host) != kHostOk) return "host interface";
    // Set as soon as the host interface is there. The settings test reads the flag back at the end
    // to see that it arrived.
    host->SetApplicationFlag(kAutoTrue);
    AutoRef<IAutoObject> created;
    if (host->CreateObjectInHost(kPipeApplicationProgId, created.put()) != kHostOk)
        return "create pipe";
    AutoRef<IPipeApplication> pipeApp;
    if (created.QueryTo(pipeApp) != kHostOk) return "pipe interface";
    // The holder is used again for the second product. The pipe application stays alive through
    // the reference in pipeApp.
    if (host->CreateObjectInHost(kLandApplicationProgId, created.put()) != kHostOk)
        return "create land";
    AutoRef<ILandApplication> landApp;
    if (created.QueryTo(landApp) != kHostOk) return "land interface";
    AutoRef<IAutoObject> docObject;
    // The document is asked of the pipe application. The land application only has to exist and
    // offer its interface.
    if (pipeApp->ActiveCivilDocument(docObject.put()) != kHostOk) return "active document";
    AutoRef<ICivilDocument> doc;
    if (docObject.QueryTo(doc) != kHostOk) return "document interface";
    // Compares identity, so an equal but separate document would not pass.
    if (doc.get() != &ActiveDocument()) return "another document";
    return "connected";
}

// The four states in the settings stand for the host, the pipe product, the land product and the
// active document, in that order. Missing makes the step that fetches the object fail, while
// NoInterface lets that step pass and fails the interface query after it.
TEST(CivilConnection, EachSettingReproducesItsOutcome) {
    using S = HostObjectState;
    struct Case {
        const char* desc;
        // Leaving out a ProgID and not loading its product end at the same step: both pipe cases
        // give "create pipe".
        Registry registry;
        HostSettings settings;
        const char* failsAt;
    } cases[] = {
        {"everything available", {}, {}, "connected"},
        {"host ProgID not registered", {false, true, true}, {}, "host ProgID"},
        {"host not running",
         {},
         {S::Missing, S::Available, S::Available, S::Available},
         "running object"},
        {"host object without the interface",
         {},
         {S::NoInterface, S::Available, S::Available, S::Available},
         "host interface"},
        {"civil pipe product not loaded",
         {},
         {S::Available, S::Missing, S::Available, S::Available},
         "create pipe"},
        {"pipe ProgID not registered", {true, false, true}, {}, "create pipe"},
        {"pipe object without the interface",
         {},
         {S::Available, S::NoInterface, S::Available, S::Available},
         "pipe interface"},
        {"land product not loaded",
         {},
         {S::Available, S::Available, S::Missing, S::Available},
         "create land"},
        {"land object without the interface",
         {},
         {S::Available, S::Available, S::NoInterface, S::Available},
         "land interface"},
        {"no active document",
         {},
         {S::Available, S::Available, S::Available, S::Missing},
         "active document"},
        {"document without the civil interface",
         {},
         {S::Available, S::Available, S::Available, S::NoInterface},
         "document interface"},
    };
    for (const Case& c : cases) {
        LoadRegistry(c.registry);
        // Registry, faults, running host and settings are all renewed for a case, so the cases do
        // not depend on their order.
        standin::ClearFaults();
        StartHostApplication();
        SetHostSettings(c.settings);
        // Connect returns a std::string, so this compares the text and not two pointers.
        EXPECT_EQ(Connect(), c.failsAt) << c.desc;
    }
    // The fault cases below need a host that otherwise connects, or an earlier failing step would
    // hide the one they aim at.
    SetHostSettings(HostSettings{});
    EXPECT_EQ(ApplicationFlag(), kAutoTrue);

    // Faults by name reach one object creation at a time.
    const struct {
        // The part before @ is the operation and the part after it the name of the object. A rule
        // for a name that is not asked for, such as Other.Application, has no effect.
        const char* rule;
        const char* failsAt;
    } faults[] = {
        {"CreateObjectInHost@RuvoXUiLand.RuvoApplication.13.2", "create land"},
        {"CreateObjectInHost@RuvoXUiPipe.RuvoPipeApplication.13.2", "create pipe"},
        {"CreateObjectInHost@Other.Application", "connected"},
        {"TvClassIdFromProgId@Telvane.Application", "host ProgID"},
    };
    LoadRegistry({});
    for (const auto& f : faults) {
        // Removes the rule of the previous case, which could otherwise fail an earlier step.
        standin::ClearFaults();
        std::string error;
        ASSERT_TRUE(standin::SetFaultsFromText(f.rule, &error)) << error;
        EXPECT_EQ(Connect(), f.failsAt) << f.rule;
    }
    standin::ClearFaults();
}

// Checks that the start-up and shutdown phases really put the host object into the running-object
// table and take it out again.
TEST(CivilConnection, TelvaneRegistersTheHostApplicationAtStartUp) {
    LoadRegistry({});
    SetHostSettings(HostSettings{});
    // The application may be running from an earlier test. The first check needs it gone, so that
    // the later success can be credited to the phase.
    StopHostApplication();
    EXPECT_EQ(Connect(), "running object");
    const standin::HostPhase* phase = nullptr;
    // Kept in a named variable because phase points into it. A pointer into a temporary list would
    // dangle after the loop.
    std::vector<standin::HostPhase> phases = standin::HostPhases();
    for (const auto& p : phases)
        if (p.name == "host application") phase = &p;
    ASSERT_NE(phase, nullptr);
    std::string error;
    ASSERT_TRUE(phase->startup(&error)) << error;
    EXPECT_EQ(Connect(), "connected");
    ASSERT_TRUE(phase->shutdown(true, &error)) << error;
    EXPECT_EQ(Connect(), "running object");
    // The shutdown phase has taken the application away, so it is started again for the tests that
    // follow.
    StartHostApplication();
}

TEST(CivilAutomation, ClassIdLookupReadsTheRegisteredClsid) {
    standin::ClearRegistry();
    std::string error;
    // One usable entry and three broken ones: a class id without braces, a number where text
    // belongs, and a ProgID without a CLSID key.
    ASSERT_TRUE(standin::LoadRegistryText(
        "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Lower.Case\\CLSID]\n@=\"{5b1e0c2a-7d43-4f6e-9a21-"
        "3c8d0e4f1a01}\"\n\n"
        "[HKEY_CLASSES_ROOT\\Not.A.Guid\\CLSID]\n@=\"5B1E0C2A-7D43-4F6E-9A21-3C8D0E4F1A01\"\n\n"
        "[HKEY_CLASSES_ROOT\\Dword.Value\\CLSID]\n@=dword:00000001\n\n"
        "[HKEY_CLASSES_ROOT\\No.Clsid]\n@=\"x\"\n\n",
        "test", &error))
        << error;
    struct Case {
        const char16_t* progId;
        HostStatus status;
    } cases[] = {{u"Lower.Case", kHostOk},
                 {u"LOWER.CASE", kHostOk},
                 {u"Not.A.Guid", kHostNotFound},
                 {u"Dword.Value", kHostNotFound},
                 {u"No.Clsid", kHostNotFound},
                 {u"Missing", kHostNotFound},
                 {u"", kHostNotFound}};
    // ProgIDs match regardless of case. The broken entries and the missing ones all give the same
    // kHostNotFound.
    for (const Case& c : cases) {
        // On failure the id must keep this marker, so the caller's variable is written only on
        // success.
        ClassId id = u"unchanged";
        EXPECT_EQ(TvClassIdFromProgId(c.progId, &id), c.status) << standin::ToUtf8(c.progId);
        EXPECT_EQ(id,
                  c.status == kHostOk ? ClassId(kHostApplicationClassId) : ClassId(u"unchanged"));
    }
    AutoRef<IAutoObject> none;
    // With no running object of that class the answer is kHostUnavailable, a different status from
    // that of a failed ProgID lookup.
    EXPECT_EQ(TvGetActiveObject(u"{00000000-0000-0000-0000-000000000000}", none.put()),
              kHostUnavailable);
}

// Without the flag the code units decide: capital S is 0x53 and small s is 0x73, so "Storm" comes
// before "storm", and "a" comes after "B". With the flag both sides are folded first and "a" comes
// before "B". A text that is the beginning of the other is the lesser one. Folding also reaches
// beyond ASCII, as the Polish and Greek pairs show.
TEST(CivilAutomation, StringComparisonIsByCodeUnitsAndFoldsCaseOnRequest) {
    struct Case {
        std::u16string a, b;
        std::uint32_t flags;
        std::int32_t expected;
    } cases[] = {
        {u"Storm", u"Storm", 0, kCompareEqual},
        {u"Storm", u"storm", 0, kCompareLess},
        {u"storm", u"Storm", 0, kCompareGreater},
        {u"Storm", u"storm", kCompareIgnoreCase, kCompareEqual},
        {u"Stor", u"Storm", 0, kCompareLess},
        {u"Storm ", u"Storm", 0, kCompareGreater},
        {u"", u"", 0, kCompareEqual},
        {u"Straße Ä", u"STRAßE ä", kCompareIgnoreCase, kCompareEqual},
        {u"Łódź", u"łÓdŹ", kCompareIgnoreCase, kCompareEqual},
        {u"Σ", u"σ", kCompareIgnoreCase, kCompareEqual},
        {u"a", u"B", kCompareIgnoreCase, kCompareLess},
        {u"a", u"B", 0, kCompareGreater},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TvAutoStringCompare(c.a, c.b, kLocaleUserDefault, c.flags), c.expected)
            << standin::ToUtf8(c.a) << " / " << standin::ToUtf8(c.b);
        // Repeated with another locale value: the result must not depend on it.
        EXPECT_EQ(TvAutoStringCompare(c.a, c.b, 0x409, c.flags), c.expected);
    }
}

}  // namespace
