// The civil session against the stand-in host: connection outcomes, the
// states they leave, name lists, selections, networks opened and added, and
// the finds with their tolerances and the networks they name.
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
    // The height is fixed at 10, because the finds under test are given plan points and only x and
    // y matter to them.
    sc::Structure* AddStructure(sc::Network* n, const std::u16string& name, double x, double y) {
        return n->addStructure(structureSize, {x, y, 10.0}, 0.0, name);
    }
    // The plan points get heights of 9.0 and 8.9, so the pipe falls slightly along its length
    // while the searches see only its plan position.
    sc::Pipe* AddPipe(sc::Network* n, const std::u16string& name, PlanPoint from, PlanPoint to) {
        return n->addPipe(pipeSize, {from.x, from.y, 9.0}, {to.x, to.y, 8.9}, name);
    }
};

std::u16string NameOf(INetwork* network) {
    AutoString name;
    if (!network || network->NetworkName(&name) != kHostOk) return u"<none>";
    return name;
}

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
        // The states follow the order of the connection steps: host, pipe application, land
        // application, active document. Those left out keep their default, which is available, as
        // the last row shows with an empty list.
        sc::HostSettings settings;
        const char16_t* message;  // null: none
        int connected;
        // Separate from connected: without a usable document the session stays connected (1) but
        // is not initialised (0), and shows no message.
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
        // Each row needs a host without the previous row's boxes and settings, since exactly one
        // box or none is expected.
        testhost::ResetHost();
        if (!c.registerProgId) testhost::LoadRegistry(testhost::BaseRegistry(false));
        sc::SetHostSettings(c.settings);
        Drawing drawing;
        drawing.AddNetwork(u"Net");
        // Taken before the session exists, as the level the document must return to once the
        // session has gone.
        const std::uint32_t references = drawing.doc.referenceCount();
        {
            CivilSession session;
            EXPECT_EQ(session.connected, c.connected);
            EXPECT_EQ(session.initialised, c.initialised);
            // A failure at a later step must also give up the host application already obtained,
            // so a session that is not connected holds none.
            EXPECT_EQ(static_cast<bool>(session.hostApplication), c.connected == 1);
            const auto& boxes = standin::MessageBoxesShown();
            if (c.message) {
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
            EXPECT_EQ(session.OpenNetwork(u"Net").has_value(), c.initialised == 1);
            // The drawing has no structures, so even the initialised session finds none; for the
            // other rows the call must simply return empty.
            EXPECT_FALSE(session.StructureStandingAt({0, 0}));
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
    const Case cases[] = {{"PipeNetworks", 0}, {"PipeRoot", 2}, {"PartsLists", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        testhost::ResetHost();
        Drawing drawing;
        drawing.AddNetwork(u"First");
        drawing.AddNetwork(u"Second");
        // Set before the session is made, because the constructor is what fetches these
        // collections.
        standin::SetFault(c.fault);
        CivilSession session;
        EXPECT_EQ(session.connected, 1);
        EXPECT_EQ(session.initialised, 0);
        // When one collection is missing the document is not kept, although networks fetched
        // before the stop remain. With PipeRoot failing, for example, both network names can still
        // be listed.
        EXPECT_FALSE(session.pipeDocument);
        Names names;
        EXPECT_EQ(session.GetNetworkNames(names), c.networkCount);
        EXPECT_EQ(names.size(), static_cast<std::size_t>(c.networkCount));
        Names lists;
        EXPECT_EQ(session.GetPartsListNames(lists), 0);
        // Listing names needs only the networks, but opening one needs an initialised session, so
        // this fails even where "First" was just listed.
        EXPECT_FALSE(session.OpenNetwork(u"First"));
        EXPECT_FALSE(session.AddNetwork(u"Third"));
        // The refused AddNetwork must not have reached the drawing, which still has its own two
        // networks.
        EXPECT_EQ(drawing.doc.networks().size(), 2u);
        EXPECT_TRUE(standin::MessageBoxesShown().empty());
    }
}

TEST_F(CivilSessionTest, MissingStylesDoNotPreventInitialisation) {
    Drawing drawing;
    drawing.doc.addStyle(sc::StyleKind::Pipe, u"P");
    // Styles are optional to the session, unlike the networks, the pipe root and the parts lists:
    // it is initialised without them, and only the list of the missing kind comes back empty.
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
    // The three application references go together, so no later call can work with only some of
    // them.
    EXPECT_FALSE(session.hostApplication);
    EXPECT_FALSE(session.pipeApplication);
    EXPECT_FALSE(session.landApplication);
    // A second call finds nothing left to give up and must return the same 0.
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
    // Only B's name is made unreadable, so the loop has to go on past it to reach C.
    standin::SetFaultForName("NetworkName", u"B");
    // The second structure style cannot be fetched.
    standin::SetFault("ItemAt", session.structureStyles.get(), 2, 1);

    // The vector starts with an entry to show that names are appended and the caller's own entries
    // stay.
    Names networks{u"kept"};
    // -1 reports that the list is incomplete, not that it is empty: A and C are still delivered. A
    // caller that takes the result for a count must check its sign first.
    EXPECT_EQ(session.GetNetworkNames(networks), -1);
    EXPECT_EQ(networks, (Names{u"kept", u"A", u"C"}));
    Names styles;
    EXPECT_EQ(session.GetStructureStyleNames(styles), -1);
    EXPECT_EQ(styles, (Names{u"S1"}));
}

TEST_F(CivilSessionTest, DefaultStyleNamesFollowTheSettings) {
    Drawing drawing;
    sc::Style* pipeStyle = drawing.doc.addStyle(sc::StyleKind::Pipe, u"Pipe Default");
    // A structure style exists but is not set as the default, so the lookup must follow the
    // setting and not take the first style it meets.
    drawing.doc.addStyle(sc::StyleKind::Structure, u"Unused");
    drawing.doc.setDefaultStyle(sc::StyleKind::Pipe, pipeStyle);
    CivilSession session;
    std::u16string pipeName = u"before", structureName = u"before";
    EXPECT_EQ(session.GetDefaultPipeStyleName(pipeName), 1);
    EXPECT_EQ(pipeName, u"Pipe Default");
    EXPECT_EQ(session.GetDefaultStructureStyleName(structureName), 0);
    // On failure the caller's string keeps its old value, so the result must be checked before the
    // name is used.
    EXPECT_EQ(structureName, u"before");

    standin::SetFault("StyleName");
    std::u16string failed = u"before";
    EXPECT_EQ(session.GetDefaultPipeStyleName(failed), 0);
    EXPECT_EQ(failed, u"before");
}

TEST_F(CivilSessionTest, OpenNetworkComparesNamesExactly) {
    Drawing drawing;
    sc::Network* lower = drawing.AddNetwork(u"Storm");
    // The two names differ only in case, so a comparison that ignored case would open the first
    // for both.
    sc::Network* upper = drawing.AddNetwork(u"STORM");
    sc::Network* last = drawing.AddNetwork(u"Last");
    struct Case {
        const char16_t* name;
        sc::Network* network;        // null: nothing opened
        const char16_t* unreadable;  // the network whose name cannot be read, or null
    };
    const Case cases[] = {
        {u"STORM", upper, nullptr},
        {u"Storm", lower, nullptr},
        {u"storm", nullptr, nullptr},
        {u"Storm ", nullptr, nullptr},
        {u"Last", last, nullptr},
        {u"", nullptr, nullptr},
        {u"Missing", nullptr, nullptr},
        // An unreadable name is passed over; the last one's leaves nothing open.
        {u"STORM", upper, u"Storm"},
        {u"Missing", nullptr, u"Last"},
        {u"Last", nullptr, u"Last"},
    };
    CivilSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.name)) + " unreadable " +
                     testing::PrintToString(std::u16string(c.unreadable ? c.unreadable : u"")));
        // Faults last until they are cleared, so each row removes the previous one's before
        // setting its own.
        standin::ClearFaults();
        if (c.unreadable) standin::SetFaultForName("NetworkName", c.unreadable);
        const std::optional<NetworkContents> opened = session.OpenNetwork(c.name);
        ASSERT_EQ(opened.has_value(), c.network != nullptr);
        if (!opened) continue;
        // Compares the object and not just its name, which proves that the right one of the two
        // similar networks was opened.
        EXPECT_EQ(opened->network.get(), static_cast<INetwork*>(c.network));
        EXPECT_EQ(opened->name, c.name);
        // The collections handed out are the network's own.
        AutoRef<IPipeCollection> pipes;
        AutoRef<IStructureCollection> structures;
        ASSERT_EQ(c.network->NetworkPipes(pipes.put()), kHostOk);
        ASSERT_EQ(c.network->NetworkStructures(structures.put()), kHostOk);
        EXPECT_EQ(opened->pipes.get(), pipes.get());
        EXPECT_EQ(opened->structures.get(), structures.get());
    }
}

TEST_F(CivilSessionTest, FindsByNameLookInTheNamedNetworkOnly) {
    Drawing drawing;
    sc::Network* storm = drawing.AddNetwork(u"Storm");
    sc::Network* upper = drawing.AddNetwork(u"STORM");
    sc::Structure* mh1 = drawing.AddStructure(upper, u"MH1", 1, 1);
    sc::Structure* mh2 = drawing.AddStructure(storm, u"MH2", 2, 2);
    // P1 and P2 have the same ends in different networks, so only the network name and the pipe
    // name can tell them apart.
    sc::Pipe* p1 = drawing.AddPipe(storm, u"P1", {0, 0}, {10, 0});
    sc::Pipe* p2 = drawing.AddPipe(upper, u"P2", {0, 0}, {10, 0});
    struct Case {
        const char16_t* network;
        const char16_t* name;
        IStructure* structure;  // found by StructureNamedIn, or null
        IPipe* pipe;            // found by PipeNamedIn, or null
    };
    // clang-format off
    const Case cases[] = {
        {u"STORM", u"MH1", mh1, nullptr},      {u"Storm", u"MH1", nullptr, nullptr},
        {u"storm", u"MH1", nullptr, nullptr},  {u"STORM", u"mh1", nullptr, nullptr},
        {u"Storm", u"MH2", mh2, nullptr},      {u"Storm", u"P1", nullptr, p1},
        {u"STORM", u"P1", nullptr, nullptr},   {u"STORM", u"P2", nullptr, p2},
        {u"Missing", u"P1", nullptr, nullptr}, {u"", u"MH2", nullptr, nullptr},
    };
    // clang-format on
    CivilSession session;
    // Each row's name is looked up both as a structure and as a pipe, so a row also shows that a
    // pipe's name finds no structure and the reverse.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.network) + u"/" + c.name));
        const std::optional<FoundItem<IStructure>> structure =
            session.StructureNamedIn(c.network, c.name);
        ASSERT_EQ(structure.has_value(), c.structure != nullptr);
        if (structure) {
            EXPECT_EQ(structure->item.get(), c.structure);
            EXPECT_EQ(structure->network, c.network);
            // The network's name and the network object are returned separately, and this checks
            // that they agree.
            EXPECT_EQ(NameOf(structure->networkObject.get()), c.network);
        }
        const std::optional<FoundItem<IPipe>> pipe = session.PipeNamedIn(c.network, c.name);
        ASSERT_EQ(pipe.has_value(), c.pipe != nullptr);
        if (pipe) {
            EXPECT_EQ(pipe->item.get(), c.pipe);
            EXPECT_EQ(pipe->network, c.network);
            EXPECT_EQ(NameOf(pipe->networkObject.get()), c.network);
        }
    }
}

TEST_F(CivilSessionTest, ANetworkWhoseCollectionsCannotBeReadIsNotOpened) {
    Drawing drawing;
    drawing.AddNetwork(u"Net");
    CivilSession session;
    // A network is handed out with both of its collections or not at all, so a failure of either
    // one is enough to refuse it, whether it is opened or added.
    for (const char* operation : {"NetworkPipes", "NetworkStructures"}) {
        SCOPED_TRACE(operation);
        standin::ClearFaults();
        standin::SetFault(operation);
        EXPECT_FALSE(session.OpenNetwork(u"Net"));
        EXPECT_FALSE(session.AddNetwork(u"Added"));
    }
    standin::ClearFaults();
    // The failures leave no trace in the session: the same network opens once its collections can
    // be read.
    EXPECT_TRUE(session.OpenNetwork(u"Net"));
}

TEST_F(CivilSessionTest, AddNetworkPassesATakenNameToTheHost) {
    Drawing drawing;
    drawing.AddNetwork(u"Storm");
    CivilSession session;
    const std::optional<NetworkContents> added = session.AddNetwork(u"Storm");
    ASSERT_TRUE(added);
    // The host makes a taken name unique, so the result carries the name the network really has.
    // Code that went on using the requested "Storm" would open the older network.
    EXPECT_EQ(added->name, u"Storm (1)");
    EXPECT_EQ(NameOf(added->network.get()), u"Storm (1)");
    EXPECT_TRUE(added->pipes);
    EXPECT_TRUE(added->structures);
    EXPECT_EQ(drawing.doc.networks().size(), 2u);
    // The network added is opened by the name the host gave it.
    const std::optional<NetworkContents> opened = session.OpenNetwork(u"Storm (1)");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->network.get(), added->network.get());

    // When the host refuses to add the network there is no value, not a network with empty
    // members.
    standin::SetFault("AddNetwork");
    EXPECT_FALSE(session.AddNetwork(u"Other"));
}

TEST_F(CivilSessionTest, PartsListAndStyleSelection) {
    Drawing drawing;
    drawing.doc.addPartsList(u"Second");
    drawing.doc.addStyle(sc::StyleKind::Pipe, u"Thin");
    drawing.doc.addStyle(sc::StyleKind::Pipe, u"Thick");
    drawing.doc.addStyle(sc::StyleKind::Pipe, u"Last");
    drawing.doc.addStyle(sc::StyleKind::Structure, u"Round");
    CivilSession session;

    EXPECT_EQ(session.SelectPartsList(u"Second"), 1);
    EXPECT_EQ(session.selectedPartsList.get(),
              static_cast<IPartsList*>(drawing.doc.findPartsList(u"Second")));
    // Names are compared exactly, and a failed selection clears the earlier one, so "Second" does
    // not stay selected.
    EXPECT_EQ(session.SelectPartsList(u"second"), 0);
    EXPECT_FALSE(session.selectedPartsList);

    // Styles are tried in order, here Thin and then Thick, and the search stops at the match;
    // otherwise Last would be selected.
    session.SelectPipeStyle(u"Thick");
    EXPECT_EQ(session.selectedPipeStyle.get(),
              static_cast<IStyle*>(drawing.doc.findStyle(sc::StyleKind::Pipe, u"Thick")));
    // No style has the name: the style fetched last stays selected.
    session.SelectPipeStyle(u"Missing");
    // This differs from the parts lists, where a name not found leaves nothing selected. A caller
    // cannot tell from the selected style alone whether the name was found.
    EXPECT_EQ(session.selectedPipeStyle.get(),
              static_cast<IStyle*>(drawing.doc.findStyle(sc::StyleKind::Pipe, u"Last")));
    session.SelectStructureStyle(u"Round");
    EXPECT_EQ(session.selectedStructureStyle.get(),
              static_cast<IStyle*>(drawing.doc.findStyle(sc::StyleKind::Structure, u"Round")));
}

// The tolerance of 0.01 applies to x and y separately and excludes the limit itself. The offset
// (-0.0099, 0.0099) is found although its distance is about 0.014, so this is a square and not a
// circle; an offset of exactly 0.01 on one axis is not found.
TEST_F(CivilSessionTest, StructureStandingAtUsesAStrictPlanTolerance) {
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
        {
            CivilSession session;
            const std::optional<FoundItem<IStructure>> found = session.StructureStandingAt({0, 0});
            ASSERT_EQ(found.has_value(), c.found);
            if (found) {
                EXPECT_EQ(found->item.get(), static_cast<IStructure*>(s));
                EXPECT_EQ(found->networkObject.get(), static_cast<INetwork*>(net));
                EXPECT_EQ(found->network, u"Net");
            }
        }
        // Without this the structure at the origin from the first row would be found in the later
        // ones.
        net->removeStructure(s);
    }
}

TEST_F(CivilSessionTest, PipeJoiningMatchesEitherDirection) {
    Drawing drawing;
    sc::Network* net = drawing.AddNetwork(u"Net");
    const PlanPoint a{10, 20}, b{30, 20};
    struct Case {
        const char* desc;
        PlanPoint from, to;
        PlanPoint searchA, searchB;
        bool found;
    };
    // Each end must lie within 0.01 of its own point, in either direction: 10.005 against 10
    // passes, 30.02 against 30 does not. The last two rows have very short pipes. With the points
    // 10 and 10.004 nothing is found, although each end is close to a point; with 10 and 10.015
    // the start is 0.007 from the first, the end 0.007 from the second, and the pipe is found.
    const Case cases[] = {
        {"a to b", a, b, a, b, true},
        {"b to a", b, a, a, b, true},
        {"within tolerance", {10.005, 19.995}, {29.995, 20.005}, a, b, true},
        {"end 0.02 from b", a, {30.02, 20}, a, b, false},
        {"both ends near a, b near a", {10, 20}, {10.008, 20}, a, {10.004, 20}, false},
        {"ends near both points: the start takes a, the end b",
         {10.007, 20},
         {10.008, 20},
         a,
         {10.015, 20},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        sc::Pipe* pipe = drawing.AddPipe(net, u"P", c.from, c.to);
        ASSERT_NE(pipe, nullptr);
        {
            CivilSession session;
            // The search points stay in the order a, b, so the row with the pipe drawn from b to a
            // is what tests the reverse direction.
            const std::optional<FoundItem<IPipe>> found = session.PipeJoining(c.searchA, c.searchB);
            ASSERT_EQ(found.has_value(), c.found);
            if (found) {
                EXPECT_EQ(found->item.get(), static_cast<IPipe*>(pipe));
                EXPECT_EQ(found->networkObject.get(), static_cast<INetwork*>(net));
                EXPECT_EQ(found->network, u"Net");
            }
        }
        // Leaves the network empty for the next row, whose pipe could otherwise be hidden by this
        // one.
        net->removePipe(pipe);
    }
}

TEST_F(CivilSessionTest, FindsByPositionNameTheFirstNetworkThatHoldsTheItem) {
    Drawing drawing;
    sc::Network* first = drawing.AddNetwork(u"First");
    sc::Network* second = drawing.AddNetwork(u"Second");
    sc::Network* third = drawing.AddNetwork(u"Third");
    sc::Pipe* inSecond = drawing.AddPipe(second, u"P2", {0, 0}, {10, 0});
    // Joins the same points as P2 but runs the other way, so it is an equally good match and only
    // the order of the networks decides.
    sc::Pipe* inThird = drawing.AddPipe(third, u"P3", {10, 0}, {0, 0});
    sc::Structure* inFirst = drawing.AddStructure(first, u"MH1", 5, 5);
    // Stands at the same place as MH1 and is reached only when the first network cannot be opened.
    sc::Structure* alsoInThird = drawing.AddStructure(third, u"MH3", 5, 5);
    struct Case {
        const char* desc;
        // A network needs both its collections to be opened, so a fault in one kind hides items of
        // the other kind too. With Second's pipes unreadable the search goes on to Third and finds
        // P3; with First's structures unreadable it finds MH3.
        const char* fault;          // operation that fails for the network named, or null
        const char16_t* faultedIn;  // that network
        IStructure* structure;      // found at (5, 5)
        IPipe* pipe;                // found joining (0, 0) and (10, 0)
        sc::Network* structureIn;
        sc::Network* pipeIn;
    };
    const Case cases[] = {
        {"the first in network order", nullptr, nullptr, inFirst, inSecond, first, second},
        // A network that cannot be opened is passed over, with what it holds.
        {"second's pipes unreadable", "NetworkPipes", u"Second", inFirst, inThird, first, third},
        {"first's structures unreadable", "NetworkStructures", u"First", alsoInThird, inSecond,
         third, second},
        {"third's name unreadable", "NetworkName", u"Third", inFirst, inSecond, first, second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        if (c.fault) standin::SetFaultForName(c.fault, c.faultedIn);
        // A new session for each row, so nothing fetched under the previous row's fault is used
        // again.
        CivilSession session;
        const std::optional<FoundItem<IStructure>> structure = session.StructureStandingAt({5, 5});
        ASSERT_TRUE(structure);
        EXPECT_EQ(structure->item.get(), c.structure);
        EXPECT_EQ(structure->networkObject.get(), static_cast<INetwork*>(c.structureIn));
        EXPECT_EQ(structure->network, c.structureIn->name());
        const std::optional<FoundItem<IPipe>> pipe = session.PipeJoining({0, 0}, {10, 0});
        ASSERT_TRUE(pipe);
        EXPECT_EQ(pipe->item.get(), c.pipe);
        EXPECT_EQ(pipe->networkObject.get(), static_cast<INetwork*>(c.pipeIn));
        EXPECT_EQ(pipe->network, c.pipeIn->name());
        EXPECT_FALSE(session.StructureStandingAt({50, 50}));
        // One end of a pipe lies at (0, 0) but none at (5, 5), and matching a single end is not
        // enough.
        EXPECT_FALSE(session.PipeJoining({0, 0}, {5, 5}));
    }
}

TEST_F(CivilSessionTest, AFoundItemsNetworkNameIsEmptyWhenItCannotBeRead) {
    Drawing drawing;
    sc::Network* net = drawing.AddNetwork(u"Net");
    sc::Structure* structure = drawing.AddStructure(net, u"MH1", 5, 5);
    CivilSession session;
    // Unlike a search by network name, which passes over a network whose name it cannot read, a
    // search by position does not need the name. The item is still found, and only the name is
    // empty.
    standin::SetFaultForName("NetworkName", u"Net");
    const std::optional<FoundItem<IStructure>> found = session.StructureStandingAt({5, 5});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.get(), static_cast<IStructure*>(structure));
    // With the name empty, the network object is the only way for a caller to tell where the item
    // belongs.
    EXPECT_EQ(found->networkObject.get(), static_cast<INetwork*>(net));
    EXPECT_EQ(found->network, u"");
}

TEST_F(CivilSessionTest, PartsListSelectionTakesAnUnreadableNameAsEmpty) {
    Drawing drawing;
    sc::PartsList* second = drawing.doc.addPartsList(u"Second");
    CivilSession session;
    struct Case {
        const char* desc;
        bool nameUnreadable;
        // The drawing has two lists and "Second" is the later one, so calls 1 and 2 go through the
        // lists and call 3 fetches the match again. Failing call 3 therefore loses the match,
        // while failing call 1 only skips the first list.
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
        standin::ClearFaults();
        // The list then counts as having an empty name: asking for "" selects it, and asking for
        // "Second" does not.
        if (c.nameUnreadable) standin::SetFaultForName("ItemName", u"Second");
        if (c.failingItemAt)
            standin::SetFault("ItemAt", session.partsLists.get(), c.failingItemAt, 1);
        EXPECT_EQ(session.SelectPartsList(c.name), c.result);
        // All rows share one session, so this also checks that a failed selection clears the list
        // the row before it selected.
        EXPECT_EQ(session.selectedPartsList.get(),
                  c.result ? static_cast<IPartsList*>(second) : nullptr);
    }
}
