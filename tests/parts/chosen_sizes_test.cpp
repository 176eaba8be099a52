// The sizes chosen during a session: a request is searched once and then
// answered from memory with the same choice, while every request that
// differs (kind, wanted values, parts list, catalog) is searched afresh.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "parts/chosen_sizes.h"
#include "parts/part_catalog.h"
#include "tests/parts/sized_catalogs_fixture.h"
#include "tests/session/host_setup.h"

namespace sc = standin::civil;

namespace {

// Two parts lists whose diameters differ enough that one request has a different answer in each: a
// wanted 320 gives 375 in the first list and 450 in the second. A choice remembered for the wrong
// list therefore shows up as a wrong diameter.
class ChosenSizesTest : public SizedCatalogsTest {
protected:
    void SetUp() override {
        SizedCatalogsTest::SetUp();
        first = ListWith(u"First", {250, 300, 375});
        second = ListWith(u"Second", {300, 450});
        // Only the first list gets a box family, with a single size. Its depth limits are what the
        // depth range test reads back as 500 and 4000.
        sc::PartFamily* box =
            first->addFamily(u"Box-A", sc::PartDomain::Structure, sc::kShapeBoxStructure);
        ASSERT_NE(box, nullptr);
        sc::PartData data{
            {u"SIW", 1200.0}, {u"SIL", 1800.0}, {u"MinDepth", 500.0}, {u"MaxDepth", 4000.0}};
        ASSERT_NE(box->addSize(u"B0", data), nullptr);
    }

    // A parts list with one circular pipe family of the given diameters.
    static sc::PartsList* ListWith(const std::u16string& name, const std::vector<double>& pids) {
        // Sizes are named by their position in the list, S0 onwards, so in the first list 250 is
        // S0, 300 is S1 and 375 is S2. Tests rely on this order to recognise a size by name or
        // index.
        sc::PartsList* list = sc::ActiveDocument().addPartsList(name);
        sc::PartFamily* family =
            list->addFamily(u"Circ-A", sc::PartDomain::Pipe, sc::kShapeCircularPipe);
        int n = 0;
        for (double pid : pids) {
            const std::string sizeName = "S" + std::to_string(n++);
            family->addSize(std::u16string(sizeName.begin(), sizeName.end()), {{u"PID", pid}});
        }
        return list;
    }

    sc::PartsList* first = nullptr;
    sc::PartsList* second = nullptr;
};

// NaN compares unequal to itself, so a memory that matched wanted values with plain == would never
// find such a request again and would search every time.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives -1 both for no choice and for a choice without dimensions. No test size has a negative
// dimension, so -1 cannot be mistaken for a real one.
double Diameter(const std::optional<SizeChoice>& choice) {
    return choice && !choice->dimensions.empty() ? choice->dimensions[0] : -1;
}

}  // namespace

// All rows share one ChosenSizes and their order matters: a row answered from memory depends on an
// earlier row having made the same search. Moving or removing a row can change what later rows
// must expect.
TEST_F(ChosenSizesTest, EachDistinctRequestIsSearchedOnce) {
    struct Request {
        const char* desc;
        bool structure;
        SizeKind kind;
        // Values beyond those the kind uses do not make a new request: {300, 9} for a circular
        // pipe is answered by the earlier {300}. The wanted 320 gives 375 and not the nearer 300,
        // so a smaller size is not accepted for being close.
        std::vector<double> wanted;
        bool firstList;
        double chosen;  // first dimension of the choice; -1: nothing chosen
        bool searched;  // true: the host is asked, false: answered from memory
    };
    // clang-format off
    const std::vector<Request> requests = {
        {"first request", false, SizeKind::CircularPipe, {300}, true, 300, true},
        {"the same again", false, SizeKind::CircularPipe, {300}, true, 300, false},
        {"another diameter", false, SizeKind::CircularPipe, {320}, true, 375, true},
        {"the same diameter in another list", false, SizeKind::CircularPipe, {320}, false, 450, true},
        {"again in the first list", false, SizeKind::CircularPipe, {320}, true, 375, false},
        {"a second value that the kind does not use", false, SizeKind::CircularPipe, {300, 9}, true, 300, false},
        {"another kind", false, SizeKind::RectangularPipe, {300, 300}, true, -1, true},
        {"nothing chosen is remembered too", false, SizeKind::RectangularPipe, {300, 300}, true, -1, false},
        {"another catalog", true, SizeKind::BoxStructure, {1200, 1500}, true, 1200, true},
        {"a wanted value that is no number", false, SizeKind::CircularPipe, {kNaN}, true, 250, true},
        {"that request again", false, SizeKind::CircularPipe, {kNaN}, true, 250, false},
    };
    // clang-format on
    ChosenSizes chosen;
    for (const Request& r : requests) {
        SCOPED_TRACE(r.desc);
        standin::ClearFaults();  // resets the call counts
        const std::optional<SizeChoice> choice =
            chosen.Choose(r.structure ? *structCatalog : *pipeCatalog, r.kind, r.wanted,
                          r.firstList ? first : second);
        EXPECT_EQ(Diameter(choice), r.chosen);
        if (choice) {
            EXPECT_TRUE(choice->size);
        }
        // FamilyCount serves as the sign of a search. Its count was reset at the top of this pass,
        // so a value above zero comes from this request alone.
        EXPECT_EQ(standin::FaultCallCount("FamilyCount") > 0, r.searched);
    }
}

TEST_F(ChosenSizesTest, RememberedChoiceIsTheOneSearched) {
    ChosenSizes chosen;
    const std::vector<double> wanted = {320};
    const std::optional<SizeChoice> searched =
        chosen.Choose(*pipeCatalog, SizeKind::CircularPipe, wanted, first);
    const std::optional<SizeChoice> remembered =
        chosen.Choose(*pipeCatalog, SizeKind::CircularPipe, wanted, first);
    ASSERT_TRUE(searched && remembered);
    // Compares addresses, not contents: the remembered choice has to refer to the very same host
    // object, not to an equal one.
    EXPECT_EQ(remembered->size.get(), searched->size.get());
    EXPECT_EQ(remembered->score, searched->score);
    EXPECT_EQ(remembered->partId, searched->partId);
    EXPECT_EQ(remembered->dimensions, searched->dimensions);
    // 375 is the third diameter given to the first list, hence S2.
    EXPECT_EQ(static_cast<sc::PartSize*>(remembered->size.get())->name(), u"S2");
}

// When the chosen size can be read during the search but not fetched for the caller, the whole
// choice is empty, so a caller never gets dimensions with no size behind them.
TEST_F(ChosenSizesTest, SizeNotHandedOverIsNoChoice) {
    ChosenSizes chosen;
    // Searching reads the size; handing it over fetches it a second time.
    standin::SetFault("SizeAt", nullptr, 2, 1);
    EXPECT_FALSE(
        chosen.Choose(*pipeCatalog, SizeKind::CircularPipe, std::vector<double>{250}, first));
}

// These requests must be turned down from their arguments alone, before the first call to the
// host. That is why the total of all calls is checked and not just one operation.
TEST_F(ChosenSizesTest, RequestsTheSearchRefusesAskNothing) {
    struct Case {
        const char* desc;
        SizeKind kind;
        std::vector<double> wanted;
        bool list;
    };
    const Case cases[] = {
        {"kind outside the table", static_cast<SizeKind>(7), {300}, true},
        {"too few wanted values", SizeKind::RectangularPipe, {300}, true},
        {"no parts list", SizeKind::CircularPipe, {300}, false},
    };
    ChosenSizes chosen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        EXPECT_FALSE(chosen.Choose(*pipeCatalog, c.kind, c.wanted, c.list ? first : nullptr));
        EXPECT_EQ(standin::FaultTotalCallCount(), 0);
    }
}

TEST_F(ChosenSizesTest, DepthRangeIsReadOncePerSize) {
    ChosenSizes chosen;
    const std::optional<SizeChoice> box = chosen.Choose(*structCatalog, SizeKind::BoxStructure,
                                                        std::vector<double>{1200, 1800}, first);
    ASSERT_TRUE(box);
    // Resetting here leaves out any reads made while choosing the box, so the single SizeData call
    // counted below belongs to the first of the three range requests.
    standin::ClearFaults();
    for (int i = 0; i < 3; ++i) {
        const std::optional<DepthRange> range = chosen.DepthRangeOf(box->size.get());
        ASSERT_TRUE(range);
        EXPECT_EQ(range->least, 500.0);
        EXPECT_EQ(range->greatest, 4000.0);
    }
    EXPECT_EQ(standin::FaultCallCount("SizeData"), 1);
    EXPECT_FALSE(chosen.DepthRangeOf(nullptr));
}

TEST_F(ChosenSizesTest, DepthRangeOfASizeWithoutDataIsNothing) {
    ChosenSizes chosen;
    const std::optional<SizeChoice> pipe =
        chosen.Choose(*pipeCatalog, SizeKind::CircularPipe, std::vector<double>{300}, first);
    ASSERT_TRUE(pipe);
    // The fault comes after the choice, so that the search itself still works and there is a size
    // to ask about.
    standin::SetFault("SizeData");
    EXPECT_FALSE(chosen.DepthRangeOf(pipe->size.get()));
    standin::ClearFaults();
    // What was read, or not, stays as it was for the session.
    EXPECT_FALSE(chosen.DepthRangeOf(pipe->size.get()));
}

TEST_F(ChosenSizesTest, ClearGivesUpEveryReference) {
    // Index 1 is the 300 mm size, the one the request below chooses. Both counts are taken before
    // ChosenSizes exists, as the baseline that Clear has to restore.
    sc::PartSize* size = first->families()[0]->sizes()[1];
    const std::uint32_t sizeReferences = size->referenceCount();
    const std::uint32_t listReferences = first->referenceCount();
    ChosenSizes chosen;
    // The returned choice is dropped at once, so any reference still counted afterwards is held by
    // the memory itself. It holds the parts list as well as the size.
    chosen.Choose(*pipeCatalog, SizeKind::CircularPipe, std::vector<double>{300}, first);
    EXPECT_GT(size->referenceCount(), sizeReferences);
    EXPECT_GT(first->referenceCount(), listReferences);
    chosen.Clear();
    EXPECT_EQ(size->referenceCount(), sizeReferences);
    EXPECT_EQ(first->referenceCount(), listReferences);
    // Cleared, the same request is searched again.
    standin::ClearFaults();
    // The same diameter comes back, but this time the host has to be asked, which shows that Clear
    // dropped the answer along with the references.
    EXPECT_EQ(Diameter(chosen.Choose(*pipeCatalog, SizeKind::CircularPipe, std::vector<double>{300},
                                     first)),
              300);
    EXPECT_GT(standin::FaultCallCount("FamilyCount"), 0);
}
