#pragma once
// The stand-in drawing that placement tests place into: the registry names
// the sized catalog files, the catalogs are built from them, and the drawing
// holds an empty parts list "Standard" and a network "Net".
#include <gtest/gtest.h>

#include <optional>

#include "parts/part_catalog.h"
#include "shell/import_log.h"
#include "standin/civil/civil_document.h"
#include "standin/fault.h"
#include "tests/session/host_setup.h"

namespace placementtest {

class PlacementFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testhost::ResetHost(testhost::ProfileRegistry(
            {{"Pipes", testhost::CatalogFile("sized_pipes.xml")},
             {"Structures", testhost::CatalogFile("sized_structures.xml")}}));
        ImportLog().clear();
        pipeCatalog.emplace(u"mm", u"Pipe_Domain", u"Pipe");
        structCatalog.emplace(u"mm", u"Structure_Domain", u"Struct_Junction");
        list = doc().addPartsList(u"Standard");
        network = doc().addNetwork(u"Net");
    }
    void TearDown() override {
        standin::ClearFaults();
        ImportLog().clear();
    }

    static standin::civil::CivilDocument& doc() { return standin::civil::ActiveDocument(); }

    standin::civil::PartsList* list = nullptr;
    standin::civil::Network* network = nullptr;
    // Built once the registry names the catalog files.
    std::optional<PartCatalog> pipeCatalog;
    std::optional<PartCatalog> structCatalog;
};

}  // namespace placementtest
