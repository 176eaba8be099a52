#pragma once
// Puts the stand-in host into a known state for a test: a registry with the
// host's ProgIDs, the message catalog of tests/data/parts and a profile whose
// pipe-network preferences name the given catalog files; an empty civil
// document; the host application running; no faults; empty records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/civil/civil_document.h"
#include "standin/civil/host_application.h"
#include "standin/console.h"
#include "standin/core/registry_store.h"
#include "standin/fault.h"
#include "standin/ui_driver.h"

namespace testhost {

inline const std::string kProductKey = "Software\\Corvanta\\Telvane\\R23.0\\TELV-4001:409";

// Directory of the parts fixtures.
inline std::string PartsData() { return std::string(HALVORN_TEST_DATA) + "/parts"; }
// A catalog file of the fixtures.
inline std::string CatalogFile(const std::string& name) {
    return PartsData() + "/Pipes Catalog/" + name;
}

// REGEDIT text: ProgIDs and the message catalog folder.
inline std::string BaseRegistry(bool registerHostProgId = true) {
    std::string text = "REGEDIT4\n\n";
    if (registerHostProgId) {
        text += "[HKEY_CLASSES_ROOT\\Telvane.Application\\CLSID]\n@=\"" +
                standin::ToUtf8(standin::civil::kHostApplicationClassId) + "\"\n\n";
    }
    text += "[HKEY_CLASSES_ROOT\\RuvoXUiPipe.RuvoPipeApplication.13.2\\CLSID]\n@=\"" +
            standin::ToUtf8(standin::civil::kPipeApplicationClassId) + "\"\n\n";
    text += "[HKEY_CLASSES_ROOT\\RuvoXUiLand.RuvoApplication.13.2\\CLSID]\n@=\"" +
            standin::ToUtf8(standin::civil::kLandApplicationClassId) + "\"\n\n";
    text += "[HKEY_LOCAL_MACHINE\\" + kProductKey + "]\n\"ExtensionRootFolder\"=\"" + PartsData() +
            "/messages\"\n\n";
    return text;
}

// REGEDIT text of a profile "Test" whose preferences hold the values given
// as (name, data) pairs, in order.
inline std::string ProfileRegistry(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = "[HKEY_CURRENT_USER\\" + kProductKey + "\\Profiles]\n@=\"Test\"\n\n";
    text +=
        "[HKEY_CURRENT_USER\\" + kProductKey + "\\Profiles\\Test\\Preferences\\RuvoUiNetwork130]\n";
    for (const auto& [name, data] : values) text += "\"" + name + "\"=\"" + data + "\"\n";
    return text + "\n";
}

// Replaces the registry with the text; fails the test when it is refused.
inline void LoadRegistry(const std::string& text) {
    standin::ClearRegistry();
    std::string error;
    ASSERT_TRUE(standin::LoadRegistryText(text, "test registry", &error)) << error;
}

// The whole reset described above; extra is appended to the base registry.
inline void ResetHost(const std::string& extraRegistry = {}) {
    LoadRegistry(BaseRegistry() + extraRegistry);
    standin::ClearFaults();
    standin::civil::SetHostSettings(standin::civil::HostSettings{});
    standin::civil::ResetActiveDocument();
    standin::civil::StartHostApplication();
    standin::ClearMessageBoxRecord();
    standin::ClearCommandLineRecord();
}

}  // namespace testhost
