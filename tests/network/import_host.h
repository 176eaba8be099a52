#pragma once
// A stand-in host prepared for import tests: the registry with the host's
// ProgIDs, the test message catalog and a profile naming the test pipe
// catalogs; a civil document with the parts list "Standard" and two styles
// of each kind; no faults; empty records; a private current directory for
// the log file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "standin/civil/civil_document.h"
#include "standin/civil/host_application.h"
#include "standin/console.h"
#include "standin/core/console_state.h"
#include "standin/core/registry_store.h"
#include "standin/fault.h"
#include "standin/ui_driver.h"
#include "standin/view/view_state.h"

namespace importtest {

namespace sc = standin::civil;

inline std::string DataDir() { return std::string(HALVORN_TEST_DATA) + "/network"; }
inline std::string DataFile(const std::string& name) { return DataDir() + "/" + name; }
inline std::u16string WideDataFile(const std::string& name) {
    return standin::FromUtf8(DataFile(name));
}

inline std::string Registry() {
    const std::string key = "Software\\Corvanta\\Telvane\\R23.0\\TELV-4001:409";
    auto progId = [](const char16_t* id, const char16_t* classId) {
        return "[HKEY_CLASSES_ROOT\\" + standin::ToUtf8(id) + "\\CLSID]\n@=\"" +
               standin::ToUtf8(classId) + "\"\n\n";
    };
    std::string text = "REGEDIT4\n\n";
    text += progId(sc::kHostApplicationProgId, sc::kHostApplicationClassId);
    text += progId(sc::kPipeApplicationProgId, sc::kPipeApplicationClassId);
    text += progId(sc::kLandApplicationProgId, sc::kLandApplicationClassId);
    text += "[HKEY_LOCAL_MACHINE\\" + key + "]\n\"ExtensionRootFolder\"=\"" + DataDir() +
            "/messages\"\n\n";
    text += "[HKEY_CURRENT_USER\\" + key + "\\Profiles]\n@=\"Test\"\n\n";
    text += "[HKEY_CURRENT_USER\\" + key + "\\Profiles\\Test\\Preferences\\RuvoUiNetwork130]\n";
    text += "\"PipeCatalog\"=\"" + DataDir() + "/Pipes Catalog/pipes.xml\"\n";
    text += "\"StructureCatalog\"=\"" + DataDir() + "/Pipes Catalog/structures.xml\"\n\n";
    return text;
}

inline sc::CivilDocument& Doc() { return sc::ActiveDocument(); }

// Sizes of the parts list "Standard" (millimetres).
inline const double kPipeDiameters[] = {225, 300, 375, 450, 600, 900};
inline const double kStructureDiameters[] = {1200, 1500, 1800};

// Adds a parts list with circular and rectangular pipes and round and box
// structures whose part ids are those of the test catalogs.
inline sc::PartsList* AddStandardPartsList(const std::u16string& name = u"Standard") {
    sc::PartsList* list = Doc().addPartsList(name);
    sc::PartFamily* pipes =
        list->addFamily(u"Concrete Pipe", sc::PartDomain::Pipe, sc::kShapeCircularPipe);
    for (double d : kPipeDiameters)
        pipes->addSize(u"Pipe " + standin::FromUtf8(std::to_string(int(d))),
                       {{sc::kFieldPipeInnerDiameter, d}});
    sc::PartFamily* culverts =
        list->addFamily(u"Box Culvert", sc::PartDomain::Pipe, sc::kShapeRectangularPipe);
    culverts->addSize(u"Culvert 1200x600",
                      {{sc::kFieldPipeInnerWidth, 1200.0}, {sc::kFieldPipeInnerHeight, 600.0}});
    culverts->addSize(u"Culvert 1500x800",
                      {{sc::kFieldPipeInnerWidth, 1500.0}, {sc::kFieldPipeInnerHeight, 800.0}});
    sc::PartFamily* manholes =
        list->addFamily(u"Round Manhole", sc::PartDomain::Structure, sc::kShapeCylinderStructure);
    for (double d : kStructureDiameters)
        manholes->addSize(u"Manhole " + standin::FromUtf8(std::to_string(int(d))),
                          {{sc::kFieldStructureInnerDiameter, d}});
    sc::PartFamily* chambers =
        list->addFamily(u"Box Chamber", sc::PartDomain::Structure, sc::kShapeBoxStructure);
    chambers->addSize(u"Chamber 1500x1500", {{sc::kFieldStructureInnerWidth, 1500.0},
                                             {sc::kFieldStructureInnerLength, 1500.0}});
    chambers->addSize(u"Chamber 2000x2500", {{sc::kFieldStructureInnerWidth, 2000.0},
                                             {sc::kFieldStructureInnerLength, 2500.0}});
    return list;
}

// Adds the styles "Storm" and "Foul" of both kinds; "Storm" is the default.
inline void AddStyles() {
    for (sc::StyleKind kind : {sc::StyleKind::Pipe, sc::StyleKind::Structure}) {
        Doc().setDefaultStyle(kind, Doc().addStyle(kind, u"Storm"));
        Doc().addStyle(kind, u"Foul");
    }
}

// Resets the host to the state described at the top of this file, without
// the document's contents (parts lists, styles) when bare is true.
inline void ResetHost(bool bare = false) {
    standin::ClearRegistry();
    std::string error;
    ASSERT_TRUE(standin::LoadRegistryText(Registry(), "test registry", &error)) << error;
    standin::ClearFaults();
    sc::SetHostSettings(sc::HostSettings{});
    sc::ResetActiveDocument();
    sc::StartHostApplication();
    standin::view::ResetViewState();
    standin::ClearMessageBoxRecord();
    standin::ClearCommandLineRecord();
    standin::ClearProgressRecord();
    if (bare) return;
    AddStandardPartsList();
    AddStyles();
}

// Makes a fresh temporary directory current for the life of the object, so
// that each test has its own qlimport.log.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvorn-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) path_ = buffer.data();
        previous_ = std::filesystem::current_path();
        if (!path_.empty()) std::filesystem::current_path(path_);
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    // Bytes of a file in the directory; empty when it cannot be read.
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace importtest
