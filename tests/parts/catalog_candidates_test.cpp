// What the catalog lookup keeps of its search: the key searched, whether a
// profile was read, and each value tried with its file and why the file
// was not taken.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "parts/part_catalog.h"
#include "standin/console.h"
#include "tests/session/host_setup.h"

using testhost::CatalogFile;

namespace {

// The expected outcome for one registry value. An empty refusal means the file was taken, so it
// can stand only in a row's last entry.
struct Tried {
    std::string valueName;
    std::string file;  // a fixture of the parts catalogs
    std::optional<CatalogRefusal> refusal;
};

// Building the PartCatalog runs the whole search, so each row prepares the registry first and then
// just reads results. In the first row G names a file too, yet six candidates for seven values
// show that the search stopped at F.
TEST(PartCatalogCandidates, EachValueTriedIsKeptWithWhyItsFileWasNotTaken) {
    using R = CatalogRefusal;
    struct Case {
        const char* desc;
        std::vector<std::pair<std::string, std::string>> values;  // value name, fixture file
        std::vector<Tried> tried;
    };
    // clang-format off
    const Case cases[] = {
        {"every kind of refusal, then the file taken; later values are not tried",
         {{"A", "missing.xml"},
          {"B", "binary.xml"},
          {"C", "root_upper.xml"},
          {"D", "units_upper.xml"},
          {"E", "structure_domain.xml"},
          {"F", "pipe_domain.xml"},
          {"G", "collect_pipes.xml"}},
         {{"A", "missing.xml", R::Unreadable},
          {"B", "binary.xml", R::NotCatalog},
          {"C", "root_upper.xml", R::NotCatalog},
          {"D", "units_upper.xml", R::OtherUnits},
          {"E", "structure_domain.xml", R::OtherDomain},
          {"F", "pipe_domain.xml", std::nullopt}}},
        {"a file without a domain is of another domain", {{"A", "no_domain.xml"}},
         {{"A", "no_domain.xml", R::OtherDomain}}},
        {"no values", {}, {}},
    };
    // clang-format on
    const std::u16string preferences = standin::FromUtf8(
        testhost::kProductKey + "\\Profiles\\Test\\Preferences\\RuvoUiNetwork130");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        std::vector<std::pair<std::string, std::string>> values;
        for (const auto& [name, file] : c.values) values.emplace_back(name, CatalogFile(file));
        // The registry must be filled before the catalog is built, because the constructor is what
        // reads it. Paths come from CatalogFile, as do the expected ones below.
        testhost::ResetHost(testhost::ProfileRegistry(values));

        const PartCatalog catalog(u"mm", u"Pipe_Domain", u"Pipe");

        EXPECT_TRUE(catalog.HasProfile());
        EXPECT_EQ(catalog.SearchedKey(), preferences);
        EXPECT_EQ(catalog.Units(), u"mm");
        EXPECT_EQ(catalog.Domain(), u"Pipe_Domain");
        // Fatal on a mismatch, as the loop below indexes the candidates by the expected count and
        // would run past the end of a shorter list.
        ASSERT_EQ(catalog.Candidates().size(), c.tried.size());
        for (std::size_t i = 0; i < c.tried.size(); ++i) {
            const CatalogCandidate& got = catalog.Candidates()[i];
            EXPECT_EQ(got.valueName, standin::FromUtf8(c.tried[i].valueName)) << i;
            EXPECT_EQ(got.path, standin::FromUtf8(CatalogFile(c.tried[i].file))) << i;
            EXPECT_EQ(got.refusal, c.tried[i].refusal) << i;
        }
        // Testing for an empty list first keeps back() from being called on it. The first row ends
        // in F without a refusal, so a path is expected; the second ends in OtherDomain, so the
        // path must be empty.
        const bool taken = !c.tried.empty() && !c.tried.back().refusal;
        EXPECT_EQ(catalog.CatalogPath().empty(), !taken);
    }
}

TEST(PartCatalogCandidates, WithoutAProfileTheProfilesKeyIsTheOneSearched) {
    // With no registry passed in there is no current profile, so the key cannot go deeper than
    // Profiles.
    testhost::ResetHost();
    const PartCatalog catalog(u"mm", u"Pipe_Domain", u"Pipe");

    EXPECT_FALSE(catalog.HasProfile());
    EXPECT_EQ(catalog.SearchedKey(), standin::FromUtf8(testhost::kProductKey + "\\Profiles"));
    EXPECT_TRUE(catalog.Candidates().empty());
    EXPECT_TRUE(catalog.CatalogPath().empty());
}

}  // namespace
