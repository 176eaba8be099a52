// The session's finds from its drawing index against the walk over every
// collection, side by side on seeded random drawings: positions within, at
// and just beyond the tolerance, duplicate names, several networks,
// reversed pipes, names outside ASCII (composed and decomposed forms that
// the host tells apart), coordinates far from the origin, crowded points,
// reads that fail, and items moved, renamed and added on the way. Both
// must answer every query alike: nothing, or the same item in the same
// network, or the same network with the same collections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

#include "parts/civil_session.h"
#include "tests/session/host_setup.h"
#include "tests/session/standard_parts.h"

namespace sc = standin::civil;

namespace {

constexpr double kOffsets[] = {0.0,   0.004,  -0.006,  0.0099, -0.0099, 0.01,
                               -0.01, 0.0101, -0.0101, 0.015,  -0.02,   0.0};
const std::u16string kNames[] = {u"S1",       u"S2",      u"S3",     u"MH 4",       u"Stra\u00DFe",
                                 u"S1 ",      u"s1",      u"X",      u"B\u00C9 1",  u"\u00C91",
                                 u"E\u03011", u"\u00E91", u"\u00C9", u"\U0001F6B0", u"N\u200B1"};
// Fill takes names from the front and at most three of them, so "Combined" names no network in a
// random drawing and selecting it tests a miss.
const std::u16string kNetworkNames[] = {u"Storm", u"Foul", u"storm", u"Combined"};

struct RandomDrawing : testhost::StandardParts {
    std::vector<PlanPoint> bases;
    // In the order of kNetworkNames: networks[k] was added under kNetworkNames[k], which SetFaults
    // relies on.
    std::vector<sc::Network*> networks;
    // Every random choice draws from this one generator, so adding or removing a single draw
    // changes the rest of the drawing and all queries of a seed.
    std::mt19937 rng;

    explicit RandomDrawing(unsigned seed) : rng(seed) {
        // Bases next to cell boundaries of the grid, and far from the
        // origin, where doubles lie further apart than the tolerance.
        for (double b : {100.005, 100.015, 250.01, -3.0051, 0.0, 7.9999})
            bases.push_back({b, b / 2});
        bases.push_back({2e15, -2e15});
        bases.push_back({9007199254740991.0, 9007199254740992.0});
        bases.push_back({-1e17, 3e300});
    }

    // Gives 0 to n - 1. n must not be 0, since n - 1 would wrap round to the largest size.
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }
    double Offset() { return kOffsets[Pick(std::size(kOffsets))]; }
    PlanPoint Near() {
        const PlanPoint b = bases[Pick(bases.size())];
        // Braces evaluate from left to right, so the offset of x is always drawn before that of y.
        return {b.x + Offset(), b.y + Offset()};
    }
    const std::u16string& Name() { return kNames[Pick(std::size(kNames))]; }

    void Fill() {
        // One to three networks of 14 structures each share seven bases, about two structures per
        // base and network, so a query often has several candidates and the choice among them is
        // tested too.
        const std::size_t count = 1 + Pick(3);
        for (std::size_t k = 0; k < count; ++k)
            networks.push_back(doc.addNetwork(kNetworkNames[k]));
        for (sc::Network* n : networks) {
            for (int i = 0; i < 14; ++i) {
                // Drawn in a statement of its own, because the order in which function arguments
                // are evaluated is not fixed.
                const PlanPoint p = Near();
                // Taken names are refused by the host: such a structure gets a default name.
                n->addStructure(structureSize, {p.x, p.y, 10.0}, 0.0, Chance(0.8) ? Name() : u"");
            }
            for (int i = 0; i < 12; ++i) {
                // The ends are drawn independently, so about one pipe in seven has both at the
                // same base and is almost without length.
                const PlanPoint a = Near();
                const PlanPoint b = Near();
                n->addPipe(pipeSize, {a.x, a.y, 9.0}, {b.x, b.y, 8.0}, Chance(0.8) ? Name() : u"");
            }
        }
    }

    // Reads that fail for a few objects, by their names.
    void SetFaults() {
        const char* itemOps[] = {"StructurePosition", "StructureName", "PipeName", "PipeStartPoint",
                                 "PipeEndPoint",      "PointX",        "PointY"};
        const char* networkOps[] = {"NetworkName", "ItemAt", "NetworkPipes", "ItemCount"};
        // Zero to three rules, so about one drawing in four has no failing reads. Fill must have
        // run before, because the network rules pick among the networks added.
        const std::size_t rules = Pick(4);
        for (std::size_t r = 0; r < rules; ++r) {
            if (Chance(0.75)) standin::SetFaultForName(itemOps[Pick(std::size(itemOps))], Name());
            else
                standin::SetFaultForName(networkOps[Pick(std::size(networkOps))],
                                         kNetworkNames[Pick(networks.size())]);
        }
    }
};

// The answer to one query in one session.
struct Outcome {
    bool found = false;
    const void* item = nullptr;
    const void* network = nullptr;
    std::u16string networkName;
    const void* pipes = nullptr;
    const void* structures = nullptr;
};

template <class Item>
Outcome OutcomeOf(const std::optional<FoundItem<Item>>& found) {
    if (!found) return {};
    return {true, found->item.get(), found->networkObject.get(), found->network, nullptr, nullptr};
}

Outcome OutcomeOf(const std::optional<NetworkContents>& opened) {
    if (!opened) return {};
    Outcome outcome{true, nullptr, opened->network.get(), opened->name};
    outcome.pipes = opened->pipes.get();
    outcome.structures = opened->structures.get();
    return outcome;
}

// How many queries found something, over all drawings: the drawings must
// give both outcomes often for the comparison to mean anything.
int found = 0;
int missed = 0;

void ExpectSame(const Outcome& indexed, const Outcome& walked) {
    ++(walked.found ? found : missed);
    EXPECT_EQ(indexed.found, walked.found);
    EXPECT_EQ(indexed.item, walked.item);
    EXPECT_EQ(indexed.network, walked.network);
    EXPECT_EQ(indexed.networkName, walked.networkName);
    EXPECT_EQ(indexed.pipes, walked.pipes);
    EXPECT_EQ(indexed.structures, walked.structures);
}

// Widens character by character, which is enough for ASCII: 12 gives u"S12".
std::u16string Numbered(int i) {
    const std::string text = "S" + std::to_string(i);
    return std::u16string(text.begin(), text.end());
}

class FindIndexTest : public ::testing::Test {
protected:
    void SetUp() override { testhost::ResetHost(); }
    // Fault rules belong to the host, not to a drawing, and would otherwise reach into the next
    // test.
    void TearDown() override { standin::ClearFaults(); }
};

// Runs one random query in both sessions and keeps what the indexed one
// found, for changes made afterwards.
struct Query {
    // The drawing and both sessions are borrowed and must outlive the query. The test fills the
    // members by position, so their order matters.
    RandomDrawing& d;
    CivilSession& indexed;
    CivilSession& walked;
    // After Run at most one of structure and pipe is set; after a network selection both are
    // empty.
    AutoRef<IStructure> structure;
    AutoRef<IPipe> pipe;

    const std::u16string& NetworkName() { return kNetworkNames[d.Pick(std::size(kNetworkNames))]; }

    template <class Item>
    void Compare(const std::optional<FoundItem<Item>>& a, const std::optional<FoundItem<Item>>& b,
                 AutoRef<Item>& keep) {
        ExpectSame(OutcomeOf(a), OutcomeOf(b));
        if (a) keep = a->item;
    }

    void Run(int kind) {
        structure.reset();
        pipe.reset();
        switch (kind) {
        case 0: {
            const PlanPoint p = d.Near();
            Compare(indexed.StructureStandingAt(p), walked.StructureStandingAt(p), structure);
            break;
        }
        case 1: {
            const PlanPoint a = d.Near();
            const PlanPoint b = d.Near();
            Compare(indexed.PipeJoining(a, b), walked.PipeJoining(a, b), pipe);
            break;
        }
        case 2: {
            const std::u16string& network = NetworkName();
            const std::u16string& n = d.Name();
            Compare(indexed.StructureNamedIn(network, n), walked.StructureNamedIn(network, n),
                    structure);
            break;
        }
        case 3: {
            const std::u16string& network = NetworkName();
            const std::u16string& n = d.Name();
            Compare(indexed.PipeNamedIn(network, n), walked.PipeNamedIn(network, n), pipe);
            break;
        }
        default: {
            const std::u16string& network = NetworkName();
            const std::optional<NetworkContents> a = indexed.OpenNetwork(network);
            const std::optional<NetworkContents> b = walked.OpenNetwork(network);
            ExpectSame(OutcomeOf(a), OutcomeOf(b));
            break;
        }
        }
    }

    // Moves or renames the item found last, or adds one to a network
    // opened for it, as placement does, telling the indexed session (the
    // walking one needs no word).
    void Change() {
        const PlanPoint p = d.Near();
        if (structure && d.Chance(0.5)) {
            if (d.Chance(0.5)) structure->SetStructureLocation(Variant::Point(p.x, p.y, 10.0));
            else structure->SetStructureName(d.Name());
            indexed.NoteStructureChanged(structure.get());
            return;
        }
        if (pipe && d.Chance(0.5)) {
            const PlanPoint q = d.Near();
            if (d.Chance(0.5))
                pipe->SetPipeEndPoints(Variant::Point(p.x, p.y, 9.0),
                                       Variant::Point(q.x, q.y, 8.0));
            else pipe->SetPipeName(d.Name());
            indexed.NotePipeChanged(pipe.get());
            return;
        }
        const std::optional<NetworkContents> into = indexed.OpenNetwork(NetworkName());
        if (!into) return;
        if (d.Chance(0.5)) {
            AutoRef<IStructure> added;
            if (HostSucceeded(into->structures->AddStructure(
                    u"Cyl-A", d.structureSize, Variant::Point(p.x, p.y, 10.0), 0.0, added.put())))
                indexed.NoteStructureAdded(added.get());
        } else {
            const PlanPoint q = d.Near();
            AutoRef<IPipe> added;
            if (HostSucceeded(into->pipes->AddPipe(u"Circ-A", d.pipeSize,
                                                   Variant::Point(p.x, p.y, 9.0),
                                                   Variant::Point(q.x, q.y, 8.0), added.put())))
                indexed.NotePipeAdded(added.get());
        }
    }
};

}  // namespace

TEST_F(FindIndexTest, GivesTheWalksResultsOnRandomDrawings) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        testhost::ResetHost();
        RandomDrawing d(seed);
        d.Fill();
        d.SetFaults();
        CivilSession indexed;
        CivilSession walked;
        walked.SetIndexedFinds(false);
        ASSERT_EQ(indexed.initialised, 1);
        Query query{d, indexed, walked, {}, {}};
        for (int q = 0; q < 250 && !HasFailure(); ++q) {
            SCOPED_TRACE("query " + std::to_string(q));
            query.Run(static_cast<int>(d.Pick(5)));
            if (d.Chance(0.15)) query.Change();
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(found, 2000);
    EXPECT_GT(missed, 2000);
}

TEST_F(FindIndexTest, AFindCostsAFewHostCallsWhateverTheDrawingsSize) {
    RandomDrawing d(7);
    sc::Network* n = d.doc.addNetwork(u"Big");
    for (int i = 0; i < 2000; ++i)
        n->addStructure(d.structureSize, {i * 3.0, i * 0.5, 10.0}, 0.0, Numbered(i));
    CivilSession session;
    ASSERT_TRUE(session.StructureStandingAt({0.0, 0.0}));  // builds the index
    const std::int64_t before = standin::FaultTotalCallCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(session.StructureStandingAt({i * 3.0 + 0.005, i * 0.5 - 0.005}));
        ASSERT_FALSE(session.StructureStandingAt({i * 3.0 + 1.5, i * 0.5}));
    }
    // A walk reads every structure: thousands of calls per find.
    EXPECT_LT(standin::FaultTotalCallCount() - before, 200 * 20);
}

namespace {

std::vector<std::uint32_t> Drain(Candidates c) {
    std::vector<std::uint32_t> ids;
    while (std::optional<std::uint32_t> id = c.Next()) ids.push_back(*id);
    return ids;
}

}  // namespace

// A lookup proposes the items that may match, not every item, for names in
// any script, coordinates of any magnitude and many items at one point; and
// an item that is unknown is proposed to every lookup.
TEST(DrawingIndexTest, ALookupProposesOnlyTheItemsThatMayMatch) {
    constexpr std::uint32_t kCount = 500;
    struct Case {
        const char* desc;
        std::u16string prefix;
        PlanPoint origin;
        PlanPoint step;
    };
    const Case cases[] = {
        {"ASCII near the origin", u"BN", {5000, 5000}, {3, 1}},
        {"accented prefix", u"B\u00C9", {5000, 5000}, {3, 1}},
        {"accent first", u"\u00C9", {-20, 7}, {0.6, 0}},
        {"outside the basic plane", u"\U0001F6B0", {0, 0}, {0, 0.6}},
        {"far from the origin", u"S", {1e15, -1e15}, {0.25, 0.125}},
        {"beyond 2^53", u"S", {1e17, 3e300}, {16, 1e290}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        StructureTable structures(false);
        PipeTable pipes(true);
        auto name = [&](std::uint32_t i) {
            const std::string digits = std::to_string(i);
            return c.prefix + std::u16string(digits.begin(), digits.end());
        };
        auto at = [&](std::uint32_t i) {
            return PlanPoint{c.origin.x + i * c.step.x, c.origin.y + i * c.step.y};
        };
        for (std::uint32_t i = 0; i < kCount; ++i) {
            const std::uint32_t network = i % 2;
            structures.Add(network, i / 2, {});
            structures.SetName(i, name(i));
            structures.SetPoints(i, at(i), std::nullopt);
            // Every pipe leaves structure 0.
            pipes.Add(network, i / 2, {});
            pipes.SetName(i, name(i));
            pipes.SetPoints(i, at(0), at(i + 1));
        }
        for (std::uint32_t i : {0u, 7u, 250u, kCount - 1}) {
            EXPECT_EQ(Drain(structures.NameCandidates(name(i), std::nullopt)),
                      std::vector<std::uint32_t>{i});
            EXPECT_EQ(Drain(structures.NameCandidates(name(i), i % 2)),
                      std::vector<std::uint32_t>{i});
            EXPECT_TRUE(Drain(structures.NameCandidates(name(i), 1 - i % 2)).empty());
            EXPECT_EQ(Drain(structures.PointCandidates(at(i))), std::vector<std::uint32_t>{i});
            EXPECT_EQ(Drain(pipes.EndCandidates(at(i + 1), at(0))), std::vector<std::uint32_t>{i});
        }
        // Forgotten items are proposed to every lookup, in walk order.
        structures.Forget(9);
        structures.Forget(4);
        EXPECT_EQ(Drain(structures.NameCandidates(name(7), std::nullopt)),
                  (std::vector<std::uint32_t>{4, 7, 9}));
        EXPECT_EQ(Drain(structures.PointCandidates(at(7))), (std::vector<std::uint32_t>{4, 7, 9}));
    }
}

// Many items at one point: the lookup gives the first in walk order at
// once, and skipping a network goes on with the next network's items.
TEST(DrawingIndexTest, ACrowdedPointGivesItsItemsInWalkOrder) {
    StructureTable structures(false);
    const std::uint32_t networks[] = {2, 0, 1, 0, 2, 1};
    std::uint32_t slots[3] = {};
    for (std::uint32_t i = 0; i < std::size(networks); ++i) {
        structures.Add(networks[i], slots[networks[i]]++, {});
        structures.SetPoints(i, PlanPoint{12.0, 12.0}, std::nullopt);
    }
    Candidates c = structures.PointCandidates({12.005, 11.995});
    EXPECT_EQ(c.Next(), 1u);
    c.SkipNetwork(0);
    EXPECT_EQ(c.Next(), 2u);
    EXPECT_EQ(c.Next(), 5u);
    EXPECT_EQ(c.Next(), 0u);
    // Moving an item refiles it; the cursor goes on where it was.
    structures.SetPoints(4, PlanPoint{40.0, 40.0}, std::nullopt);
    EXPECT_EQ(c.Next(), std::nullopt);
    EXPECT_EQ(Drain(structures.PointCandidates({40, 40})), std::vector<std::uint32_t>{4});
}

TEST_F(FindIndexTest, OpeningByNameFollowsANetworkRenamedThroughItsOwnObject) {
    RandomDrawing d(3);
    sc::Network* storm = d.doc.addNetwork(u"Storm");
    sc::Network* foul = d.doc.addNetwork(u"Foul");
    sc::Structure* mh = storm->addStructure(d.structureSize, {0, 0, 10.0}, 0.0, u"MH");
    CivilSession session;
    ASSERT_TRUE(session.StructureStandingAt({0, 0}));  // the session now knows the networks
    const std::optional<NetworkContents> opened = session.OpenNetwork(u"Storm");
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->network->SetNetworkName(u"Renamed"), kHostOk);

    EXPECT_FALSE(session.OpenNetwork(u"Storm"));
    EXPECT_FALSE(session.StructureNamedIn(u"Storm", u"MH"));
    struct Case {
        const char16_t* name;
        sc::Network* network;
    };
    const Case cases[] = {{u"Renamed", storm}, {u"Foul", foul}, {u"Renamed", storm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.name)));
        const std::optional<NetworkContents> again = session.OpenNetwork(c.name);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->network.get(), static_cast<INetwork*>(c.network));
        EXPECT_EQ(again->name, c.name);
    }
    // A find names the network by its name now.
    const std::optional<FoundItem<IStructure>> found = session.StructureStandingAt({0, 0});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.get(), static_cast<IStructure*>(mh));
    EXPECT_EQ(found->network, u"Renamed");
    const std::optional<FoundItem<IStructure>> named = session.StructureNamedIn(u"Renamed", u"MH");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->item.get(), static_cast<IStructure*>(mh));
}

namespace {

// The query point nearest to c, on one side, whose distance from c still
// counts as within the tolerance: the last double before c +- 0.01 (as the
// finds compute it) that matches.
double FarthestMatch(double c, double direction) {
    // Rounding can put this start on either side of the limit, so the loop steps one double at a
    // time towards c. For c = 0 the start is 0.01, which is not below 0.01, and one step suffices.
    // It ends at c at the latest, where the distance is 0.
    double v = c + direction * kPlanTolerance;
    while (!(std::fabs(c - v) < kPlanTolerance)) v = std::nextafter(v, c);
    return v;
}

}  // namespace

TEST_F(FindIndexTest, FindsAtTheEdgeOfTheToleranceAtEveryMagnitude) {
    testhost::StandardParts parts;
    sc::Network* n = parts.doc.addNetwork(u"Edges");
    std::vector<PlanPoint> at;
    for (double magnitude : {0.0, 1e-3, 0.995, 100.005, 7.9999e3, 1e6 + 0.015, 3.3e9, 1e12 + 0.01})
        for (double sign : {1.0, -1.0}) at.push_back({sign * magnitude, -sign * magnitude / 3});
    int i = 0;
    for (PlanPoint p : at)
        n->addStructure(parts.structureSize, {p.x, p.y, 10.0}, 0.0, Numbered(i++));
    CivilSession indexed;
    CivilSession walked;
    walked.SetIndexedFinds(false);
    for (PlanPoint p : at)
        for (double dx : {1.0, -1.0})
            for (double dy : {1.0, -1.0}) {
                const PlanPoint q{FarthestMatch(p.x, dx), FarthestMatch(p.y, dy)};
                SCOPED_TRACE(testing::Message() << std::setprecision(17) << "query " << q.x << ", "
                                                << q.y << " for " << p.x << ", " << p.y);
                const std::optional<FoundItem<IStructure>> b = walked.StructureStandingAt(q);
                const std::optional<FoundItem<IStructure>> a = indexed.StructureStandingAt(q);
                ASSERT_TRUE(b);
                ASSERT_TRUE(a);
                EXPECT_EQ(a->item.get(), b->item.get());
            }
}
