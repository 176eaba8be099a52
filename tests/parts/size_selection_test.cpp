// Choosing the best-fitting size of a parts list: the scoring rule, the
// order that decides ties, the catalog's shapes as a filter, unreadable
// sizes and the early stop at an exact fit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "parts/part_catalog.h"
#include "parts/size_selection.h"
#include "tests/parts/sized_catalogs_fixture.h"
#include "tests/session/host_setup.h"

namespace sc = standin::civil;

namespace {

// One family as a test row describes it. The shape is set separately from partId, so a row can
// give a family a shape that differs from the one the catalog lists for that id, as the
// Listed-Rect case does.
struct Family {
    std::u16string partId;
    sc::PartDomain domain;
    const char16_t* shape;
    // Each inner vector is one size and needs at least as many values as FieldsOf returns for the
    // shape, because BuildPartsList indexes it without a check. A rectangular size of {600, 1000}
    // becomes PIW 600 and PIH 1000.
    std::vector<std::vector<double>> sizes;  // dimensions in the order of the shape's fields
};

// The part-data fields of a host shape.
std::vector<std::u16string> FieldsOf(const std::u16string& shape) {
    if (shape == sc::kShapeCircularPipe) return {u"PID"};
    if (shape == sc::kShapeRectangularPipe) return {u"PIW", u"PIH"};
    if (shape == sc::kShapeCylinderStructure) return {u"SID"};
    // Any shape not matched above gets the box fields. The order returned here fixes what each
    // position in a size means, so reordering the names would swap width and length in the test
    // rows.
    return {u"SIW", u"SIL"};
}

// Adds a fresh list to the active document and fills it in the order given. That order is
// deliberate input: some cases list Circ-B before Circ-A to show that the catalog's order decides
// instead. The caller gets a plain pointer to the list.
sc::PartsList* BuildPartsList(const std::vector<Family>& families) {
    sc::PartsList* list = sc::ActiveDocument().addPartsList(u"Test");
    for (const Family& f : families) {
        sc::PartFamily* family = list->addFamily(f.partId, f.domain, f.shape);
        EXPECT_NE(family, nullptr);
        // EXPECT_NE records a failure but carries on, and ASSERT_NE cannot be used in a function
        // that returns a value, so this check prevents a null dereference below.
        if (!family) continue;
        const std::vector<std::u16string> fields = FieldsOf(f.shape);
        int n = 0;
        for (const auto& dims : f.sizes) {
            sc::PartData data;
            for (std::size_t i = 0; i < fields.size(); ++i) data[fields[i]] = dims[i];
            // Numbering restarts for each family, so the first size is S0 and the second S1. The
            // unreadable-size test identifies the chosen size by these names.
            std::string name = "S" + std::to_string(n++);
            EXPECT_NE(family->addSize(std::u16string(name.begin(), name.end()), data), nullptr);
        }
    }
    return list;
}

class SizeSelectionTest : public SizedCatalogsTest {
protected:
    void SetUp() override {
        // The base class must run first because it fills the two optional catalogs, which are
        // dereferenced right after. A failed assertion in SetUp makes the framework skip the test
        // body, so no test runs against catalogs of the wrong length.
        SizedCatalogsTest::SetUp();
        // Catalog order: Circ-A, Circ-B, Rect-A, Listed-Rect; Cyl-A, Box-A.
        ASSERT_EQ(pipeCatalog->PartIds().size(), 4u);
        ASSERT_EQ(structCatalog->PartIds().size(), 2u);
    }

    // Built once the registry names the catalog files.
};

constexpr auto kPipe = sc::PartDomain::Pipe;
constexpr auto kStruct = sc::PartDomain::Structure;

// Requests that cannot be answered: nothing is chosen and no family is read.
void ExpectNoChoiceWithoutHostCalls(const PartCatalog& catalog, SizeKind kind,
                                    const std::vector<double>& wanted, sc::PartsList* list) {
    // Must come after the parts list is built and just before the search, so the zero counts below
    // describe this search alone.
    standin::ClearFaults();  // resets the call counts
    EXPECT_FALSE(FindNearestSize(catalog, kind, wanted, list));
    // Zero calls to both operations show that the request was turned down before the list was
    // looked at, not after a search that found nothing.
    EXPECT_EQ(standin::FaultCallCount("FamilyCount"), 0);
    EXPECT_EQ(standin::FaultCallCount("FamilyAt"), 0);
}

}  // namespace

// The expected score is the sum of the absolute differences, made negative as soon as one field is
// short. Wanting 600 x 900, a 600 x 1000 size scores 100, while 550 x 1000 scores -(50 + 100) =
// -150. A score of zero or more beats a negative one, so 375 (75) wins over 250 (-50) for a wanted
// 300 although 250 is nearer. Within either group the score closest to zero wins, and a tie keeps
// the candidate met first.
TEST_F(SizeSelectionTest, ScoringRuleChoosesTheBestSize) {
    struct Case {
        const char* desc;
        std::vector<Family> families;
        SizeKind kind;
        std::vector<double> wanted;
        std::u16string partId;  // empty: nothing chosen
        std::vector<double> chosen;
        // Left empty when no choice is expected. The loop decides from this field, not from
        // partId, whether a result should exist.
        std::optional<double> score;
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
         SizeKind::CircularPipe, {300}, u"", {}, std::nullopt},
        {"family not in the catalog", {{u"Unlisted", kPipe, circ, {{300}}}},
         SizeKind::CircularPipe, {300}, u"", {}, std::nullopt},
        {"cylindrical structure", {{u"Cyl-A", kStruct, cylinder, {{1500}, {1200}}}},
         SizeKind::CylindricalStructure, {1200}, u"Cyl-A", {1200}, 0},
        {"box structure fields in order", {{u"Box-A", kStruct, boxShape, {{1200, 1800}}}},
         SizeKind::BoxStructure, {1200, 1500}, u"Box-A", {1200, 1800}, 300},
        {"no families", {}, SizeKind::CircularPipe, {300}, u"", {}, std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // Each row starts from a new document, so families of earlier rows cannot take part in the
        // search.
        sc::ResetActiveDocument();
        sc::PartsList* list = BuildPartsList(c.families);
        const bool structure =
            c.kind == SizeKind::CylindricalStructure || c.kind == SizeKind::BoxStructure;
        const std::optional<SizeChoice> choice =
            FindNearestSize(structure ? *structCatalog : *pipeCatalog, c.kind, c.wanted, list);
        // Stops the test on a mismatch, so past the next line both the choice and the expected
        // score are known to hold values.
        ASSERT_EQ(choice.has_value(), c.score.has_value());
        if (!choice) continue;
        // A small tolerance is needed because 299.99 - 300 is not exactly -0.01 in binary. It is
        // still far tighter than the 0.0000005 shortfall of the exact-fit row, so that row passes
        // only if the score is really treated as 0.
        EXPECT_NEAR(choice->score, *c.score, 1e-9);
        ASSERT_TRUE(choice->size);
        EXPECT_EQ(choice->partId, c.partId);
        // Fatal on a mismatch, because the loop below indexes both vectors with one counter.
        ASSERT_EQ(choice->dimensions.size(), c.chosen.size());
        for (std::size_t i = 0; i < c.chosen.size(); ++i)
            EXPECT_DOUBLE_EQ(choice->dimensions[i], c.chosen[i]);
        // Checks the size object itself as well as the reported id, so a choice that names one
        // family but hands over a size from another would fail.
        EXPECT_EQ(static_cast<sc::PartSize*>(choice->size.get())->partId(), c.partId);
    }
}

// The list holds three sizes, so a search that went through them all would read three and then one
// more to hand over, four in total. Stopping at the first 300 leaves two.
TEST_F(SizeSelectionTest, ExactFitStopsTheSearch) {
    sc::PartsList* list =
        BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{300}, {375}}},
                        {u"Circ-B", kPipe, sc::kShapeCircularPipe, {{300}}}});
    standin::ClearFaults();  // resets the call counts
    const double wanted[1] = {300};
    const std::optional<SizeChoice> choice =
        FindNearestSize(*pipeCatalog, SizeKind::CircularPipe, wanted, list);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->score, 0);
    // One size read while searching, one to hand it over.
    EXPECT_EQ(standin::FaultCallCount("SizeAt"), 2);
    EXPECT_EQ(choice->partId, u"Circ-A");
}

// A size whose field cannot be read stays a candidate with a score of -1e15, below any real
// shortfall here. When both sizes fail they tie at that score, so S0, met first, is kept and its
// dimension is reported as 0.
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
        {"none readable", 0, -1e15, 0, u"S0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        // The last two arguments are the first call that fails and how many fail from there. With
        // 1 and 1, the read of the 250 size fails and the 375 size is read normally, scoring 75.
        standin::SetFault("FieldValue", nullptr, 1, c.failures);
        const double wanted[1] = {300};
        const std::optional<SizeChoice> choice =
            FindNearestSize(*pipeCatalog, SizeKind::CircularPipe, wanted, list);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->score, c.score);
        ASSERT_EQ(choice->dimensions.size(), 1u);
        EXPECT_EQ(choice->dimensions[0], c.chosen);
        ASSERT_TRUE(choice->size);
        EXPECT_EQ(static_cast<sc::PartSize*>(choice->size.get())->name(), c.sizeName);
    }
}

TEST_F(SizeSelectionTest, KindOutsideTheTableTouchesNothing) {
    sc::PartsList* list = BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{300}}}});
    for (int kind : {0, 5, -1}) {
        SCOPED_TRACE(kind);
        // Two wanted values are enough for every shape used here, so the refusal must come from
        // the kind and not from a short list of values.
        ExpectNoChoiceWithoutHostCalls(*pipeCatalog, static_cast<SizeKind>(kind), {300, 7}, list);
    }
    // The same list answers a kind of the table.
    EXPECT_TRUE(
        FindNearestSize(*pipeCatalog, SizeKind::CircularPipe, std::vector<double>{300}, list));
}

// Each row breaks one precondition: a rectangular pipe needs two values but gets one, a circular
// pipe gets none, or the list is null. None may be answered in part, for example by matching on
// width alone.
TEST_F(SizeSelectionTest, TooFewWantedValuesOrNoPartsListChooseNothing) {
    sc::PartsList* list =
        BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{300}}},
                        {u"Rect-A", kPipe, sc::kShapeRectangularPipe, {{600, 900}}}});
    struct Case {
        const char* desc;
        SizeKind kind;
        std::vector<double> wanted;
        sc::PartsList* list;
    };
    const Case cases[] = {
        {"fewer wanted values than fields", SizeKind::RectangularPipe, {600}, list},
        {"no wanted values", SizeKind::CircularPipe, {}, list},
        {"no parts list", SizeKind::CircularPipe, {300}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        ExpectNoChoiceWithoutHostCalls(*pipeCatalog, c.kind, c.wanted, c.list);
    }
    // The same list answers a complete request.
    EXPECT_TRUE(FindNearestSize(*pipeCatalog, SizeKind::RectangularPipe,
                                std::vector<double>{600, 900}, list));
}

TEST_F(SizeSelectionTest, NothingChosenHoldsNoReferenceToTheSizesRead) {
    sc::PartsList* list = BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{300}}}});
    sc::PartSize* existing = list->families()[0]->sizes()[0];
    // The count is taken as a baseline and compared later, so the test does not depend on how many
    // references the list itself holds.
    const std::uint32_t references = existing->referenceCount();
    // The size is fetched but its part data cannot be, so it is no candidate.
    standin::ClearFaults();
    standin::SetFault("SizeData");
    const double wanted[1] = {300};
    EXPECT_FALSE(FindNearestSize(*pipeCatalog, SizeKind::CircularPipe, wanted, list));
    // Proves that the size really was fetched. Without this, an unchanged reference count could
    // just mean that the search never reached it.
    EXPECT_EQ(standin::FaultCallCount("SizeAt"), 1);
    EXPECT_EQ(existing->referenceCount(), references);
}

TEST_F(SizeSelectionTest, ChosenSizeIsHeldOnlyByTheChoice) {
    sc::PartsList* list = BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{300}}}});
    sc::PartSize* existing = list->families()[0]->sizes()[0];
    const std::uint32_t references = existing->referenceCount();
    const double wanted[1] = {300};
    std::optional<SizeChoice> choice =
        FindNearestSize(*pipeCatalog, SizeKind::CircularPipe, wanted, list);
    ASSERT_TRUE(choice);
    // The choice must refer to the very object in the list, not to a copy, or the counts below
    // would say nothing about it.
    EXPECT_EQ(choice->size.get(), existing);
    EXPECT_EQ(existing->referenceCount(), references + 1);
    // Destroying the choice must give back the one reference it added, returning the count to the
    // baseline. This is why the choice is not const here.
    choice.reset();
    EXPECT_EQ(existing->referenceCount(), references);
}

// The score comes from the search, while id, size and dimensions come from the second fetch. How
// far that fetch gets decides what is filled in: failing at FamilyAt leaves no id and no size,
// failing at FamilySizes or SizeAt leaves only the id, and failing at SizeData or FieldValue
// leaves id and size but no dimensions.
TEST_F(SizeSelectionTest, BestSizeThatCannotBeFetchedAgainKeepsItsScore) {
    // An exact fit ends the search after one call of each operation.
    sc::PartsList* list = BuildPartsList({{u"Circ-A", kPipe, sc::kShapeCircularPipe, {{300}}}});
    struct Case {
        const char* operation;  // fails on its second call, when the best is fetched again
        const char16_t* partId;
        bool sized;
    };
    const Case cases[] = {
        {"FamilyAt", u"", false},        {"FamilySizes", u"Circ-A", false},
        {"SizeAt", u"Circ-A", false},    {"SizeData", u"Circ-A", true},
        {"FieldValue", u"Circ-A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        standin::ClearFaults();
        // Lets the first call succeed, so the search finds the exact fit, and fails just the
        // second. The counts must start from zero in each round, hence the clearing above.
        standin::SetFault(c.operation, nullptr, 2, 1);
        const double wanted[1] = {300};
        const std::optional<SizeChoice> choice =
            FindNearestSize(*pipeCatalog, SizeKind::CircularPipe, wanted, list);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->score, 0);
        EXPECT_EQ(choice->partId, c.partId);
        EXPECT_EQ(static_cast<bool>(choice->size), c.sized);
        // The dimensions of a size that cannot be read again stay 0.
        ASSERT_EQ(choice->dimensions.size(), 1u);
        // The search did read 300, yet 0 is expected, so callers cannot take the dimensions as
        // valid just because the score is 0.
        EXPECT_EQ(choice->dimensions[0], 0);
    }
}
