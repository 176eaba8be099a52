// The civil document's rules as the module meets them through automation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>

#include "fixture.h"

namespace {

using namespace civiltest;

// Builds small drawings with a known parts list and checks which calls the civil document accepts,
// what they change and what a refused call leaves untouched. Objects are made either directly on
// the Network or through its collections, as the two helpers here do. Most tests pair a returned
// status with a look at the state afterwards. The later tests cover injected faults, the
// collections an owner hands out, and the reference counts that keep objects alive after their
// removal.
AutoRef<IPipe> AddPipeThroughHost(Network* net, PartSize* size, Variant a, Variant b) {
    AutoRef<IPipeCollection> pipes;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_EQ(net->NetworkPipes(pipes.put()), kHostOk);
    AutoRef<IPipe> pipe;
    EXPECT_EQ(pipes->AddPipe(size->partId(), size, a, b, pipe.put()), kHostOk);
    return pipe;
}

AutoRef<IStructure> AddStructureThroughHost(Network* net, PartSize* size, Variant at) {
    AutoRef<IStructureCollection> structures;
    // As in the pipe helper, the part id is taken from the size itself, so the pair always
    // matches.
    EXPECT_EQ(net->NetworkStructures(structures.put()), kHostOk);
    AutoRef<IStructure> s;
    EXPECT_EQ(structures->AddStructure(size->partId(), size, at, 0.0, s.put()), kHostOk);
    return s;
}

TEST(CivilNames, TakenNamesAreRefusedWithinTheirScopeOnly) {
    SmallDrawing d = BuildSmallDrawing();
    PartSize* pipeSize = d.circular->sizes()[0];
    PartSize* mhSize = d.manhole->sizes()[0];
    Network* other = d.doc->addNetwork(u"Foul");
    Pipe* p1 = d.net->addPipe(pipeSize, {0, 0, 100}, {10, 0, 99}, u"P1");
    Pipe* p2 = d.net->addPipe(pipeSize, {10, 0, 99}, {20, 0, 98}, u"P2");
    Pipe* q1 = other->addPipe(pipeSize, {0, 5, 100}, {10, 5, 99}, u"Q1");
    Structure* s1 = d.net->addStructure(mhSize, {0, 0, 101}, 0, u"S1");
    Structure* s2 = d.net->addStructure(mhSize, {10, 0, 101}, 0, u"S2");
    ASSERT_TRUE(p1 && p2 && q1 && s1 && s2);

    // The cases run in table order on the same objects and build on each other. For instance, p1
    // can become P2 only because p2 became "p1" before, and p2 can then take the P1 that p1 gave
    // up.
    struct Case {
        const char* desc;
        // Calls are stored as functions, so that renaming happens in the loop and not while the
        // table is being built.
        std::function<HostStatus()> rename;
        std::function<std::u16string()> nameAfter;
        HostStatus expected;
        std::u16string expectedName;
    } cases[] = {
        {"pipe to a name taken in its network", [&] { return p2->SetPipeName(u"P1"); },
         [&] { return p2->name(); }, kHostFail, u"P2"},
        {"pipe to a name taken only in another network", [&] { return q1->SetPipeName(u"P1"); },
         [&] { return q1->name(); }, kHostOk, u"P1"},
        {"pipe to its own name", [&] { return p1->SetPipeName(u"P1"); }, [&] { return p1->name(); },
         kHostOk, u"P1"},
        {"pipe to a name differing in case", [&] { return p2->SetPipeName(u"p1"); },
         [&] { return p2->name(); }, kHostOk, u"p1"},
        {"pipe to an empty name", [&] { return p1->SetPipeName(u""); }, [&] { return p1->name(); },
         kHostInvalidArg, u"P1"},
        {"structure to a taken name", [&] { return s2->SetStructureName(u"S1"); },
         [&] { return s2->name(); }, kHostFail, u"S2"},
        {"structure to a pipe's name", [&] { return s2->SetStructureName(u"P1"); },
         [&] { return s2->name(); }, kHostOk, u"P1"},
        {"network to a taken name", [&] { return other->SetNetworkName(u"Storm"); },
         [&] { return other->name(); }, kHostFail, u"Foul"},
        {"network to a name differing in case", [&] { return other->SetNetworkName(u"STORM"); },
         [&] { return other->name(); }, kHostOk, u"STORM"},
        {"pipe to a name freed by a rename", [&] { return p1->SetPipeName(u"P2"); },
         [&] { return p1->name(); }, kHostOk, u"P2"},
        {"pipe to the name another pipe gave up", [&] { return p2->SetPipeName(u"P1"); },
         [&] { return p2->name(); }, kHostOk, u"P1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rename(), c.expected) << c.desc;
        // After a refusal the old name must still be there. After a success the new one is.
        EXPECT_EQ(c.nameAfter(), c.expectedName) << c.desc;
    }
    // The two pipes have swapped names by now. Lookup is exact about case, so "p1" finds nothing
    // although P1 exists.
    EXPECT_EQ(d.net->findPipe(u"P1"), p2);
    EXPECT_EQ(d.net->findPipe(u"P2"), p1);
    EXPECT_EQ(d.net->findPipe(u"p1"), nullptr);
}

// Default numbers come from the names in use at the moment, not from a running counter.
TEST(CivilNames, NewObjectsGetTheLeastFreeDefaultNameAndTheDefaultStyle) {
    SmallDrawing d = BuildSmallDrawing();
    PartSize* size = d.circular->sizes()[0];
    AutoRef<IPipe> a = AddPipeThroughHost(d.net, size, P(0, 0, 1), P(5, 0, 1));
    AutoRef<IPipe> b = AddPipeThroughHost(d.net, size, P(5, 0, 1), P(9, 0, 1));
    AutoString name;
    ASSERT_EQ(b->PipeName(&name), kHostOk);
    EXPECT_EQ(name, u"Pipe - (2)");
    // Renaming the first pipe frees "Pipe - (1)". The third pipe therefore gets number 1 again and
    // not 3.
    ASSERT_EQ(a->SetPipeName(u"Main"), kHostOk);
    AutoRef<IPipe> c = AddPipeThroughHost(d.net, size, P(9, 0, 1), P(12, 0, 1));
    ASSERT_EQ(c->PipeName(&name), kHostOk);
    EXPECT_EQ(name, u"Pipe - (1)");
    EXPECT_EQ(static_cast<Pipe*>(c.get())->style(), d.pipeStyle);

    AutoRef<IStructure> s = AddStructureThroughHost(d.net, d.manhole->sizes()[0], P(0, 0, 10));
    ASSERT_EQ(s->StructureName(&name), kHostOk);
    // Structures count on their own, so the first one is number 1 although pipes exist.
    EXPECT_EQ(name, u"Structure - (1)");
    EXPECT_EQ(static_cast<Structure*>(s.get())->style(), d.structureStyle);
}

TEST(CivilNames, AddNetworkWithATakenNameNumbersTheNewOne) {
    SmallDrawing d = BuildSmallDrawing();
    AutoRef<INetworkCollection> networks;
    ASSERT_EQ(d.doc->PipeNetworks(networks.put()), kHostOk);
    // The order matters, since the networks stay in the document. The second "Storm" becomes (2)
    // because (1) has just been given. "storm" is free, as names are compared with case. "Storm
    // (1)" is taken by then, so it gets a number of its own.
    struct Case {
        std::u16string asked, given;
    } cases[] = {{u"Storm", u"Storm (1)"},
                 {u"Storm", u"Storm (2)"},
                 {u"storm", u"storm"},
                 {u"Storm (1)", u"Storm (1) (1)"},
                 {u"", u"Network - (1)"}};
    for (const Case& c : cases) {
        AutoRef<INetwork> n;
        ASSERT_EQ(networks->AddNetwork(c.asked, n.put()), kHostOk);
        AutoString name;
        ASSERT_EQ(n->NetworkName(&name), kHostOk);
        EXPECT_EQ(name, c.given) << standin::ToUtf8(c.asked);
    }
    std::int32_t count = 0;
    ASSERT_EQ(networks->ItemCount(&count), kHostOk);
    // The drawing's own network Storm and the five added here.
    EXPECT_EQ(count, 6);
}

TEST(CivilStructure, FitStructureLevelsRefusesLevelsThePartCannotTake) {
    SmallDrawing d = BuildSmallDrawing();
    Structure* s = d.net->addStructure(d.manhole->sizes()[0], {0, 0, 101}, 0, u"S1");
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(s->bottomLevel(), 100.0);  // 1 m below the rim by default
    // The depth is top minus bottom, and both limits belong to the range. 102.0 - 101.4 = 0.6 and
    // 102.0 - 99.0 = 3.0 are accepted, 0.5 and 3.1 are refused. A depth the part cannot take gives
    // kHostFail, while arguments that make no sense give kHostInvalidArg.
    struct Case {
        const char* desc;
        std::u16string partId;
        double top, bottom;
        HostStatus expected;
    } cases[] = {
        {"within the depth range", u"MH", 102.0, 100.5, kHostOk},
        {"exactly the least depth", u"MH", 102.0, 101.4, kHostOk},
        {"exactly the greatest depth", u"MH", 102.0, 99.0, kHostOk},
        {"top below bottom", u"MH", 99.0, 100.0, kHostInvalidArg},
        {"shallower than the part allows", u"MH", 102.0, 101.5, kHostFail},
        {"deeper than the part allows", u"MH", 102.0, 98.9, kHostFail},
        {"another part id", u"Box", 102.0, 100.5, kHostInvalidArg},
        {"a level that is not a number", u"MH", NAN, 100.0, kHostInvalidArg},
    };
    for (const Case& c : cases) {
        // Puts the levels back to 101 and 100, so a refused case can be recognised by exactly
        // these numbers.
        ASSERT_EQ(s->fitLevels(u"MH", 101.0, 100.0), kHostOk);
        EXPECT_EQ(s->FitStructureLevels(c.partId, c.top, c.bottom), c.expected) << c.desc;
        double top = 0, bottom = 0;
        ASSERT_EQ(s->StructureTopLevel(&top), kHostOk);
        ASSERT_EQ(s->StructureBottomLevel(&bottom), kHostOk);
        // A refusal must leave both levels alone, not just the one at fault.
        bool fitted = c.expected == kHostOk;
        EXPECT_DOUBLE_EQ(top, fitted ? c.top : 101.0) << c.desc;
        EXPECT_DOUBLE_EQ(bottom, fitted ? c.bottom : 100.0) << c.desc;
    }
}

TEST(CivilStructure, ConnectPipeEndRecordsItAndLowersTheBottomBelowTheInvert) {
    SmallDrawing d = BuildSmallDrawing();
    PartSize* mh = d.manhole->sizes()[0];
    Structure* up = d.net->addStructure(mh, {0, 0, 101}, 0, u"Up");
    Structure* down = d.net->addStructure(mh, {20, 0, 101}, 0, u"Down");
    // Sets the bottom to 99.0, which lies between the inverts of the two pipes.
    ASSERT_EQ(down->fitLevels(u"MH", 101.0, 99.0), kHostOk);
    // Centre 99.1, 300 mm: invert 98.95 at the end, below Down's bottom.
    Pipe* low = d.net->addPipe(d.circular->sizes()[0], {0, 0, 99.5}, {20, 0, 99.1}, u"Low");
    // 375 mm, centre 99.3: invert 99.1125, above the bottom.
    Pipe* high = d.net->addPipe(d.circular->sizes()[1], {0, 0, 99.8}, {20, 0, 99.3}, u"High");
    ASSERT_TRUE(up && down && low && high);

    // Connected first because its invert lies above the bottom, which therefore must not move.
    // Joined after the low pipe it would prove less.
    EXPECT_EQ(high->ConnectPipeEnd(1, down), kHostOk);
    EXPECT_DOUBLE_EQ(down->bottomLevel(), 99.0);
    EXPECT_EQ(low->ConnectPipeEnd(1, down), kHostOk);
    // The invert is the centre less half the inner height: 99.1 - 0.15 = 98.95. The bottom goes
    // down to that level and the top stays.
    EXPECT_DOUBLE_EQ(down->bottomLevel(), 98.95);
    EXPECT_DOUBLE_EQ(down->topLevel(), 101.0);
    EXPECT_EQ(low->ConnectPipeEnd(0, up), kHostOk);
    EXPECT_EQ(low->connection(0), up);
    EXPECT_EQ(low->connection(1), down);
    // Low comes first although High was connected first, so the list does not follow the order of
    // connecting.
    EXPECT_EQ(down->connectedPipes(), (std::vector<Pipe*>{low, high}));
    // The module puts the levels back after connecting.
    EXPECT_EQ(down->FitStructureLevels(u"MH", 101.0, 99.0), kHostOk);
    // Raising the bottom above the pipe's invert again does not cut the connection.
    EXPECT_EQ(low->connection(1), down);

    // Has the same name and the same plan position as Down, so it can be refused only for
    // belonging to another network.
    Network* other = d.doc->addNetwork(u"Other");
    Structure* elsewhere = other->addStructure(mh, {20, 0, 101}, 0, u"Down");
    EXPECT_EQ(low->ConnectPipeEnd(1, elsewhere), kHostInvalidArg);
    // Ends are numbered 0 for the start and 1 for the end.
    EXPECT_EQ(low->ConnectPipeEnd(2, down), kHostInvalidArg);
    EXPECT_EQ(low->ConnectPipeEnd(1, nullptr), kHostInvalidArg);
    // None of the refused calls has dropped the existing connection.
    EXPECT_EQ(low->connection(1), down);

    // Removing a structure clears the ends of both pipes connected to it, so no pipe keeps a
    // pointer to it.
    ASSERT_TRUE(d.net->removeStructure(down));
    EXPECT_EQ(low->connection(1), nullptr);
    EXPECT_EQ(high->connection(1), nullptr);
}

// As a host does, a connection holds only while its structure stands at the
// pipe's end: moving either apart in plan breaks it, moving up or down keeps it.
TEST(CivilStructure, AConnectionBreaksWhenItsStructureLeavesThePipeEnd) {
    SmallDrawing d = BuildSmallDrawing();
    PartSize* mh = d.manhole->sizes()[0];
    Structure* up = d.net->addStructure(mh, {0, 0, 101}, 0, u"Up");
    Structure* down = d.net->addStructure(mh, {20, 0, 101}, 0, u"Down");
    // The ends lie in plan exactly where the two structures stand, which connecting relies on.
    Pipe* pipe = d.net->addPipe(d.circular->sizes()[0], {0, 0, 99.5}, {20, 0, 99.1}, u"P");
    ASSERT_TRUE(up && down && pipe);
    ASSERT_EQ(pipe->ConnectPipeEnd(0, up), kHostOk);
    ASSERT_EQ(pipe->ConnectPipeEnd(1, down), kHostOk);

    // Only the level changes, from 101 to 102, so both ends still meet their structures in plan.
    EXPECT_EQ(up->SetStructureLocation(Variant::Point(0, 0, 102)), kHostOk);
    // The pipe is moved by the difference of the two points, here 0.2 straight down.
    EXPECT_EQ(pipe->MovePipe(Variant::Point(0, 0, 0), Variant::Point(0, 0, -0.2)), kHostOk);
    EXPECT_EQ(pipe->connection(0), up);
    EXPECT_EQ(pipe->connection(1), down);

    // Moves the structure 2 along x, away from the pipe's start. The other end is not affected.
    EXPECT_EQ(up->SetStructureLocation(Variant::Point(2, 0, 102)), kHostOk);
    EXPECT_EQ(pipe->connection(0), nullptr);
    EXPECT_EQ(pipe->connection(1), down);

    // The start now follows Up to x = 2, while the other end goes from 20 to 25 and leaves Down.
    EXPECT_EQ(pipe->SetPipeEndPoints(Variant::Point(2, 0, 99.5), Variant::Point(25, 0, 99.1)),
              kHostOk);
    EXPECT_EQ(pipe->connection(1), nullptr);
    // A broken connection does not come back by itself when the points meet again. It has to be
    // made anew.
    EXPECT_EQ(pipe->ConnectPipeEnd(0, up), kHostOk);
    EXPECT_EQ(pipe->connection(0), up);
}

TEST(CivilPipe, DimensionsShapeAndSlopeComeFromThePartAndTheCentreLine) {
    SmallDrawing d = BuildSmallDrawing();
    // For the circular sizes the height equals the diameter. For the rectangular one the diameter
    // reports the width of 1.2 and the height is separate.
    struct Case {
        PartSize* size;
        double diameter, height;
        std::int32_t shape;
    } cases[] = {{d.circular->sizes()[0], 0.3, 0.3, 2},
                 {d.circular->sizes()[1], 0.375, 0.375, 2},
                 {d.rectangular->sizes()[0], 1.2, 0.6, 3}};
    for (const Case& c : cases) {
        // The plan length is that of a 3-4-5 triangle: 30 and 40 give 50. The slope uses this
        // length and not the slightly longer one in space.
        AutoRef<IPipe> p = AddPipeThroughHost(d.net, c.size, P(0, 0, 100), P(30, 40, 99));
        double diameter = 0, height = 0, slope = 0;
        std::int32_t shape = 0;
        ASSERT_EQ(p->PipeInnerDiameter(&diameter), kHostOk);
        ASSERT_EQ(p->PipeInnerHeight(&height), kHostOk);
        ASSERT_EQ(p->PipeSectionShape(&shape), kHostOk);
        ASSERT_EQ(p->PipeSlope(&slope), kHostOk);
        EXPECT_DOUBLE_EQ(diameter, c.diameter) << standin::ToUtf8(c.size->name());
        EXPECT_DOUBLE_EQ(height, c.height) << standin::ToUtf8(c.size->name());
        EXPECT_EQ(shape, c.shape) << standin::ToUtf8(c.size->name());
        EXPECT_DOUBLE_EQ(slope, 1.0 / 50.0);  // falls 1 over a plan length of 50
    }
    Pipe* rising = d.net->addPipe(d.circular->sizes()[0], {0, 0, 99}, {0, 20, 100}, u"Rising");
    ASSERT_NE(rising, nullptr);
    // Falling counts as positive. This pipe rises 1 over 20, which gives -0.05.
    EXPECT_DOUBLE_EQ(rising->slope(), -0.05);
    // A pipe needs a plan length; points must be arrays of three finite numbers.
    AutoRef<IPipeCollection> pipes;
    ASSERT_EQ(d.net->NetworkPipes(pipes.put()), kHostOk);
    AutoRef<IPipe> none;
    // Both points share x and y and differ only in z, so the plan length is zero.
    EXPECT_EQ(pipes->AddPipe(u"Circ", d.circular->sizes()[0], P(1, 1, 0), P(1, 1, 5), none.put()),
              kHostInvalidArg);
    EXPECT_EQ(
        pipes->AddPipe(u"Circ", d.circular->sizes()[0], Variant::Real(1), P(1, 1, 5), none.put()),
        kHostInvalidArg);
    EXPECT_EQ(
        pipes->AddPipe(u"Circ", d.circular->sizes()[0], P(INFINITY, 1, 0), P(1, 1, 5), none.put()),
        kHostInvalidArg);
    // A refused call hands out no pipe.
    EXPECT_FALSE(none);
}

TEST(CivilPipe, SwapPartMoveAndEndPoints) {
    SmallDrawing d = BuildSmallDrawing();
    Pipe* p = d.net->addPipe(d.circular->sizes()[0], {0, 0, 100}, {10, 0, 99}, u"P");
    Structure* s = d.net->addStructure(d.manhole->sizes()[0], {0, 0, 101}, 0, u"S");
    ASSERT_TRUE(p && s);

    // Another document's parts list with the same names: not this drawing's.
    AutoRef<CivilDocument> foreign = MakeObject<CivilDocument>();
    // Names and dimension match the drawing's own size, so it can be refused only because it is a
    // different object from a different document.
    PartFamily* fc = foreign->addPartsList(u"Standard")
                         ->addFamily(u"Circ", PartDomain::Pipe, kShapeCircularPipe);
    PartSize* foreignSize = fc->addSize(u"300 mm", {{u"PID", 300.0}});

    // The part id and the size must agree, the size must be meant for pipes, and it must belong to
    // a parts list of this drawing.
    struct Case {
        const char* desc;
        std::u16string partId;
        PartSize* size;
        HostStatus expected;
    } cases[] = {
        {"a size of another family of the list", u"Rect", d.rectangular->sizes()[0], kHostOk},
        {"a part id that is not the size's family", u"Circ", d.rectangular->sizes()[0],
         kHostInvalidArg},
        {"a structure size", u"MH", d.manhole->sizes()[0], kHostInvalidArg},
        {"a size of no parts list of the drawing", u"Circ", foreignSize, kHostInvalidArg},
        {"no size", u"Circ", nullptr, kHostInvalidArg},
    };
    for (const Case& c : cases) {
        // Goes back to the second circular size before a case. No case asks for that one, so a
        // refused swap can be told from an accepted one.
        ASSERT_EQ(p->swapPart(u"Circ", d.circular->sizes()[1]), kHostOk);
        EXPECT_EQ(p->SwapPipePart(c.partId, c.size), c.expected) << c.desc;
        EXPECT_EQ(p->size(), c.expected == kHostOk ? c.size : d.circular->sizes()[1]) << c.desc;
    }
    double height = 0;
    // The height is read after the swap and must be that of the new part, 0.6, not the 0.375 of
    // the circular size.
    ASSERT_EQ(p->swapPart(u"Rect", d.rectangular->sizes()[0]), kHostOk);
    ASSERT_EQ(p->PipeInnerHeight(&height), kHostOk);
    EXPECT_DOUBLE_EQ(height, 0.6);

    // A structure may change to another family of the list. Its inner measures follow the new
    // part.
    ASSERT_EQ(s->SwapStructurePart(u"Box", d.chamber->sizes()[0]), kHostOk);
    double diameter = 0, length = 0;
    ASSERT_EQ(s->StructureInnerDiameter(&diameter), kHostOk);
    ASSERT_EQ(s->StructureInnerLength(&length), kHostOk);
    EXPECT_DOUBLE_EQ(diameter, 1.5);
    EXPECT_DOUBLE_EQ(length, 2.0);
    EXPECT_DOUBLE_EQ(s->topLevel(), 101.0);  // levels are kept
    // A pipe's size is refused for a structure, just as a structure's size is for a pipe.
    EXPECT_EQ(s->SwapStructurePart(u"Circ", d.circular->sizes()[0]), kHostInvalidArg);

    // Only the difference of the points counts: (6, 7, 4.5) less (5, 5, 5) is (1, 2, -0.5). The
    // start goes from (0, 0, 100) to (1, 2, 99.5), and the end moves by the same amount.
    ASSERT_EQ(p->MovePipe(P(5, 5, 5), P(6, 7, 4.5)), kHostOk);
    EXPECT_DOUBLE_EQ(p->start().x, 1.0);
    EXPECT_DOUBLE_EQ(p->start().y, 2.0);
    EXPECT_DOUBLE_EQ(p->start().z, 99.5);
    EXPECT_DOUBLE_EQ(p->end().x, 11.0);
    EXPECT_DOUBLE_EQ(p->end().z, 98.5);

    // Unlike a move, this sets both points to the given coordinates.
    ASSERT_EQ(p->SetPipeEndPoints(P(3, 3, 3), P(4, 4, 2)), kHostOk);
    AutoRef<IPoint> start;
    ASSERT_EQ(p->PipeStartPoint(start.put()), kHostOk);
    double x = 0, z = 0;
    ASSERT_EQ(start->PointX(&x), kHostOk);
    ASSERT_EQ(start->PointZ(&z), kHostOk);
    EXPECT_DOUBLE_EQ(x, 3.0);
    EXPECT_DOUBLE_EQ(z, 3.0);
    // Moving the end points must not make a pipe without plan length either.
    EXPECT_EQ(p->SetPipeEndPoints(P(3, 3, 3), P(3, 3, 9)), kHostInvalidArg);

    // The z of the new position becomes the top level. The bottom follows from 100 to 101.
    ASSERT_EQ(s->SetStructureLocation(P(7, 8, 102)), kHostOk);
    AutoRef<IPoint> at;
    ASSERT_EQ(s->StructurePosition(at.put()), kHostOk);
    ASSERT_EQ(at->PointZ(&z), kHostOk);
    EXPECT_DOUBLE_EQ(z, 102.0);
    EXPECT_DOUBLE_EQ(s->bottomLevel(), 101.0);  // the depth is kept

    EXPECT_EQ(p->ResetPipeOption(0), kHostOk);
    EXPECT_EQ(p->resetOption(), 0);
}

TEST(CivilStyle, StylesMustBeOfTheKindAndTheDrawing) {
    SmallDrawing d = BuildSmallDrawing();
    Pipe* p = d.net->addPipe(d.circular->sizes()[0], {0, 0, 100}, {10, 0, 99}, u"P");
    Structure* s = d.net->addStructure(d.manhole->sizes()[0], {0, 0, 101}, 0, u"S");
    AutoRef<CivilDocument> foreign = MakeObject<CivilDocument>();
    // The right kind of style but from another document, so only where it belongs can be the
    // reason for the refusal.
    Style* foreignStyle = foreign->addStyle(StyleKind::Pipe, u"Storm");
    EXPECT_EQ(p->SetPipeStyle(d.otherPipeStyle), kHostOk);
    EXPECT_EQ(p->SetPipeStyle(d.structureStyle), kHostInvalidArg);
    EXPECT_EQ(p->SetPipeStyle(foreignStyle), kHostInvalidArg);
    EXPECT_EQ(s->SetStructureStyle(d.pipeStyle), kHostInvalidArg);
    EXPECT_EQ(s->SetStructureStyle(nullptr), kHostInvalidArg);
    // The structure keeps the default style it was created with, since both attempts were refused.
    EXPECT_EQ(s->style(), d.structureStyle);
    AutoRef<IStyle> style;
    ASSERT_EQ(p->PipeStyle(style.put()), kHostOk);
    EXPECT_EQ(style.get(), d.otherPipeStyle);

    // The root comes as a plain automation object, so its interface has to be queried before the
    // settings can be reached.
    AutoRef<IAutoObject> rootObject;
    ASSERT_EQ(d.doc->PipeRoot(rootObject.put()), kHostOk);
    AutoRef<IPipeRoot> root;
    ASSERT_EQ(rootObject.QueryTo(root), kHostOk);
    AutoRef<IPipeSettings> settings;
    AutoRef<IStyleDefaults> defaults;
    AutoRef<IStyle> byDefault;
    ASSERT_EQ(root->PipeSettings(settings.put()), kHostOk);
    ASSERT_EQ(settings->StyleDefaults(defaults.put()), kHostOk);
    ASSERT_EQ(defaults->DefaultStructureStyle(byDefault.put()), kHostOk);
    AutoString name;
    ASSERT_EQ(byDefault->StyleName(&name), kHostOk);
    EXPECT_EQ(name, u"Manhole");
    // The defaults object was fetched before this change and must still see it, so it reads the
    // document and not a copy.
    d.doc->setDefaultStyle(StyleKind::Pipe, nullptr);
    EXPECT_EQ(defaults->DefaultPipeStyle(byDefault.put()), kHostFail);
}

TEST(CivilParts, PartDataRecordsHoldTheFieldsAndThePartId) {
    SmallDrawing d = BuildSmallDrawing();
    AutoRef<IStructure> s = AddStructureThroughHost(d.net, d.manhole->sizes()[0], P(0, 0, 10));
    AutoRef<IPartDataRecord> record;
    ASSERT_EQ(s->StructurePartData(record.put()), kHostOk);
    // The part id is offered as a field beside the dimensions. A field that this part does not
    // have is refused: PID belongs to circular pipes, not to manholes.
    struct Case {
        std::u16string field;
        HostStatus status;
        VariantType type;
        double number;
        std::u16string text;
    } cases[] = {{u"PrtID", kHostOk, VariantType::String, 0, u"MH"},
                 {u"SID", kHostOk, VariantType::Double, 1200.0, u""},
                 {u"MaxDepth", kHostOk, VariantType::Double, 3000.0, u""},
                 {u"PID", kHostInvalidArg, VariantType::Empty, 0, u""}};
    for (const Case& c : cases) {
        AutoRef<IPartDataField> field;
        ASSERT_EQ(record->DataField(c.field, field.put()), c.status) << standin::ToUtf8(c.field);
        // A refused field gives no object, so there is no value to read.
        if (c.status != kHostOk) continue;
        Variant v;
        ASSERT_EQ(field->FieldValue(&v), kHostOk);
        EXPECT_EQ(v.type, c.type);
        // Both members are compared for either type, so the one that is not in use must stay at
        // zero or empty.
        EXPECT_EQ(v.real, c.number);
        EXPECT_EQ(v.text, c.text);
    }
    // The refusals of sizes a family cannot have.
    struct SizeCase {
        // A size needs the dimensions its shape calls for. They must be positive and finite, the
        // depth range must not be reversed, and a part id given in the data must be the family's
        // own.
        const char* desc;
        PartFamily* family;
        PartData data;
    } refused[] = {
        {"circular without PID", d.circular, {{u"PIW", 300.0}}},
        {"a dimension of zero", d.circular, {{u"PID", 0.0}}},
        {"rectangular without PIH", d.rectangular, {{u"PIW", 300.0}}},
        {"box without SIL", d.chamber, {{u"SIW", 300.0}}},
        {"an inverted depth range",
         d.manhole,
         {{u"SID", 1500.0}, {u"MinDepth", 2.0}, {u"MaxDepth", 1.0}}},
        {"another part id", d.manhole, {{u"SID", 1500.0}, {u"PrtID", std::u16string(u"Other")}}},
        {"a number that is not finite", d.manhole, {{u"SID", 1500.0}, {u"X", INFINITY}}},
    };
    // Refusals are reported by a null pointer and not by a status.
    for (const SizeCase& c : refused)
        EXPECT_EQ(c.family->addSize(u"new", c.data), nullptr) << c.desc;
    // The diameter differs, but the name alone decides.
    EXPECT_EQ(d.circular->addSize(u"300 mm", {{u"PID", 310.0}}), nullptr) << "a taken size name";
    EXPECT_EQ(d.list->addFamily(u"Circ", PartDomain::Pipe, kShapeCircularPipe), nullptr);
    // The name X is free. The refusal comes from pairing the pipe domain with a structure's shape.
    EXPECT_EQ(d.list->addFamily(u"X", PartDomain::Pipe, kShapeBoxStructure), nullptr);
}

TEST(CivilFaults, AnInjectedFaultFailsTheCallAndLeavesOutArgumentsAlone) {
    SmallDrawing d = BuildSmallDrawing();
    Pipe* p1 = d.net->addPipe(d.circular->sizes()[0], {0, 0, 100}, {10, 0, 99}, u"P1");
    Pipe* p2 = d.net->addPipe(d.circular->sizes()[0], {10, 0, 99}, {20, 0, 98}, u"P2");

    // Tied to the object, so the same call on the second pipe still works.
    standin::SetFault("PipeName", p1);
    AutoString name = u"untouched";
    EXPECT_EQ(p1->PipeName(&name), kHostFail);
    EXPECT_EQ(name, u"untouched");
    EXPECT_EQ(p2->PipeName(&name), kHostOk);
    EXPECT_EQ(name, u"P2");

    // Tied to the name the pipe has when the call is made. The rename fails and the pipe goes on
    // being P2, which the next rule relies on.
    standin::SetFaultForName("SetPipeName", u"P2");
    EXPECT_EQ(p2->SetPipeName(u"Renamed"), kHostFail);
    EXPECT_EQ(p2->name(), u"P2");

    standin::SetFaultForName("PipeInnerDiameter", u"P2");
    // A value that no pipe could have, so any write to it would show.
    double diameter = -1;
    EXPECT_EQ(p2->PipeInnerDiameter(&diameter), kHostFail);
    EXPECT_EQ(diameter, -1);

    // The second ItemAt of the collection fails, once.
    AutoRef<IPipeCollection> pipes;
    ASSERT_EQ(d.net->NetworkPipes(pipes.put()), kHostOk);
    // The last two arguments are the number of the first call to fail and how many calls fail. The
    // first and third calls therefore succeed.
    standin::SetFault("ItemAt", pipes.get(), 2, 1);
    AutoRef<IPipe> item;
    EXPECT_EQ(pipes->ItemAt(Variant::Int(0), item.put()), kHostOk);
    EXPECT_EQ(pipes->ItemAt(Variant::Int(1), item.put()), kHostFail);
    // The holder gave up the pipe from the first call when it was passed out again, so after the
    // failure it is empty and does not keep the old item.
    EXPECT_FALSE(item);
    EXPECT_EQ(pipes->ItemAt(Variant::Int(1), item.put()), kHostOk);
    EXPECT_EQ(item.get(), p2);

    // A point fails by the name of the object it came from.
    standin::SetFaultForName("PointX", u"P2");
    // Both pipes hand out a start point, but only the point of P2 refuses to be read. Without the
    // fault it would give 10.
    for (Pipe* p : {p1, p2}) {
        AutoRef<IPoint> start;
        ASSERT_EQ(p->PipeStartPoint(start.put()), kHostOk);
        double x = -1;
        EXPECT_EQ(start->PointX(&x), p == p2 ? kHostFail : kHostOk) << standin::ToUtf8(p->name());
        EXPECT_EQ(x, p == p2 ? -1.0 : 0.0);
    }

    standin::SetFault("QueryInterface", p1);
    AutoRef<IPipe> queried;
    // The query itself is the failing call here, so even an object that does have the interface is
    // refused.
    EXPECT_EQ(AutoRef<IAutoObject>::Share(p1).QueryTo(queried), kHostFail);
    // Faults apply to the whole process and would reach into the tests that follow.
    standin::ClearFaults();
}

// The collections an owner hands out: the same object while it is held, the
// owner's live list when counted, and fault rules by name matched against the
// owner's name (a network's current name, a family's part id; the
// document's collections give none, whatever their items are called).
TEST(CivilCollections, FollowTheirOwnerAndAnswerFaultsByItsName) {
    SmallDrawing d = BuildSmallDrawing();
    AutoRef<INetworkCollection> networks;
    AutoRef<IPipeCollection> pipes;
    AutoRef<IStructureCollection> structures;
    AutoRef<IStyleCollection> pipeStyles;
    AutoRef<IPartSizeList> sizes;
    AutoRef<IAutoObject> rootObject;
    AutoRef<IPipeRoot> root;
    AutoRef<IPartsListCollection> lists;
    // The collections are held for the whole loop below. Without that, the owner would be free to
    // make a new one when asked again.
    ASSERT_EQ(d.doc->PipeNetworks(networks.put()), kHostOk);
    ASSERT_EQ(d.net->NetworkPipes(pipes.put()), kHostOk);
    ASSERT_EQ(d.net->NetworkStructures(structures.put()), kHostOk);
    ASSERT_EQ(d.doc->PipeStyles(pipeStyles.put()), kHostOk);
    ASSERT_EQ(d.circular->FamilySizes(sizes.put()), kHostOk);
    ASSERT_EQ(d.doc->PipeRoot(rootObject.put()), kHostOk);
    ASSERT_EQ(rootObject.QueryTo(root), kHostOk);
    ASSERT_EQ(root->PartsLists(lists.put()), kHostOk);

    // Asks the owner again and tells whether it gave the held object.
    auto same = [](auto& held, auto give) {
        // A fresh holder is used, so the object compared really comes from the second request and
        // not from the held one.
        std::remove_reference_t<decltype(held)> again;
        return give(again.put()) == kHostOk && again.get() == held.get();
    };
    struct Case {
        const char* desc;
        // The operation name the fault rule has to use. The size list counts with SizeCount, the
        // others with ItemCount.
        const char* countOperation;
        std::function<HostStatus(std::int32_t*)> count;
        std::function<bool()> givenAgain;
        std::function<void()> addItem;
        // For networks, pipe styles and parts lists the rule carries an item's name and must not
        // match. For the others it carries the owner's name and must.
        std::u16string rule;  // a rule by name for the count operation
        HostStatus underRule;
    } cases[] = {
        {"networks", "ItemCount", [&](std::int32_t* n) { return networks->ItemCount(n); },
         [&] {
             return same(networks, [&](INetworkCollection** o) { return d.doc->PipeNetworks(o); });
         },
         [&] { d.doc->addNetwork(u"Foul"); }, u"Storm", kHostOk},
        {"pipes", "ItemCount", [&](std::int32_t* n) { return pipes->ItemCount(n); },
         [&] { return same(pipes, [&](IPipeCollection** o) { return d.net->NetworkPipes(o); }); },
         [&] {
             d.net->addPipe(d.circular->sizes()[0], {0, 0, 1}, {5, 0, 1});
         },
         u"Storm", kHostFail},
        {"structures", "ItemCount", [&](std::int32_t* n) { return structures->ItemCount(n); },
         [&] {
             return same(structures,
                         [&](IStructureCollection** o) { return d.net->NetworkStructures(o); });
         },
         [&] {
             d.net->addStructure(d.manhole->sizes()[0], {0, 0, 10});
         },
         u"Storm", kHostFail},
        {"pipe styles", "ItemCount", [&](std::int32_t* n) { return pipeStyles->ItemCount(n); },
         [&] {
             return same(pipeStyles, [&](IStyleCollection** o) { return d.doc->PipeStyles(o); });
         },
         [&] { d.doc->addStyle(StyleKind::Pipe, u"New"); }, u"Storm", kHostOk},
        {"sizes", "SizeCount", [&](std::int32_t* n) { return sizes->SizeCount(n); },
         [&] { return same(sizes, [&](IPartSizeList** o) { return d.circular->FamilySizes(o); }); },
         [&] {
             d.circular->addSize(u"450 mm", {{u"PID", 450.0}});
         },
         u"Circ", kHostFail},
        {"parts lists", "ItemCount", [&](std::int32_t* n) { return lists->ItemCount(n); },
         [&] { return same(lists, [&](IPartsListCollection** o) { return root->PartsLists(o); }); },
         [&] { d.doc->addPartsList(u"Other"); }, u"Standard", kHostOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // The rule set at the end of the previous case would still apply and could make the first
        // count fail.
        standin::ClearFaults();
        EXPECT_TRUE(c.givenAgain());
        std::int32_t before = -1, after = -1;
        ASSERT_EQ(c.count(&before), kHostOk);
        // Added through the owner while the collection is already held. The count has to go up by
        // one, which shows that it is no copy.
        c.addItem();
        ASSERT_EQ(c.count(&after), kHostOk);
        EXPECT_EQ(after, before + 1);
        standin::SetFaultForName(c.countOperation, c.rule);
        std::int32_t underRule = -1;
        EXPECT_EQ(c.count(&underRule), c.underRule);
        // When the rule matches, the marker -1 must still be there, since a failing call does not
        // write its result.
        EXPECT_EQ(underRule, c.underRule == kHostOk ? after : -1);
    }

    // A network's collections answer to its name of the moment.
    standin::ClearFaults();
    // The rule for the old name must stop working and the one for the new name must start, on the
    // collection that was handed out before the rename.
    ASSERT_EQ(d.net->setName(u"Renamed"), kHostOk);
    standin::SetFaultForName("ItemAt", u"Storm");
    AutoRef<IPipe> pipe;
    // The pipe read here was added by the pipes case of the loop above.
    EXPECT_EQ(pipes->ItemAt(Variant::Int(0), pipe.put()), kHostOk);
    standin::SetFaultForName("ItemAt", u"Renamed");
    EXPECT_EQ(pipes->ItemAt(Variant::Int(0), pipe.put()), kHostFail);
    standin::ClearFaults();

    // Given up, a collection leaves its owner free to make a new one.
    sizes.reset();
    std::int32_t count = -1;
    ASSERT_EQ(d.circular->FamilySizes(sizes.put()), kHostOk);
    ASSERT_EQ(sizes->SizeCount(&count), kHostOk);
    // Two sizes came with the drawing and the loop added "450 mm". The new list shows the same
    // family.
    EXPECT_EQ(count, 3);
}

TEST(CivilReferences, ObjectsAreCountedSharedAndOutliveTheirRemoval) {
    SmallDrawing d = BuildSmallDrawing();
    Pipe* p = d.net->addPipe(d.circular->sizes()[0], {0, 0, 100}, {10, 0, 99}, u"P");
    // Later counts are compared with this one, so the test need not know how many references the
    // document itself holds.
    std::uint32_t held = p->referenceCount();

    AutoRef<IPipeCollection> pipes, again;
    ASSERT_EQ(d.net->NetworkPipes(pipes.put()), kHostOk);
    ASSERT_EQ(d.net->NetworkPipes(again.put()), kHostOk);
    EXPECT_EQ(pipes.get(), again.get());
    AutoRef<IPipe> first, second;
    ASSERT_EQ(pipes->ItemAt(Variant::Int(0), first.put()), kHostOk);
    ASSERT_EQ(pipes->ItemAt(Variant::Int(0), second.put()), kHostOk);
    EXPECT_EQ(first.get(), second.get());
    // Both requests gave the same pipe, and each holder counts for one reference.
    EXPECT_EQ(p->referenceCount(), held + 2);
    second.reset();
    EXPECT_EQ(p->referenceCount(), held + 1);
    EXPECT_EQ(pipes->ItemAt(Variant::Int(1), second.put()), kHostInvalidArg);
    // An index must be a number. The text "0" is not converted, although item 0 exists.
    EXPECT_EQ(pipes->ItemAt(Variant::Text(u"0"), second.put()), kHostInvalidArg);

    // Removed from its network, the pipe lives on while referenced.
    ASSERT_TRUE(d.net->removePipe(p));
    // The reference of the network is gone and only the one in first remains.
    EXPECT_EQ(p->referenceCount(), 1u);
    AutoString name;
    EXPECT_EQ(first->PipeName(&name), kHostOk);
    EXPECT_EQ(name, u"P");
    // Reading still works, but a name has to be checked against those of a network, and this pipe
    // no longer has one.
    EXPECT_EQ(first->SetPipeName(u"Q"), kHostFail);
    std::int32_t count = -1;
    ASSERT_EQ(pipes->ItemCount(&count), kHostOk);
    // The collection held since before the removal shows the network as it is now.
    EXPECT_EQ(count, 0);

    // A network held by the module outlives a new drawing; its collection works.
    AutoRef<INetwork> held2 = AutoRef<INetwork>::Share(d.net);
    // Replaces the drawing while the network and its pipe collection are still referenced here.
    // Neither may be left pointing at something destroyed.
    ResetActiveDocument();
    AutoString netName;
    EXPECT_EQ(held2->NetworkName(&netName), kHostOk);
    EXPECT_EQ(netName, u"Storm");
    EXPECT_EQ(held2->SetNetworkName(u"Other"), kHostFail);  // no longer in a document
    EXPECT_EQ(pipes->ItemCount(&count), kHostOk);
}

}  // namespace
