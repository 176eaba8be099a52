#pragma once
// Tests of choosing sizes: the registry names the sized catalog files, and
// the module's catalogs of pipes and structures (mm) are built from them.
#include <gtest/gtest.h>

#include <optional>

#include "parts/part_catalog.h"
#include "standin/fault.h"
#include "tests/session/host_setup.h"

class SizedCatalogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testhost::ResetHost(testhost::ProfileRegistry(
            {{"Pipes", testhost::CatalogFile("sized_pipes.xml")},
             {"Structures", testhost::CatalogFile("sized_structures.xml")}}));
        pipeCatalog.emplace(u"mm", u"Pipe_Domain", u"Pipe");
        structCatalog.emplace(u"mm", u"Structure_Domain", u"Struct_Junction");
    }
    void TearDown() override { standin::ClearFaults(); }

    // Built once the registry names the catalog files.
    std::optional<PartCatalog> pipeCatalog;
    std::optional<PartCatalog> structCatalog;
};
