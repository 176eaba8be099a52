// Finding the pipe catalog through the per-user profile and collecting its
// parts: which registry values and files are candidates, which file wins,
// and which parts are collected in which order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "parts/part_catalog.h"
#include "standin/console.h"
#include "tests/session/host_setup.h"

using testhost::CatalogFile;
using testhost::PartsData;
using Strings = std::vector<std::u16string>;
using Values = std::vector<std::pair<std::string, std::string>>;

namespace {

// The tests describe a user profile as registry text, load it with ResetHost and then construct a
// PartCatalog, which finds its file through that registry. PipeCatalog fixes the units and the
// domain, so that cases differ only in registry, files and part type; passing nullopt drops the
// part type as a filter. The registry has to be in place before the catalog is built. Results are
// read as the chosen path and as lists of ids, descriptions and shapes that belong together by
// index.
PartCatalog PipeCatalog(std::optional<std::u16string> partType = u"Pipe") {
    return PartCatalog(u"mm", u"Pipe_Domain", std::move(partType));
}

}  // namespace

TEST(PartCatalogLookup, CandidatesAreTriedInOrderUntilOneMatches) {
    const std::string chosen = CatalogFile("pipe_domain.xml");
    struct Case {
        const char* desc;
        Values values;
        std::string path;  // empty: nothing matched
    };
    // A file is passed over if its domain, units or root element differ, and letter case counts:
    // MM is not mm and PXML is not pXML. Files that cannot be used do not end the search. The
    // words "Pipes Catalog" must stand in the value's data, in that letter case; having them in
    // the value's name does not help.
    const Case cases[] = {
        {"first file of another domain",
         {{"A", CatalogFile("structure_domain.xml")}, {"B", chosen}},
         chosen},
        {"first file of other units (MM)",
         {{"A", CatalogFile("units_upper.xml")}, {"B", chosen}},
         chosen},
        {"root element PXML", {{"A", CatalogFile("root_upper.xml")}, {"B", chosen}}, chosen},
        {"unreadable, empty, binary and cut-off files",
         {{"A", CatalogFile("missing.xml")},
          {"B", CatalogFile("empty.xml")},
          {"C", CatalogFile("binary.xml")},
          {"D", CatalogFile("no_domain.xml")},
          {"E", chosen}},
         chosen},
        {"later candidates are not examined",
         {{"A", chosen}, {"B", CatalogFile("collect_pipes.xml")}},
         chosen},
        {"value name holds the words, data does not",
         {{"Pipes Catalog", PartsData() + "/other/pipe_domain.xml"}},
         ""},
        {"words in another letter case",
         {{"A", PartsData() + "/other/pipes catalog/pipe_domain.xml"}},
         ""},
        {"no file matches", {{"A", CatalogFile("structure_domain.xml")}}, ""},
        {"no values", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // Each case gets a registry of its own, so values of an earlier case cannot serve as
        // candidates.
        testhost::ResetHost(testhost::ProfileRegistry(c.values));
        PartCatalog catalog = PipeCatalog();
        EXPECT_EQ(catalog.CatalogPath(), standin::FromUtf8(c.path));
        // The chosen file holds the single part Pipe-Domain. If a later candidate such as
        // collect_pipes.xml were read as well, its parts would show up here.
        EXPECT_EQ(catalog.PartIds(), c.path.empty() ? Strings{} : Strings{u"Pipe-Domain"});
    }
}

TEST(PartCatalogLookup, ProfileThatCannotBeReadEndsWithAnEmptyCatalog) {
    // The default value of this key names the current profile, and the catalog values lie under
    // that profile's Preferences key.
    const std::string root = "HKEY_CURRENT_USER\\" + testhost::kProductKey + "\\Profiles";
    // This is the tail of a key line: the caller writes the opening bracket and the profile's name
    // before it. It holds a usable catalog, so a case that uses it fails only because the profile
    // is not reached.
    const std::string preferences =
        "\\Preferences\\RuvoUiNetwork130]\n\"A\"=\"" + CatalogFile("pipe_domain.xml") + "\"\n\n";
    struct Case {
        const char* desc;
        std::string registry;
    };
    // The chain breaks one step later each time: no key at all, a default value that is not text,
    // a named profile without preferences of its own, and preferences without values.
    const Case cases[] = {
        {"no profiles key", ""},
        {"profile default value is a number",
         "[" + root + "]\n@=dword:00000001\n\n[" + root + "\\Test" + preferences},
        {"preferences of another profile",
         "[" + root + "]\n@=\"Test\"\n\n[" + root + "\\Other" + preferences},
        {"empty preferences key",
         "[" + root + "]\n@=\"Test\"\n\n[" + root + "\\Test\\Preferences\\RuvoUiNetwork130]\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        testhost::ResetHost(c.registry);
        PartCatalog catalog = PipeCatalog();
        EXPECT_TRUE(catalog.CatalogPath().empty());
        EXPECT_TRUE(catalog.PartIds().empty());
    }
}

TEST(PartCatalogCollect, AcceptedPartsInDocumentOrder) {
    testhost::ResetHost(testhost::ProfileRegistry({{"A", CatalogFile("collect_pipes.xml")}}));
    PartCatalog catalog = PipeCatalog();
    // Dup is expected twice, since parts with the same id are both kept, and their descriptions
    // First and Second keep document order.
    EXPECT_EQ(catalog.PartIds(), (Strings{u"Root-Circ", u"Ch-Rect", u"Deep-Circ", u"Last-Matches",
                                          u"Dup", u"Dup", u"After-Chapter"}));
    EXPECT_EQ(catalog.PartDescriptions(),
              (Strings{u"Circular at the root", u"", u"Deep", u"", u"First", u"Second", u"Last"}));
    // A missing description or shape is held as an empty string, so the lists stay in step: index
    // 3, Last-Matches, has neither, and index 6 is After-Chapter in all three.
    EXPECT_EQ(catalog.PartShapes(), (Strings{u"SweptShape_Circular", u"SweptShape_Rectangular",
                                             u"SweptShape_Circular", u"", u"SweptShape_Circular",
                                             u"SweptShape_Circular", u"SweptShape_Rectangular"}));
}

TEST(PartCatalogCollect, WithoutPartTypeEveryPartWithAnIdIsCollected) {
    testhost::ResetHost(testhost::ProfileRegistry({{"A", CatalogFile("collect_pipes.xml")}}));
    PartCatalog catalog = PipeCatalog(std::nullopt);
    // Four parts join the seven of the previous test: No-Extrinsics, Wrong-Type, Type-Lower-Case
    // and Last-Untyped. They take their places in document order and are not added at the end.
    EXPECT_EQ(catalog.PartIds(), (Strings{u"Root-Circ", u"Ch-Rect", u"Deep-Circ", u"No-Extrinsics",
                                          u"Wrong-Type", u"Type-Lower-Case", u"Last-Untyped",
                                          u"Last-Matches", u"Dup", u"Dup", u"After-Chapter"}));
    EXPECT_EQ(catalog.PartShapes().size(), catalog.PartIds().size());
    EXPECT_EQ(catalog.PartDescriptions().size(), catalog.PartIds().size());
    // Index 3 is No-Extrinsics, which has no shape but still takes up an entry.
    EXPECT_EQ(catalog.PartShapes()[3], u"");
}

TEST(PartCatalogCollect, DeeplyNestedChaptersAreWalked) {
    // The directory name must contain "Pipes Catalog", or the lookup would ignore the file. The
    // process id keeps test runs at the same time apart.
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                      ("Pipes Catalog deep " + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "deep.xml";
    {
        // The stream lives in this block so that the file is flushed and closed before the catalog
        // reads it.
        std::ofstream out(file);
        // This header is what the lookup checks: root pXML, units mm and the domain Pipe_Domain.
        // Without it the file would not be chosen and the walk would not be tested.
        out << "<pXML><DefaultLinearUnits>mm</DefaultLinearUnits><Extrinsics><Extrinsic>"
               "<RuvoCIRules><DomainHierarchy><Domain><DomainEnum>Pipe_Domain</DomainEnum>"
               "</Domain></DomainHierarchy></RuvoCIRules></Extrinsic></Extrinsics>";
        // At this depth, code that calls itself once per chapter would need thousands of nested
        // calls, for reading as well as for walking.
        const int depth = 9000;
        for (int i = 0; i < depth; ++i) out << "<Chapter>";
        out << "<Part id=\"Deepest\"><Extrinsics><Extrinsic><RuvoPartSearchAttribList "
               "part_type=\"Pipe\" part_shape=\"SweptShape_Circular\"/></Extrinsic></Extrinsics>"
               "</Part>";
        for (int i = 0; i < depth; ++i) out << "</Chapter>";
        out << "</pXML>";
    }
    testhost::ResetHost(testhost::ProfileRegistry({{"A", file.string()}}));
    PartCatalog catalog = PipeCatalog();
    EXPECT_EQ(catalog.PartIds(), (Strings{u"Deepest"}));
    std::filesystem::remove_all(dir);
}

TEST(PartCatalogLookup, FileIsReadInTextMode) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                      ("Pipes Catalog text " + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "crlf.xml";
    {
        // CR LF line ends, and a description broken over two lines.
        std::ofstream out(file, std::ios::binary);
        // The stream is binary, so these line ends reach the file as CR LF on every platform.
        out << "<pXML>\r\n<DefaultLinearUnits>mm</DefaultLinearUnits>\r\n<Extrinsics><Extrinsic>"
               "<RuvoCIRules><DomainHierarchy><Domain><DomainEnum>Pipe_Domain</DomainEnum>"
               "</Domain></DomainHierarchy></RuvoCIRules></Extrinsic></Extrinsics>\r\n"
               "<Part id=\"Two-Lines\"><Desc>first\r\nsecond</Desc><Extrinsics><Extrinsic>"
               "<RuvoPartSearchAttribList part_type=\"Pipe\" part_shape=\"SweptShape_Circular\"/>"
               "</Extrinsic></Extrinsics></Part>\r\n";
        // A line far longer than one piece of the reader.
        out << "<Part id=\"Long\"><Desc>" << std::string(5000, 'x')
            << "</Desc><Extrinsics><Extrinsic><RuvoPartSearchAttribList part_type=\"Pipe\"/>"
               "</Extrinsic></Extrinsics></Part></pXML>\r\n";
    }
    testhost::ResetHost(testhost::ProfileRegistry({{"A", file.string()}}));
    PartCatalog catalog = PipeCatalog();
    EXPECT_EQ(catalog.PartIds(), (Strings{u"Two-Lines", u"Long"}));
    // The CR LF inside the description arrives as a single line feed, and the 5000 characters come
    // back whole, with nothing lost or added where the reader's pieces meet.
    EXPECT_EQ(catalog.PartDescriptions(), (Strings{u"first\nsecond", std::u16string(5000, u'x')}));
    std::filesystem::remove_all(dir);
}
