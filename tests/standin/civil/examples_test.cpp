// The example environment fits together: the registry leads the module's
// catalog reader to both example catalogs, and every family of the example
// drawing's parts lists is a catalog part of its domain with the same shape.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "fixture.h"
#include "parts/part_catalog.h"
#include "standin/civil/host_application.h"
#include "standin/core/registry_store.h"
#include "standin/drawing_file.h"

namespace {

using namespace civiltest;

// Runs from the repository root, as telvane does for the examples.
class ExampleEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(::getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(::chdir(REPOSITORY_ROOT), 0);
        standin::ClearRegistry();
        std::string error;
        ASSERT_TRUE(standin::LoadRegistryFile("examples/registry/civil.reg", &error)) << error;
        ASSERT_TRUE(standin::OpenDrawing("examples/drawings/site.json", &error)) << error;
    }
    void TearDown() override { ASSERT_EQ(::chdir(cwd_), 0); }

private:
    char cwd_[PATH_MAX] = {};
};

TEST_F(ExampleEnvironment, EveryFamilyIsACatalogPartOfItsDomainAndShape) {
    PartCatalog pipes(u"mm", u"Pipe_Domain", u"Pipe");
    PartCatalog structures(u"mm", u"Structure_Domain", u"Struct_Junction");
    EXPECT_EQ(pipes.CatalogPath(), u"examples\\Catalogs\\Pipes Catalog\\Metric Pipes.xml");
    EXPECT_EQ(structures.CatalogPath(),
              u"examples\\Catalogs\\Pipes Catalog\\Metric Structures.xml");
    std::size_t families = 0;
    for (PartsList* list : ActiveDocument().partsLists()) {
        for (PartFamily* f : list->families()) {
            ++families;
            const PartCatalog& catalog = f->domain() == PartDomain::Pipe ? pipes : structures;
            bool found = false;
            for (std::size_t i = 0; i < catalog.PartIds().size(); ++i)
                found = found || (catalog.PartIds()[i] == f->partId() &&
                                  catalog.PartShapes()[i] == f->shape());
            EXPECT_TRUE(found) << standin::ToUtf8(f->partId());
        }
    }
    EXPECT_EQ(families, 6u);
}

TEST_F(ExampleEnvironment, TheHostAnswersTheModulesProgIds) {
    struct Case {
        const char16_t* progId;
        const char16_t* classId;
    } cases[] = {{kHostApplicationProgId, kHostApplicationClassId},
                 {kPipeApplicationProgId, kPipeApplicationClassId},
                 {kLandApplicationProgId, kLandApplicationClassId}};
    for (const Case& c : cases) {
        ClassId id;
        EXPECT_EQ(TvClassIdFromProgId(c.progId, &id), kHostOk) << standin::ToUtf8(c.progId);
        EXPECT_EQ(id, c.classId) << standin::ToUtf8(c.progId);
    }
}

}  // namespace
