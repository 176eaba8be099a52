// The civil session against the stand-in host: connection outcomes, the
// states they leave, name lists, selections and the finds with their
// tolerances and their effect on the current network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ui.h"
#include "parts/civil_session.h"
#include "tests/session/host_setup.h"
#include "tests/session/standard_parts.h"

namespace sc = standin::civil;
using Names = std::vector<std::u16string>;

namespace {

// A small drawing: one parts list with a structure and a pipe size.
struct Drawing : testhost::StandardParts {
    sc::Network* AddNetwork(const std::u16string& name) { return doc.addNetwork(name); }
    // The elevation can be a constant because the finds take plan points.
    sc::Structure* AddStructure(sc::Network* n, const std::u16string& name, double x, double y) {
        return n->addStructure(structureSize, {x, y, 10.0}, 0.0, name);
    }
    // `from` becomes the pipe's start and `to` its end, which matters to the tests on direction.
    // The elevations 9.0 and 8.9 play no part in the searches.
    sc::Pipe* AddPipe(sc::Network* n, const std::u16string& name, PlanPoint from, PlanPoint to) {
        return n->addPipe(pipeSize, {from.x, from.y, 9.0}, {to.x, to.y, 8.9}, name);
    }
};

std::u16string NameOf(INetwork* network) {
    AutoString name;
    if (!network || network->NetworkName(&name) != kHostOk) return u"<none>";
    return name;
}

// A CivilSession connects in its constructor, so the order of setup decides what a test covers. A
// drawing or fault set up before the session affects connecting; a fault set afterwards affects
// only the calls that follow. The session's public references are checked along with the return
// values. Selections and finds return 1 or 0, while the name lists return the number of names
// added, or -1 when an item could not be read.
class CivilSessionTest : public ::testing::Test {
protected:
    void SetUp() override { testhost::ResetHost(); }
    void TearDown() override { standin::ClearFaults(); }
};

}  // namespace

TEST_F(CivilSessionTest, EachConnectionOutcomeShowsAtMostOneMessage) {
    using State = sc::HostObjectState;
    struct Case {
        const char* desc;
        bool registerProgId;
        // The states stand for the host, the pipe application, the land application and the active
        // document, in that order. Those left out keep their default, so {} makes everything
        // available.
        sc::HostSettings settings;
        const char16_t* message;  // null: none
        // The two flags are separate stages. Without a usable document the session is still
        // connected (1) but not initialised (0); without one of the applications both are 0.
        int connected;
        int initialised;
    };
    // clang-format off
    const Case cases[] = {
        {"ProgID not registered", false, {}, u"No Corvanta Telvane 1!", 0, 0},
        {"host not running", true, {State::Missing}, u"No Corvanta Telvane 1!", 0, 0},
        {"host without interface", true, {State::NoInterface}, u"No Corvanta Telvane 1!", 0, 0},
        {"civil product not loaded", true, {State::Available, State::Missing}, nullptr, 0, 0},
        {"pipe application without interface", true, {State::Available, State::NoInterface},
         u"No Corvanta Telvane Sorvik!", 0, 0},
        {"land application missing", true,
         {State::Available, State::Available, State::Missing}, nullptr, 0, 0},
        {"land application without interface", true,
         {State::Available, State::Available, State::NoInterface}, u"No Corvanta Telvane Sorvik!",
         0, 0},
        {"no active document", true,
         {State::Available, State::Available, State::Available, State::Missing}, nullptr, 1, 0},
        {"active document without interface", true,
         {State::Available, State::Available, State::Available, State::NoInterface}, nullptr, 1, 0},
        {"everything available", true, {}, nullptr, 1, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        testhost::ResetHost();
        if (!c.registerProgId) testhost::LoadRegistry(testhost::BaseRegistry(false));
        // The settings must be in place before the session is built, since its constructor makes
        // the connection attempt.
        sc::SetHostSettings(c.settings);
        Drawing drawing;
        drawing.AddNetwork(u"Net");
        // Taken before the session exists. The inner block then destroys the session and the
        // structure reference, so the count must be back at this value after it.
        const std::uint32_t references = drawing.doc.referenceCount();
        {
            CivilSession session;
            EXPECT_EQ(session.connected, c.connected);
            EXPECT_EQ(session.initialised, c.initialised);
            // A failed attempt keeps nothing: when only the land application is missing, the host
            // was reached, yet its reference must be empty.
            EXPECT_EQ(static_cast<bool>(session.hostApplication), c.connected == 1);
            const auto& boxes = standin::MessageBoxesShown();
            if (c.message) {
                // Has to be an ASSERT, because the next lines index the first box.
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, c.message);
                EXPECT_EQ(boxes[0].flags, kMbIconError | kMbOk);
            } else {
                EXPECT_TRUE(boxes.empty());
            }
            // A second attempt does nothing once connected, and never retries silently.
            EXPECT_EQ(session.ConnectToHost(), c.connected);

            Names names;
            EXPECT_EQ(session.GetNetworkNames(names), c.connected == 1 && c.initialised ? 1 : 0);
            // The drawing has one network, so index 0 is valid in every case and the result
            // depends on initialisation alone.
            EXPECT_EQ(session.SelectNetworkByIndex(0), c.initialised);
            AutoRef<IStructure> structure;
            EXPECT_EQ(session.FindStructureAt({0, 0}, structure), 0);
        }
        // Every reference the session held has been given up.
        EXPECT_EQ(drawing.doc.referenceCount(), references);
    }
}

TEST_F(CivilSessionTest, MissingDocumentCollectionsLeaveTheSessionConnected) {
    struct Case {
        const char* fault;
        int networkCount;  // GetNetworkNames: the networks obtained before the stop
    };
    // Without the network collection no names can be listed. When the pipe root or the parts lists
    // fail, the networks are already held, so both names are still returned although the session
    // is not initialised.
    const Case cases[] = {{"PipeNetworks", 0}, {"PipeRoot", 2}, {"PartsLists", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        testhost::ResetHost();
        Drawing drawing;
        drawing.AddNetwork(u"First");
        drawing.AddNetwork(u"Second");
        standin::SetFault(c.fault);
        CivilSession session;
        EXPECT_EQ(session.connected, 1);
        EXPECT_EQ(session.initialised, 0);
        EXPECT_FALSE(session.pipeDocument);
        Names names;
        EXPECT_EQ(session.GetNetworkNames(names), c.networkCount);
        EXPECT_EQ(names.size(), static_cast<std::size_t>(c.networkCount));
        Names lists;
        EXPECT_EQ(session.GetPartsListNames(lists), 0);
        // Listing and selecting have different conditions: First may be in the list just read and
        // still cannot be selected, because the session is not initialised.
        EXPECT_EQ(session.SelectNetworkByName(u"First"), 0);
        EXPECT_EQ(session.CreateNetwork(u"Third"), 0);
        // The refused creation must not have reached the host either: the document still has its
        // two networks.
        EXPECT_EQ(drawing.doc.networks().size(), 2u);
        EXPECT_TRUE(standin::MessageBoxesShown().empty());
    }
}

TEST_F(CivilSessionTest, MissingStylesDoNotPreventInitialisation) {
    Drawing drawing;
    drawing.doc.addStyle(sc::StyleKind::Pipe, u"P");
    // Only the structure styles are withheld. Initialisation must still succeed and the pipe
    // styles must stay readable, so a missing style collection costs no more than its own list.
    standin::SetFault("StructureStyles");
    CivilSession session;
    EXPECT_EQ(session.initialised, 1);
    Names pipeStyles, structureStyles;
    EXPECT_EQ(session.GetPipeStyleNames(pipeStyles), 1);
    EXPECT_EQ(session.GetStructureStyleNames(structureStyles), 0);
    EXPECT_TRUE(structureStyles.empty());
}

TEST_F(CivilSessionTest, DisconnectGivesUpTheApplicationsOnce) {
    CivilSession session;
    ASSERT_EQ(session.connected, 1);
    EXPECT_EQ(sc::ApplicationFlag(), kAutoTrue);
    EXPECT_EQ(session.Disconnect(), 0);
    EXPECT_FALSE(session.hostApplication);
    EXPECT_FALSE(session.pipeApplication);
    EXPECT_FALSE(session.landApplication);
    // The references are already empty here, so a repeated call has nothing to release. The return
    // value is 0 both times and says nothing about whether there was a connection.
    EXPECT_EQ(session.Disconnect(), 0);
    Names names;
    EXPECT_EQ(session.GetNetworkNames(names), 0);
}

TEST_F(CivilSessionTest, ListWithAnUnreadableItemReturnsMinusOneAndKeepsTheOthers) {
    Drawing drawing;
    drawing.AddNetwork(u"A");
    drawing.AddNetwork(u"B");
    drawing.AddNetwork(u"C");
    drawing.doc.addStyle(sc::StyleKind::Structure, u"S1");
    drawing.doc.addStyle(sc::StyleKind::Structure, u"S2");
    CivilSession session;
    standin::SetFaultForName("NetworkName", u"B");
    // The second structure style cannot be fetched.
    standin::SetFault("ItemAt", session.structureStyles.get(), 2, 1);

    // The entry already in the list shows that names are appended and the caller's content is left
    // in place.
    Names networks{u"kept"};
    // -1 takes the place of the count, so a caller who wants the number of names must look at the
    // list: A and C were added, and only B is absent.
    EXPECT_EQ(session.GetNetworkNames(networks), -1);
    EXPECT_EQ(networks, (Names{u"kept", u"A", u"C"}));
    Names styles;
    EXPECT_EQ(session.GetStructureStyleNames(styles), -1);
    EXPECT_EQ(styles, (Names{u"S1"}));
}

TEST_F(CivilSessionTest, DefaultStyleNamesFollowTheSettings) {
    Drawing drawing;
    sc::Style* pipeStyle = drawing.doc.addStyle(sc::StyleKind::Pipe, u"Pipe Default");
    drawing.doc.addStyle(sc::StyleKind::Structure, u"Unused");
    drawing.doc.setDefaultStyle(sc::StyleKind::Pipe, pipeStyle);
    CivilSession session;
    // The preset text shows whether a failing call writes to its argument: it must still read
    // "before".
    std::u16string pipeName = u"before", structureName = u"before";
    EXPECT_EQ(session.GetDefaultPipeStyleName(pipeName), 1);
    EXPECT_EQ(pipeName, u"Pipe Default");
    // A structure style exists, but none is set as the default, and the session does not fall back
    // on the one it could find.
    EXPECT_EQ(session.GetDefaultStructureStyleName(structureName), 0);
    EXPECT_EQ(structureName, u"before");

    // Here the default style is set but its name cannot be read, which gives the same answer as
    // having no default.
    standin::SetFault("StyleName");
    std::u16string failed = u"before";
    EXPECT_EQ(session.GetDefaultPipeStyleName(failed), 0);
    EXPECT_EQ(failed, u"before");
}

TEST_F(CivilSessionTest, NetworkSelectionComparesNamesCaseSensitively) {
    Drawing drawing;
    drawing.AddNetwork(u"Storm");
    // Differs from the first network only in case and comes second, so a comparison that ignored
    // case would stop at Storm.
    sc::Network* upper = drawing.AddNetwork(u"STORM");
    drawing.AddStructure(upper, u"MH1", 1, 1);
    CivilSession session;

    EXPECT_EQ(session.SelectNetworkByName(u"STORM"), 1);
    EXPECT_EQ(session.currentNetwork.get(), static_cast<INetwork*>(upper));
    AutoRef<IStructure> found;
    EXPECT_EQ(session.FindStructureInCurrentNetwork(u"MH1", found), 1);

    // A failed selection also ends the previous one. The network and its two collections are
    // cleared together, so later calls cannot go on working in STORM.
    EXPECT_EQ(session.SelectNetworkByName(u"storm"), 0);
    EXPECT_FALSE(session.currentNetwork);
    EXPECT_FALSE(session.currentPipes);
    EXPECT_FALSE(session.currentStructures);
    // `found` still holds MH1 from the earlier search; a find without a result must empty it.
    EXPECT_EQ(session.FindStructureInCurrentNetwork(u"MH1", found), 0);
    EXPECT_FALSE(found);

    EXPECT_EQ(session.SelectNetworkByIndex(0), 1);
    EXPECT_EQ(NameOf(session.currentNetwork.get()), u"Storm");
    // Indexes start at 0, so 2 is one past the last of the two networks. It fails and clears the
    // selection like an unknown name.
    EXPECT_EQ(session.SelectNetworkByIndex(2), 0);
    EXPECT_FALSE(session.currentNetwork);
}

TEST_F(CivilSessionTest, FailedSelectionByNameLeavesNoNetworkCurrent) {
    Drawing drawing;
    drawing.AddNetwork(u"A");
    drawing.AddNetwork(u"B");
    CivilSession session;
    // Makes a network current first, so the failing call below has something to clear.
    ASSERT_EQ(session.SelectNetworkByName(u"A"), 1);
    // The last network's name cannot be read: it must not stay current
    // without its collections, where a rename would reach it.
    standin::SetFaultForName("NetworkName", u"B");
    EXPECT_EQ(session.SelectNetworkByName(u"Missing"), 0);
    EXPECT_FALSE(session.currentNetwork);
    EXPECT_FALSE(session.currentPipes);
    EXPECT_FALSE(session.currentStructures);
}

TEST_F(CivilSessionTest, SelectionFailsWhenTheNetworkCollectionsCannotBeRead) {
    Drawing drawing;
    drawing.AddNetwork(u"Net");
    CivilSession session;
    for (const char* operation : {"NetworkPipes", "NetworkStructures"}) {
        SCOPED_TRACE(operation);
        // Removes the fault of the previous round, so each collection fails on its own.
        standin::ClearFaults();
        standin::SetFault(operation);
        EXPECT_EQ(session.SelectNetworkByIndex(0), 0);
        // The network itself could be fetched, but a network without both collections is not kept.
        // The collection that could be read is dropped with it.
        EXPECT_FALSE(session.currentNetwork);
        EXPECT_FALSE(session.currentPipes);
        EXPECT_FALSE(session.currentStructures);
    }
}

TEST_F(CivilSessionTest, CreateNetworkPassesATakenNameToTheHost) {
    Drawing drawing;
    drawing.AddNetwork(u"Storm");
    CivilSession session;
    // The session does not check for an existing name. The host makes the name unique, so success
    // does not mean that the network has the name asked for; it has to be read back.
    EXPECT_EQ(session.CreateNetwork(u"Storm"), 1);
    EXPECT_EQ(NameOf(session.currentNetwork.get()), u"Storm (1)");
    EXPECT_TRUE(session.currentPipes);
    EXPECT_TRUE(session.currentStructures);
    EXPECT_EQ(drawing.doc.networks().size(), 2u);

    standin::SetFault("AddNetwork");
    EXPECT_EQ(session.CreateNetwork(u"Other"), 0);
    // The network created before was current until this call, so a failed creation clears the
    // selection as well.
    EXPECT_FALSE(session.currentNetwork);
}

TEST_F(CivilSessionTest, PartsListAndStyleSelection) {
    Drawing drawing;
    drawing.doc.addPartsList(u"Second");
    drawing.doc.addStyle(sc::StyleKind::Pipe, u"Thin");
    drawing.doc.addStyle(sc::StyleKind::Pipe, u"Thick");
    // Added last on purpose: the search for a missing name goes through Thin and Thick and ends
    // here.
    drawing.doc.addStyle(sc::StyleKind::Pipe, u"Last");
    drawing.doc.addStyle(sc::StyleKind::Structure, u"Round");
    CivilSession session;

    EXPECT_EQ(session.SelectPartsList(u"Second"), 1);
    EXPECT_EQ(session.selectedPartsList.get(),
              static_cast<IPartsList*>(drawing.doc.findPartsList(u"Second")));
    // Names are compared with case here too, and a miss clears the selected list. Style selection
    // below differs: it keeps a style even when no name matches.
    EXPECT_EQ(session.SelectPartsList(u"second"), 0);
    EXPECT_FALSE(session.selectedPartsList);

    session.SelectPipeStyle(u"Thick");
    EXPECT_EQ(session.selectedPipeStyle.get(),
              static_cast<IStyle*>(drawing.doc.findStyle(sc::StyleKind::Pipe, u"Thick")));
    // No style has the name: the style fetched last stays selected.
    session.SelectPipeStyle(u"Missing");
    EXPECT_EQ(session.selectedPipeStyle.get(),
              static_cast<IStyle*>(drawing.doc.findStyle(sc::StyleKind::Pipe, u"Last")));
    session.SelectStructureStyle(u"Round");
    EXPECT_EQ(session.selectedStructureStyle.get(),
              static_cast<IStyle*>(drawing.doc.findStyle(sc::StyleKind::Structure, u"Round")));
}

// The tolerance applies to each axis separately and excludes the limit. The point (-0.0099,
// 0.0099) is about 0.014 away from the origin, yet it is found because both offsets are below
// 0.01. An offset of exactly 0.01 on one axis is enough to miss.
TEST_F(CivilSessionTest, FindStructureAtUsesAStrictPlanTolerance) {
    Drawing drawing;
    sc::Network* net = drawing.AddNetwork(u"Net");
    struct Case {
        double x, y;
        bool found;
    };
    // The point searched for is the origin; the offsets are exact doubles.
    const Case cases[] = {
        {0.0, 0.0, true},   {0.0099, 0.0, true}, {-0.0099, 0.0099, true},
        {0.01, 0.0, false}, {0.0, -0.01, false}, {0.0, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        sc::Structure* s = drawing.AddStructure(net, u"S", c.x, c.y);
        ASSERT_NE(s, nullptr);
        CivilSession session;
        AutoRef<IStructure> found;
        EXPECT_EQ(session.FindStructureAt({0, 0}, found), c.found ? 1 : 0);
        EXPECT_EQ(found.get(), c.found ? static_cast<IStructure*>(s) : nullptr);
        // The find left the network current, so both `found` and the session hold references into
        // it. They are given up before the structure is removed, and the next case starts with an
        // empty network.
        found.reset();
        session.ClearCurrentNetwork();
        net->removeStructure(s);
    }
}

TEST_F(CivilSessionTest, FindPipeByEndsMatchesEitherDirection) {
    Drawing drawing;
    sc::Network* net = drawing.AddNetwork(u"Net");
    const PlanPoint a{10, 20}, b{30, 20};
    struct Case {
        const char* desc;
        PlanPoint from, to;
        PlanPoint searchA, searchB;
        bool found;
    };
    // In the last two rows both pipe ends lie within 0.01 of both search points. What differs is
    // the distance between the points: 0.004 in the first, which must be refused, and 0.015 in the
    // second, where the ends can be told apart and the pipe is accepted.
    const Case cases[] = {
        {"a to b", a, b, a, b, true},
        {"b to a", b, a, a, b, true},
        {"within tolerance", {10.005, 19.995}, {29.995, 20.005}, a, b, true},
        {"end 0.02 from b", a, {30.02, 20}, a, b, false},
        {"both ends near a, b near a", {10, 20}, {10.008, 20}, a, {10.004, 20}, false},
        {"ends near both points: the start takes a, the end b", {10.007, 20}, {10.008, 20}, a,
         {10.015, 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        sc::Pipe* pipe = drawing.AddPipe(net, u"P", c.from, c.to);
        ASSERT_NE(pipe, nullptr);
        CivilSession session;
        AutoRef<IPipe> found;
        EXPECT_EQ(session.FindPipeByEnds(c.searchA, c.searchB, found), c.found ? 1 : 0);
        EXPECT_EQ(found.get(), c.found ? static_cast<IPipe*>(pipe) : nullptr);
        // Same order as for structures: references first, then the pipe, so the next case searches
        // a network holding only its own pipe.
        found.reset();
        session.ClearCurrentNetwork();
        net->removePipe(pipe);
    }
}

TEST_F(CivilSessionTest, AllNetworkFindsLeaveTheirNetworkCurrent) {
    Drawing drawing;
    sc::Network* first = drawing.AddNetwork(u"First");
    sc::Network* second = drawing.AddNetwork(u"Second");
    drawing.AddNetwork(u"Third");
    // The pipe is in the middle network and the structure in the first, so a search that stops at
    // its hit ends elsewhere than one that runs through all three.
    drawing.AddPipe(second, u"P2", {0, 0}, {10, 0});
    drawing.AddStructure(first, u"MH1", 5, 5);
    CivilSession session;

    AutoRef<IPipe> pipe;
    // The search makes one network after another current and stops at the hit, which leaves Second
    // selected. A caller's own selection does not survive such a find.
    EXPECT_EQ(session.FindPipeByName(u"P2", pipe), 1);
    EXPECT_EQ(NameOf(session.currentNetwork.get()), u"Second");
    // The wrong case matches nothing, so every network is tried and the last one, Third, stays
    // current. The pipe reference from the earlier hit is emptied.
    EXPECT_EQ(session.FindPipeByName(u"p2", pipe), 0);
    EXPECT_FALSE(pipe);
    EXPECT_EQ(NameOf(session.currentNetwork.get()), u"Third");

    AutoRef<IStructure> structure;
    // Third is current at this point, but the search starts again from the first network and finds
    // MH1 there.
    EXPECT_EQ(session.FindStructureByName(u"MH1", structure), 1);
    EXPECT_EQ(NameOf(session.currentNetwork.get()), u"First");
    EXPECT_EQ(session.FindStructureAt({50, 50}, structure), 0);
    EXPECT_EQ(NameOf(session.currentNetwork.get()), u"Third");

    // A network that cannot be selected is skipped, with what it holds.
    standin::SetFaultForName("NetworkPipes", u"Second");
    // P2 still exists in Second, but the result is a plain 0: it cannot be told from a name that
    // is not in the drawing. The search carries on to Third.
    EXPECT_EQ(session.FindPipeByName(u"P2", pipe), 0);
    EXPECT_EQ(NameOf(session.currentNetwork.get()), u"Third");
}

TEST_F(CivilSessionTest, FindInCurrentNetworkSearchesOnlyThatNetwork) {
    Drawing drawing;
    sc::Network* first = drawing.AddNetwork(u"First");
    sc::Network* second = drawing.AddNetwork(u"Second");
    drawing.AddPipe(first, u"P1", {0, 0}, {10, 0});
    drawing.AddPipe(second, u"P2", {0, 0}, {10, 0});
    CivilSession session;
    AutoRef<IPipe> pipe;
    EXPECT_EQ(session.FindPipeInCurrentNetwork(u"P1", pipe), 0);  // no network is current
    ASSERT_EQ(session.SelectNetworkByName(u"Second"), 1);
    // P1 exists, but in First. Unlike the finds across all networks, this one neither looks there
    // nor changes the current network.
    EXPECT_EQ(session.FindPipeInCurrentNetwork(u"P1", pipe), 0);
    EXPECT_EQ(session.FindPipeInCurrentNetwork(u"P2", pipe), 1);
    EXPECT_EQ(NameOf(session.currentNetwork.get()), u"Second");
}

TEST_F(CivilSessionTest, PartsListSelectionTakesAnUnreadableNameAsEmpty) {
    Drawing drawing;
    // The standard parts list comes first and this one second, so the selection reaches it with
    // its second ItemAt call.
    sc::PartsList* second = drawing.doc.addPartsList(u"Second");
    CivilSession session;
    struct Case {
        const char* desc;
        bool nameUnreadable;
        int failingItemAt;  // ItemAt call that fails (0: none)
        const char16_t* name;
        int result;
    };
    // Calls of ItemAt: one per list until the match, then the match again.
    const Case cases[] = {
        {"match", false, 0, u"Second", 1},
        {"unreadable name matches the empty name", true, 0, u"", 1},
        {"unreadable name does not match its own", true, 0, u"Second", 0},
        {"match cannot be fetched again", false, 3, u"Second", 0},
        {"unfetchable list is skipped", false, 1, u"Second", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // One session serves all cases, so the faults of the previous case have to go before new
        // ones are set.
        standin::ClearFaults();
        if (c.nameUnreadable) standin::SetFaultForName("ItemName", u"Second");
        // The number counts the calls made by the selection below. For "Second", call 1 fetches
        // the standard list, call 2 the match and call 3 the match again. Failing call 3 loses the
        // selection, while failing call 1 only skips a list that would not have matched.
        if (c.failingItemAt)
            standin::SetFault("ItemAt", session.partsLists.get(), c.failingItemAt, 1);
        EXPECT_EQ(session.SelectPartsList(c.name), c.result);
        // A failed case must also drop the list that an earlier case selected, so null is expected
        // and not the previous value.
        EXPECT_EQ(session.selectedPartsList.get(),
                  c.result ? static_cast<IPartsList*>(second) : nullptr);
    }
}
