// Default names of new pipes and structures, and the points the host hands
// out, as operations on a network change them.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "standin/civil/name_index.h"

namespace {

using namespace civiltest;

// Widens byte by byte, which is right for ASCII only; a UTF-8 sequence would come out as several
// wrong characters.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// With base "Pipe" and 4 this gives "Pipe - (4)": one space on each side of the hyphen and no
// leading zeros.
std::u16string DefaultName(const char* base, unsigned n) {
    return U(std::string(base) + " - (" + std::to_string(n) + ")");
}

// The least free default name, found by trying every number in turn.
template <class Names>
std::u16string LeastFreeByTrying(const char* base, const Names& names) {
    // Needs no upper limit, since a finite set leaves some number free. With 1, 2 and 3 in use it
    // returns the name with 4. It shares no code with DefaultNameNumbers, so the two can be
    // checked against each other.
    for (unsigned n = 1;; ++n)
        if (!names.count(DefaultName(base, n))) return DefaultName(base, n);
}

TEST(DefaultNameNumbers, OnlyTheExactDefaultFormTakesANumber) {
    const std::u16string lookalikes[] = {
        u"Pipe - (04)",         u"Pipe - (0)",           u"Pipe -(4)",
        u"Pipe - (4) ",         u"pipe - (4)",           u"Pipe - (4",
        u"Pipe - ()",           u"Pipe - (4a)",          u"Pipe - (+4)",
        u"Pipe - ( 4)",         u"Pipe  - (4)",          u"Structure - (4)",
        u"Pipe - (4294967300)", u"Pipe - (99999999999)", u"Pipe - (4)(4)",
        u"Pipe - (\u096A)"};
    for (const std::u16string& lookalike : lookalikes) {
        DefaultNameNumbers numbers(u"Pipe");
        std::set<std::u16string> names = {lookalike};
        for (unsigned n = 1; n <= 3; ++n) names.insert(DefaultName("Pipe", n));
        for (const auto& name : names) numbers.take(name);
        EXPECT_EQ(numbers.leastFreeName(), LeastFreeByTrying("Pipe", names))
            << standin::ToUtf8(lookalike);
        names.erase(lookalike);
        numbers.release(lookalike);
        EXPECT_EQ(numbers.leastFreeName(), LeastFreeByTrying("Pipe", names))
            << standin::ToUtf8(lookalike);
    }
}

// Compares the index with the plain search after each of 4000 random changes.
TEST(DefaultNameNumbers, RunsFollowTakesAndReleasesInAnyOrder) {
    // Names near the default form and far apart, taken and given up at random.
    std::vector<std::u16string> pool;
    for (unsigned n = 1; n <= 40; ++n) pool.push_back(DefaultName("Pipe", n));
    // 100 stands apart from the block 1 to 40, and the other two sit at the top of 32 bits, where
    // adding one to 4294967295 wraps to 0.
    for (unsigned n : {100u, 4294967294u, 4294967295u}) pool.push_back(DefaultName("Pipe", n));
    pool.push_back(u"Pipe - (007)");
    pool.push_back(u"P1");
    // A fixed seed gives the same sequence on each run, so the step number in a failure message
    // can be reproduced.
    std::mt19937 random(7);
    DefaultNameNumbers numbers(u"Pipe");
    std::set<std::u16string> names;
    for (int step = 0; step < 4000; ++step) {
        const std::u16string& name = pool[random() % pool.size()];
        // The insert succeeds only if the name was not in use. A name is therefore never taken
        // twice in a row, nor released while free.
        if (names.insert(name).second) {
            numbers.take(name);
        } else {
            names.erase(name);
            numbers.release(name);
        }
        ASSERT_EQ(numbers.leastFreeName(), LeastFreeByTrying("Pipe", names)) << "step " << step;
    }
}

// Unnamed objects get the least free default name while objects are added,
// renamed and removed through the C++ interface and automation.
TEST(CivilNames, DefaultNamesFollowAddsRenamesAndRemovals) {
    SmallDrawing d = BuildSmallDrawing();
    PartSize* pipeSize = d.circular->sizes()[0];
    PartSize* mhSize = d.manhole->sizes()[0];
    std::mt19937 random(11);
    auto pipeNames = [&] {
        std::set<std::u16string> names;
        for (Pipe* p : d.net->pipes()) names.insert(p->name());
        return names;
    };
    auto structureNames = [&] {
        std::set<std::u16string> names;
        for (Structure* s : d.net->structures()) names.insert(s->name());
        return names;
    };
    for (int step = 0; step < 600; ++step) {
        const double x = step;
        switch (random() % 6) {
        case 0:
        case 1: {
            std::u16string expected = LeastFreeByTrying("Pipe", pipeNames());
            Pipe* p = d.net->addPipe(pipeSize, {x, 0, 100}, {x + 5, 0, 99});
            ASSERT_TRUE(p);
            ASSERT_EQ(p->name(), expected) << "step " << step;
            break;
        }
        case 2: {
            std::u16string expected = LeastFreeByTrying("Structure", structureNames());
            Structure* s = d.net->addStructure(mhSize, {x, 1, 101});
            ASSERT_TRUE(s);
            ASSERT_EQ(s->name(), expected) << "step " << step;
            break;
        }
        case 3: {  // a rename to a default name or away from one
            auto pipes = d.net->pipes();
            if (pipes.empty()) break;
            Pipe* p = pipes[random() % pipes.size()];
            std::u16string name =
                random() % 2 ? DefaultName("Pipe", static_cast<unsigned>(random() % 30 + 1))
                             : U("P" + std::to_string(step));
            HostStatus expected =
                d.net->findPipe(name) && d.net->findPipe(name) != p ? kHostFail : kHostOk;
            ASSERT_EQ(p->SetPipeName(name), expected);
            break;
        }
        case 4: {
            auto structures = d.net->structures();
            if (structures.empty()) break;
            Structure* s = structures[random() % structures.size()];
            std::u16string name =
                random() % 2 ? DefaultName("Structure", static_cast<unsigned>(random() % 30 + 1))
                             : U("S" + std::to_string(step));
            HostStatus expected =
                d.net->findStructure(name) && d.net->findStructure(name) != s ? kHostFail : kHostOk;
            ASSERT_EQ(s->SetStructureName(name), expected);
            break;
        }
        case 5: {
            auto pipes = d.net->pipes();
            auto structures = d.net->structures();
            if (!pipes.empty()) {
                ASSERT_TRUE(d.net->removePipe(pipes[random() % pipes.size()]));
            }
            if (!structures.empty() && random() % 2) {
                ASSERT_TRUE(d.net->removeStructure(structures[random() % structures.size()]));
            }
            break;
        }
        }
    }
    // Each name found by the index is the object's own.
    for (Pipe* p : d.net->pipes()) EXPECT_EQ(d.net->findPipe(p->name()), p);
    for (Structure* s : d.net->structures()) EXPECT_EQ(d.net->findStructure(s->name()), s);
}

// Starts from -1, which no caller expects, so a call that fails to write x also fails the
// comparison. EXPECT is used because ASSERT cannot return from a function with a result.
double ReadX(IPoint* point) {
    double x = -1;
    EXPECT_EQ(point->PointX(&x), kHostOk);
    return x;
}

TEST(CivilPoints, APointIsASnapshotWhileHeldAndReusedOnceReleased) {
    SmallDrawing d = BuildSmallDrawing();
    Pipe* pipe = d.net->addPipe(d.circular->sizes()[0], {1, 0, 100}, {10, 0, 99}, u"P1");
    ASSERT_TRUE(pipe);

    AutoRef<IPoint> held;
    ASSERT_EQ(pipe->PipeStartPoint(held.put()), kHostOk);
    ASSERT_EQ(pipe->SetPipeEndPoints(P(2, 0, 100), P(10, 0, 99)), kHostOk);
    AutoRef<IPoint> again;
    ASSERT_EQ(pipe->PipeStartPoint(again.put()), kHostOk);
    // The first point is still held, so the second call has to hand out another object; reusing
    // the first would change x under its holder.
    EXPECT_NE(again.get(), held.get());  // the held point keeps its snapshot
    EXPECT_EQ(ReadX(held.get()), 1.0);
    EXPECT_EQ(ReadX(again.get()), 2.0);

    // Released, a point is handed out again with the coordinates of now.
    IPoint* reused = again.get();
    again.reset();
    held.reset();
    ASSERT_EQ(pipe->SetPipeEndPoints(P(3, 0, 100), P(10, 0, 99)), kHostOk);
    ASSERT_EQ(pipe->PipeStartPoint(again.put()), kHostOk);
    EXPECT_EQ(again.get(), reused);
    EXPECT_EQ(ReadX(again.get()), 3.0);
    // The start point is still held here, and the end must come as an object of its own.
    AutoRef<IPoint> end;
    ASSERT_EQ(pipe->PipeEndPoint(end.put()), kHostOk);
    EXPECT_NE(end.get(), again.get());
    EXPECT_EQ(ReadX(end.get()), 10.0);
    // Released so that the next call is free to hand out the same object again.
    again.reset();

    // A reused point carries the object's name of now for rules by name.
    ASSERT_EQ(pipe->SetPipeName(u"P2"), kHostOk);
    // The rule names the old name, so a reused point that still carried "P1" would fail in the
    // next read.
    standin::SetFaultForName("PointX", u"P1");
    ASSERT_EQ(pipe->PipeStartPoint(again.put()), kHostOk);
    EXPECT_EQ(again.get(), reused);
    double x = -1;
    EXPECT_EQ(again->PointX(&x), kHostOk);
    standin::SetFaultForName("PointX", u"P2");
    EXPECT_EQ(again->PointX(&x), kHostFail);
    // Faults are shared state, and a rule left behind would reach into later tests.
    standin::ClearFaults();
}

TEST(CivilPoints, PointsOutliveTheirObjects) {
    SmallDrawing d = BuildSmallDrawing();
    Structure* s = d.net->addStructure(d.manhole->sizes()[0], {4, 5, 101}, 0, u"MH1");
    Pipe* p = d.net->addPipe(d.circular->sizes()[0], {4, 5, 100}, {10, 5, 99}, u"P1");
    ASSERT_TRUE(s && p);
    AutoRef<IPoint> position, start;
    ASSERT_EQ(s->StructurePosition(position.put()), kHostOk);
    ASSERT_EQ(p->PipeStartPoint(start.put()), kHostOk);
    // Pipe, structure and then the whole document go while the points are held, so the points must
    // carry their coordinates themselves and not read them from the object.
    ASSERT_TRUE(d.net->removeStructure(s));
    ASSERT_TRUE(d.net->removePipe(p));
    ResetActiveDocument();
    EXPECT_EQ(ReadX(position.get()), 4.0);
    EXPECT_EQ(ReadX(start.get()), 4.0);
    double z = 0;
    EXPECT_EQ(position->PointZ(&z), kHostOk);
    EXPECT_EQ(z, 101.0);
}

}  // namespace
