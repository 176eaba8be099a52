// Choosing the best-fitting size of a parts list: the scoring rule, the
// order that decides ties, the catalog's shapes as a filter, unreadable
// sizes and the early stop at an exact fit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "parts/part_catalog.h"
#include "parts/size_selection.h"
#include "tests/session/host_setup.h"

namespace sc = standin::civil;

namespace {

struct Family {
    std::u16string partId;
    sc::PartDomain domain;
    const char16_t* shape;
    std::vector<std::vector<double>> sizes;  // dimensions in the order of the shape's fields
};

// The part-data fields of a host shape.
std::vector<std::u16string> FieldsOf(const std::u16string& shape) {
    if (shape == sc::kShapeCircularPipe) return {u"PID"};
    if (shape == sc::kShapeRectangularPipe) return {u"PIW", u"PIH"};
    if (shape == sc::kShapeCylinderStructure) return {u"SID"};
    return {u"SIW", u"SIL"};
}

sc::PartsList* BuildPartsList(const std::vector<Family>& families) {
    sc::PartsList* list = sc::ActiveDocument().addPartsList(u"Test");
    for (const Family& f : families) {
        sc::PartFamily* family = list->addFamily(f.partId, f.domain, f.shape);
        EXPECT_NE(family, nullptr);
        if (!family) continue;
        const std::vector<std::u16string> fields = FieldsOf(f.shape);
        int n = 0;
        for (const auto& dims : f.sizes) {
            sc::PartData data;
            for (std::size_t i = 0; i < fields.size(); ++i) data[fields[i]] = dims[i];
            std::string name = "S" + std::to_string(n++);
            EXPECT_NE(family->addSize(std::u16string(name.begin(), name.end()), data), nullptr);
        }
    }
    return list;
}

class SizeSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        testhost::ResetHost(testhost::ProfileRegistry(
            {{"Pipes", testhost::CatalogFile("sized_pipes.xml")},
             {"Structures", testhost::CatalogFile("sized_structures.xml")}}));
        pipeCatalog.emplace(u"mm", u"Pipe_Domain", u"Pipe");
        structCatalog.emplace(u"mm", u"Structure_Domain", u"Struct_Junction");
        // Catalog order: Circ-A, Circ-B, Rect-A, Listed-Rect; Cyl-A, Box-A.
        ASSERT_EQ(pipeCatalog->PartIds().size(), 4u);
        ASSERT_EQ(structCatalog->PartIds().size(), 2u);
    }
    void TearDown() override { standin::ClearFaults(); }

    // Built once the registry names the catalog files.
    std::optional<PartCatalog> pipeCatalog;
    std::optional<PartCatalog> structCatalog;
};

constexpr auto kPipe = sc::PartDomain::Pipe;
constexpr auto kStruct = sc::PartDomain::Structure;

}  // namespace

TEST_F(SizeSelectionTest, ScoringRuleChoosesTheBestSize) {
    struct Case {
        const char* desc;
        std::vector<Family> families;
        SizeKind kind;
        std::vector<double> wanted;
        std::u16string partId;  // empty: nothing chosen
        std::vector<double> chosen;
        double score;
    };
    const auto circ = sc::kShapeCircularPipe;
    const auto rect = sc::kShapeRectangularPipe;
    const auto cylinder = sc::kShapeCylinderStructure;
    const auto boxShape = sc::kShapeBoxStructure;
    // clang-format off
    const std::vector<Case> cases = {
        {"exact fit in the first family",
         {{u"Circ-A", kPipe, circ, {{300}}}, {u"Circ-B", kPipe, circ, {{300}}}},
         SizeKind::CircularPipe, {300}, u"Circ-A", {300}, 0},
        {"short by at most 0.000001 is exact", {{u"Circ-A", kPipe, circ, {{299.9999995}, {300}}}},
         SizeKind::CircularPipe, {300}, u"Circ-A", {299.9999995}, 0},
        {"short by more scores the difference", {{u"Circ-A", kPipe, circ, {{299.99}}}},
         SizeKind::CircularPipe, {300}, u"Circ-A", {299.99}, -0.01},
        {"large enough beats too small", {{u"Circ-A", kPipe, circ, {{250}, {375}}}},
         SizeKind::CircularPipe, {300}, u"Circ-A", {375}, 75},
        {"only too small: the nearest", {{u"Circ-A", kPipe, circ, {{225}, {250}}}},
         SizeKind::CircularPipe, {300}, u"Circ-A", {250}, -50},
        {"smallest excess wins", {{u"Circ-A", kPipe, circ, {{450}, {375}, {400}}}},
         SizeKind::CircularPipe, {300}, u"Circ-A", {375}, 75},
        {"equal scores: the size met first", {{u"Rect-A", kPipe, rect, {{600, 1000}, {700, 900}}}},
         SizeKind::RectangularPipe, {600, 900}, u"Rect-A", {600, 1000}, 100},
        {"equal shortfall: the catalog entry met first",
         {{u"Circ-B", kPipe, circ, {{250}}}, {u"Circ-A", kPipe, circ, {{250}}}},
         SizeKind::CircularPipe, {300}, u"Circ-A", {250}, -50},
        {"short in one field, long in the other", {{u"Rect-A", kPipe, rect, {{550, 1000}}}},
         SizeKind::RectangularPipe, {600, 900}, u"Rect-A", {550, 1000}, -150},
        {"catalog order before parts-list order",
         {{u"Circ-B", kPipe, circ, {{375}}}, {u"Circ-A", kPipe, circ, {{375}}}},
         SizeKind::CircularPipe, {300}, u"Circ-A", {375}, 75},
        {"catalog lists the family with another shape", {{u"Listed-Rect", kPipe, circ, {{300}}}},
         SizeKind::CircularPipe, {300}, u"", {0}, kNoSizeScore},
        {"family not in the catalog", {{u"Unlisted", kPipe, circ, {{300}}}},
         SizeKind::CircularPipe, {300}, u"", {0}, kNoSizeScore},
        {"cylindrical structure", {{u"Cyl-A", kStruct, cylinder, {{1500}, {1200}}}},
         SizeKind::CylindricalStructure, {1200}, u"Cyl-A", {1200}, 0},
        {"box structure fields in order", {{u"Box-A", kStruct, boxShape, {{1200, 1800}}}},
         SizeKind::BoxStructure, {1200, 1500}, u"Box-A", {1200, 1800}, 300},
        {"no families", {}, SizeKind::CircularPipe, {300}, u"", {0}, kNoSizeScore},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        sc::ResetActiveDocument();
        sc::PartsList* list = BuildPartsList(c.families);
        const bool structure =
            c.kind == SizeKind::CylindricalStructure || c.kind == SizeKind::BoxStructure;
        const std::u16string shape =
            c.kind == SizeKind::CircularPipe      ? sc::kShapeCircularPipe
            : c.kind == SizeKind::RectangularPipe ? sc::kShapeRectangularPipe
            : c.kind == SizeKind::BoxStructure    ? sc::kShapeBoxStructure
                                                  : sc::kShapeCylinderStructure;
        std::vector<double> values = c.wanted;
        std::u16string partId = u"untouched";
        AutoRef<IPartSize> size;
        const double score = FindNearestSize(structure ? *structCatalog : *pipeCatalog, shape,
                                             c.kind, values, list, partId, size);
        if (c.score == kNoSizeScore)
            EXPECT_EQ(score, kNoSizeScore);
        else
            EXPECT_NEAR(score, c.score, 1e-9);
        EXPECT_EQ(static_cast<bool>(size), !c.partId.empty());
        EXPECT_EQ(partId, c.partId.empty() ? u"untouched" : c.partId);
        ASSERT_EQ(values.size(), c.chosen.size());
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_DOUBLE_EQ(values[i], c.chosen[i]);
        if (size) {
            auto* chosen = static_cast<sc::PartSize*>(size.get());
            EXPECT_EQ(chosen->partId(), c.partId);
        }
    }
}

TEST_F(SizeSelectionTest, ExactFitStopsTheSearch) {
    sc::PartsList* list =
        BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{300}, {375}}},
                        {u"Circ-B", kPipe, sc::kShapeCircularPipe, {{300}}}});
    standin::ClearFaults();  // resets the call counts
    double values[1] = {300};
    std::u16string partId;
    AutoRef<IPartSize> size;
    EXPECT_EQ(FindNearestSize(*pipeCatalog, sc::kShapeCircularPipe, SizeKind::CircularPipe, values,
                              list, partId, size),
              0);
    // One size read while searching, one to hand it over.
    EXPECT_EQ(standin::FaultCallCount("SizeAt"), 2);
    EXPECT_EQ(partId, u"Circ-A");
}

TEST_F(SizeSelectionTest, UnreadableSizeIsChosenOnlyWithoutAReadableOne) {
    sc::PartsList* list =
        BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{250}, {375}}}});
    struct Case {
        const char* desc;
        int failures;  // FieldValue calls that fail, from the first (0: every call)
        double score;
        double chosen;
        const char16_t* sizeName;
    };
    const Case cases[] = {
        {"first unreadable, second readable", 1, 75, 375, u"S1"},
        {"none readable", 0, -kNoSizeScore, 0, u"S0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        standin::SetFault("FieldValue", nullptr, 1, c.failures);
        double values[1] = {300};
        std::u16string partId;
        AutoRef<IPartSize> size;
        EXPECT_EQ(FindNearestSize(*pipeCatalog, sc::kShapeCircularPipe, SizeKind::CircularPipe,
                                  values, list, partId, size),
                  c.score);
        EXPECT_EQ(values[0], c.chosen);
        ASSERT_TRUE(size);
        EXPECT_EQ(static_cast<sc::PartSize*>(size.get())->name(), c.sizeName);
    }
}

TEST_F(SizeSelectionTest, KindOutsideTheTableTouchesNothing) {
    sc::PartsList* list = BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{300}}}});
    AutoRef<IPartSize> held = AutoRef<IPartSize>::Share(list->families()[0]->sizes()[0]);
    for (int kind : {0, 5, -1}) {
        SCOPED_TRACE(kind);
        double values[2] = {300, 7};
        std::u16string partId = u"untouched";
        AutoRef<IPartSize> size = held;
        EXPECT_EQ(FindNearestSize(*pipeCatalog, sc::kShapeCircularPipe, static_cast<SizeKind>(kind),
                                  values, list, partId, size),
                  kNoSizeScore);
        EXPECT_EQ(values[0], 300);
        EXPECT_EQ(values[1], 7);
        EXPECT_EQ(partId, u"untouched");
        EXPECT_EQ(size.get(), held.get());
    }
}

TEST_F(SizeSelectionTest, PreviousSizeIsReleasedWhenNothingIsChosen) {
    sc::PartsList* list = BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{300}}}});
    sc::PartSize* existing = list->families()[0]->sizes()[0];
    const std::uint32_t references = existing->referenceCount();
    AutoRef<IPartSize> size = AutoRef<IPartSize>::Share(existing);
    double values[2] = {600, 900};
    std::u16string partId;
    EXPECT_EQ(FindNearestSize(*pipeCatalog, sc::kShapeRectangularPipe, SizeKind::RectangularPipe,
                              values, list, partId, size),
              kNoSizeScore);
    EXPECT_FALSE(size);
    EXPECT_EQ(existing->referenceCount(), references);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 0);
}

TEST_F(SizeSelectionTest, BestSizeThatCannotBeFetchedAgainKeepsItsScore) {
    // An exact fit ends the search after one call of each operation.
    sc::PartsList* list = BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{300}}}});
    struct Case {
        const char* operation;  // fails on its second call, when the best is fetched again
        const char16_t* partId;
        bool sized;
    };
    const Case cases[] = {
        {"FamilyAt", u"untouched", false},
        {"FamilySizes", u"Circ-A", false},
        {"SizeAt", u"Circ-A", false},
        {"SizeData", u"Circ-A", true},
        {"FieldValue", u"Circ-A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        standin::ClearFaults();
        standin::SetFault(c.operation, nullptr, 2, 1);
        double values[1] = {300};
        std::u16string partId = u"untouched";
        AutoRef<IPartSize> size;
        EXPECT_EQ(FindNearestSize(*pipeCatalog, sc::kShapeCircularPipe, SizeKind::CircularPipe,
                                  values, list, partId, size),
                  0);
        EXPECT_EQ(partId, c.partId);
        EXPECT_EQ(static_cast<bool>(size), c.sized);
        // The dimensions of a size that cannot be read again stay 0.
        EXPECT_EQ(values[0], 0);
    }
}
