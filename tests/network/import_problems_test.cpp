// What the overview tells before an import about what it cannot do: a
// catalog that was not found with the values and files tried, items that a
// parts list has no size for, and structure levels the chosen size cannot
// take; after every other line, which stays as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "network/import_problems.h"
#include "network/network_importer.h"
#include "tests/network/import_host.h"
#include "tests/network/plan_run.h"

namespace {

using namespace importtest;
using Lines = std::vector<std::u16string>;
using Findings = std::vector<Finding>;
using K = FindingKind;

// Paths are put together here as UTF-8, while findings hold UTF-16 text.
std::u16string Wide(const std::string& text) { return standin::FromUtf8(text); }

// The test registry with its text changed: every from replaced by to.
void LoadChangedRegistry(const std::string& from, const std::string& to) {
    // A from that does not occur loads the registry unchanged, so it has to match the text written
    // by Registry() exactly. It must not be empty, since an empty text is found at every position
    // and the loop would not end.
    std::string text = Registry();
    // The search goes on behind the inserted text, so a replacement that itself contains from is
    // not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    // SetUp has already loaded the plain registry; without clearing it, values that the change
    // takes out could still be found.
    standin::ClearRegistry();
    std::string error;
    ASSERT_TRUE(standin::LoadRegistryText(text, "test registry", &error)) << error;
}

// The tests build small models with AddStructure and AddPipe and pass them to Problems, or take
// the findings from a whole plan. "Standard" is in the drawing from the start, and tests that need
// depth limits add "Deep" beside it.
class ImportProblemsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }
    void TearDown() override { standin::ClearFaults(); }

    // A second parts list whose manholes take depths of 1.6 to 1.9 m only;
    // it has circular pipes but no culverts and no box chambers.
    static void AddDeepPartsList() {
        // "Standard" gives its sizes no depth limits, so every depth finding in these tests comes
        // from this list.
        sc::PartsList* list = Doc().addPartsList(u"Deep");
        sc::PartFamily* pipes =
            list->addFamily(u"Concrete Pipe", sc::PartDomain::Pipe, sc::kShapeCircularPipe);
        pipes->addSize(u"Pipe 300", {{sc::kFieldPipeInnerDiameter, 300.0}});
        sc::PartFamily* manholes = list->addFamily(u"Round Manhole", sc::PartDomain::Structure,
                                                   sc::kShapeCylinderStructure);
        // The limits are set in millimetres, whereas the findings give depths in metres: 1600 here
        // is reported as 1.6.
        for (double d : {1200.0, 1500.0})
            manholes->addSize(u"Manhole " + Wide(std::to_string(int(d))),
                              {{sc::kFieldStructureInnerDiameter, d},
                               {sc::kFieldMinDepth, 1600.0},
                               {sc::kFieldMaxDepth, 1900.0}});
    }

    // Stores a copy of s and returns the stored structure, so that pipes can be joined to it.
    static QlStruct* AddStructure(ExchangeModel& model, const QlStruct& s) {
        return model.structs.Add(std::make_unique<QlStruct>(s));
    }
    // The height matters for a rectangular pipe, as in 1200 x 600, and is 0 for circular ones.
    // Either end may be null, which makes a pipe that the import skips. The inverts are left at
    // their defaults.
    static void AddPipe(ExchangeModel& model, const std::u16string& name, int shapeCode,
                        double diameter, double height, QlStruct* up, QlStruct* down) {
        auto p = std::make_unique<QlPipe>();
        p->name = name;
        p->shapeCode = shapeCode;
        p->diameter = diameter;
        p->height = height;
        p->usStruct = up;
        p->dsStruct = down;
        model.pipes.Add(std::move(p));
    }

    // Uses the catalogs that the importer holds, so the registry must be in its final state before
    // the importer is made.
    static Findings Problems(NetworkImporter& importer, const ExchangeModel& model) {
        return FindImportProblems(importer.session, importer.pipeCatalog, importer.structCatalog,
                                  model.pipes, model.structs);
    }
};

// The findings come with pipes first and then structures, each in file order. A problem with a
// parts list names that list, while one that lies in the item itself, such as P3's shape or D's
// levels, is told once however many lists there are.
TEST_F(ImportProblemsTest, EachItemIsCheckedAgainstEveryPartsListOfTheDrawing) {
    AddDeepPartsList();
    NetworkImporter importer;
    ExchangeModel model;
    QlStruct* a = AddStructure(model, {u"A", 1200, 0, 0, 0, 10, 8.3});   // 1.7 m: fits both
    // Deep has no 1000 mm manhole, so the next larger one, 1200, is chosen; its least depth of 1.6
    // m is more than 10 - 8.5 = 1.5 m.
    QlStruct* b = AddStructure(model, {u"B", 1000, 0, 10, 0, 10, 8.5});  // 1.5 m
    // 10 - 7.5 = 2.5 m is more than the 1.9 m that Deep's 1500 allows.
    QlStruct* c = AddStructure(model, {u"C", 1500, 0, 20, 0, 10, 7.5});  // 2.5 m
    AddStructure(model, {u"D", 1200, 0, 30, 0, 10, 10.5});               // invert above cover
    // The second dimension makes it a box. "Standard" has a 1500 x 1500 chamber, so only Deep is
    // reported.
    AddStructure(model, {u"E", 1500, 1500, 40, 0, 10, 8.3});             // a box
    // In floating point 10 - 8.4 comes out slightly below 1.6, so a strict comparison would call F
    // too shallow. It must not appear among the findings.
    AddStructure(model, {u"F", 1200, 0, 50, 0, 10, 8.4});                // 1.6 m within rounding
    AddPipe(model, u"P1", 0, 300, 0, a, b);
    // "Standard" has this culvert and Deep has no rectangular pipes, so again only Deep is named.
    AddPipe(model, u"P2", 10, 1200, 600, b, c);    // a culvert
    AddPipe(model, u"P3", 5, 300, 0, a, c);        // no section
    AddPipe(model, u"P4", 0, 300, 0, a, nullptr);  // skipped by the import

    // clang-format off
    const Findings expected = {
        {K::PipeNoSizeInList, u"P2", {u"Deep"}},
        {K::PipeNoSection, u"P3", {5.0}},
        {K::StructureTooShallow, u"B", {u"Deep", u"1200", 1.6, 1.5}},
        {K::StructureTooDeep, u"C", {u"Deep", u"1500", 1.9, 2.5}},
        {K::StructureInvertAboveCover, u"D", {10.5, 10.0}},
        {K::StructureNoSizeInList, u"E", {u"Deep"}},
    };
    // clang-format on
    const Findings found = Problems(importer, model);
    // A fatal check, because the loop below indexes both lists together.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].kind, expected[i].kind);
        EXPECT_EQ(found[i].item, expected[i].item);
        ASSERT_EQ(found[i].values.size(), expected[i].values.size());
        for (std::size_t v = 0; v < expected[i].values.size(); ++v) {
            // Depths and limits are calculated, so two numbers are compared with a small tolerance
            // and text exactly. If only one side is a number, the exact comparison fails as it
            // should.
            const double* number = std::get_if<double>(&expected[i].values[v]);
            const double* actual = std::get_if<double>(&found[i].values[v]);
            if (number && actual) EXPECT_NEAR(*actual, *number, 1e-9);
            else EXPECT_EQ(found[i].values[v], expected[i].values[v]);
        }
    }
}

// Fixes the order in which each kind expects its values. StructureTooShallow takes the parts list,
// the size, the least depth and the depth found; levels and depths are written with three
// decimals, so 1.5 becomes 1.500.
TEST_F(ImportProblemsTest, EveryFindingKindFillsItsCatalogText) {
    // clang-format off
    const struct {
        // For a missing catalog the item is the name of the domain and not of a pipe or structure.
        Finding finding;
        const char16_t* line;
    } cases[] = {
        {{K::PipeCatalogMissing, u"Pipe_Domain", {u"mm", u"tried"}},
         u"no pipe catalog Pipe_Domain mm: tried"},
        {{K::StructureCatalogMissing, u"Structure_Domain", {u"mm", u"tried"}},
         u"no structure catalog Structure_Domain mm: tried"},
        {{K::PipeNoSizeInList, u"P", {u"Deep"}}, u"pipe P: no size in Deep"},
        {{K::PipeNoSection, u"P", {5.0}}, u"pipe P: shape 5"},
        {{K::StructureNoSizeInList, u"S", {u"Deep"}}, u"structure S: no size in Deep"},
        {{K::StructureTooShallow, u"S", {u"Deep", u"1200", 1.6, 1.5}},
         u"structure S: Deep size 1200 least 1.600, depth 1.500"},
        {{K::StructureTooDeep, u"S", {u"Deep", u"1500", 1.9, 2.5}},
         u"structure S: Deep size 1500 greatest 1.900, depth 2.500"},
        {{K::StructureInvertAboveCover, u"S", {10.5, 10.0}},
         u"structure S: invert 10.500 above cover 10.000"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(FindingText(c.finding), c.line) << static_cast<int>(c.finding.kind);
}

TEST_F(ImportProblemsTest, CatalogNotFoundIsReportedOnceWithTheValuesAndFilesTried) {
    const std::string dir = DataDir() + "/Pipes Catalog/";
    const std::string parts = std::string(HALVORN_TEST_DATA) + "/parts/Pipes Catalog/";
    // Has to agree with the key in Registry(), because the findings quote this path, without the
    // name of the root key.
    const std::string key = "Software\\Corvanta\\Telvane\\R23.0\\TELV-4001:409\\Profiles";
    const std::string preferences = key + "\\Test\\Preferences\\RuvoUiNetwork130";
    // The whole registry line, so that a case can put three values in its place. Their names A, B
    // and C show that files are tried whatever the value is called, which is also why the
    // structure file turns up in the search for pipes.
    const std::string pipeLine = "\"PipeCatalog\"=\"" + dir + "pipes.xml\"";
    struct Case {
        const char* desc;
        // Replacing "Pipes Catalog/" changes the paths of both values. They stay in the registry,
        // but neither counts as naming a catalog file any more.
        std::string from, to;  // the change to the test registry
        Findings expected;
    };
    // clang-format off
    const Case cases[] = {
        {"the pipe file is missing", "pipes.xml", "pipez.xml",
         {{K::PipeCatalogMissing,
           u"Pipe_Domain",
           {u"mm", Wide("PipeCatalog=" + dir + "pipez.xml unreadable; StructureCatalog=" + dir +
                        "structures.xml not of Pipe_Domain")}}}},
        {"other units, not a catalog, not XML", pipeLine,
         "\"A\"=\"" + parts + "units_upper.xml\"\n\"B\"=\"" + parts + "root_upper.xml\"\n\"C\"=\"" +
             parts + "binary.xml\"",
         {{K::PipeCatalogMissing,
           u"Pipe_Domain",
           {u"mm", Wide("A=" + parts + "units_upper.xml not in mm; B=" + parts +
                        "root_upper.xml not a catalog; C=" + parts +
                        "binary.xml not a catalog; StructureCatalog=" + dir +
                        "structures.xml not of Pipe_Domain")}}}},
        {"no profile", "@=\"Test\"", "\"Other\"=\"Test\"",
         {{K::PipeCatalogMissing, u"Pipe_Domain", {u"mm", Wide("no profile under " + key)}},
          {K::StructureCatalogMissing,
           u"Structure_Domain",
           {u"mm", Wide("no profile under " + key)}}}},
        {"no value names a catalog file", "Pipes Catalog/", "Catalogs/",
         {{K::PipeCatalogMissing, u"Pipe_Domain", {u"mm", Wide("no value under " + preferences)}},
          {K::StructureCatalogMissing,
           u"Structure_Domain",
           {u"mm", Wide("no value under " + preferences)}}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        LoadChangedRegistry(c.from, c.to);
        NetworkImporter importer;
        ExchangeModel model;
        // Items that would have problems of their own are not listed one by
        // one when their catalog is missing.
        QlStruct* a = AddStructure(model, {u"A", 1200, 0, 0, 0, 10, 10.5});
        QlStruct* b = AddStructure(model, {u"B", 1200, 0, 10, 0, 10, 9});
        // Shape code 5 would give a PipeNoSection finding if the pipe catalog had been found.
        AddPipe(model, u"P1", 5, 300, 0, a, b);
        AddPipe(model, u"P2", 0, 300, 0, a, b);

        const Findings found = Problems(importer, model);
        // One expected finding means that only the pipe catalog is missing; two mean that both
        // are.
        if (c.expected.size() == 1) {
            // The structure catalog was found: the structure is still checked.
            ASSERT_EQ(found.size(), 2u);
            EXPECT_EQ(found[0], c.expected[0]);
            EXPECT_EQ(found[1], (Finding{K::StructureInvertAboveCover, u"A", {10.5, 10.0}}));
        } else {
            // With the structure catalog missing as well, even A's invert above its cover is left
            // out.
            EXPECT_EQ(found, c.expected);
        }
    }
}

TEST_F(ImportProblemsTest, MissingCatalogOfADomainWithoutItemsIsNotReported) {
    LoadChangedRegistry("pipes.xml", "pipez.xml");
    NetworkImporter importer;
    ExchangeModel model;
    // A is 1 m deep, which "Standard" accepts, so the structure brings no finding of its own.
    QlStruct* a = AddStructure(model, {u"A", 1200, 0, 0, 0, 10, 9});
    AddPipe(model, u"P1", 0, 300, 0, a, nullptr);  // the import skips it

    EXPECT_TRUE(Problems(importer, model).empty());
}

// Goes through the whole plan instead of calling the check directly, to see where the problems
// stand among the other lines.
TEST_F(ImportProblemsTest, ProblemsFollowEveryOtherOverviewLineWhichStaysAsItWas) {
    AddDeepPartsList();
    NetworkImporter importer;
    const ExchangeModel model = importtest::ReadModel("harbour.qlx");

    // The limits reported are those of Deep although the network is made with "Standard", because
    // the check covers the drawing's other lists too.
    const ImportPlan plan =
        importtest::PlanFor(importer, model, importtest::NewNetwork(u"Harbour"));
    const Lines lines = OverviewLines(plan);

    // MH2 lies 1.5 m deep, MH3 1.7 m, MH1 2.0 m; the size chosen for MH1's
    // 1000 mm in Deep is the 1200.
    const Lines expected = {u"new pipe 1.000",
                            u"new pipe 1.100",
                            u"new pipe 2.000",
                            u"new structure MH2",
                            u"new structure MH3",
                            u"new structure MH1",
                            u"structure MH2: Deep size 1200 least 1.600, depth 1.500",
                            u"structure MH1: Deep size 1200 greatest 1.900, depth 2.000"};
    // MH3's 1.7 m lies between 1.6 and 1.9, so it has no problem line. Comparing the complete list
    // also shows that the six lines for new items are unchanged.
    EXPECT_EQ(lines, expected);

    const Findings& findings = plan.overview;
    // Makes the two indexes below valid: findings 0 to 5 are the new items, 6 and 7 the problems.
    ASSERT_EQ(findings.size(), 8u);
    EXPECT_EQ(findings[6].kind, K::StructureTooShallow);
    EXPECT_EQ(findings[7].kind, K::StructureTooDeep);
}

TEST_F(ImportProblemsTest, WithoutTheHostNoPartsListIsCheckedButTheCatalogsAre) {
    LoadChangedRegistry("pipes.xml", "pipez.xml");
    sc::HostSettings settings;
    // Set before the importer is made, so that it meets a host without its application object. The
    // next test's ResetHost restores the settings; TearDown clears only the faults.
    settings.hostApplication = sc::HostObjectState::Missing;
    sc::SetHostSettings(settings);
    NetworkImporter importer;
    ExchangeModel model;
    QlStruct* a = AddStructure(model, {u"A", 1200, 0, 0, 0, 10, 9});
    QlStruct* b = AddStructure(model, {u"B", 1500, 1500, 10, 0, 10, 9});
    AddPipe(model, u"P1", 0, 300, 0, a, b);

    const Findings found = Problems(importer, model);
    // Parts lists that cannot be read must not make A and B look as if no size fitted them, so the
    // missing pipe catalog is the only finding.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, K::PipeCatalogMissing);
}

TEST_F(ImportProblemsTest, TriedFilesAreJoinedInTheOrderTheyWereTried) {
    const std::string dir = DataDir() + "/Pipes Catalog/";
    // Puts two values that name absent files in the place of one, ahead of StructureCatalog in the
    // registry text.
    LoadChangedRegistry("\"PipeCatalog\"=\"" + dir + "pipes.xml\"",
                        "\"X\"=\"" + dir + "x.xml\"\n\"Y\"=\"" + dir + "y.xml\"");
    // The catalog is made directly, without an importer or a model, after the registry has been
    // changed.
    const PartCatalog catalog(u"mm", u"Pipe_Domain", u"Pipe");

    // Each entry gives the value's name, its file and the reason it was turned down.
    // StructureCatalog comes after X and Y, so the order follows the registry text and not the
    // alphabet.
    EXPECT_EQ(CatalogTriedText(catalog),
              Wide("X=" + dir + "x.xml unreadable; Y=" + dir + "y.xml unreadable; " +
                   "StructureCatalog=" + dir + "structures.xml not of Pipe_Domain"));
}

}  // namespace
