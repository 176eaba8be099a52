// The module's lifecycle inside the stand-in host: process attach and
// detach, the load and unload messages with their steps in order, and the
// messages that do nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/halvorn_instance.h"
#include "app/quenlow_module.h"
#include "host/rx.h"
#include "shell/doc_data.h"
#include "shell/module_instance.h"
#include "shell/reactor_switch.h"
#include "standin/console.h"
#include "standin/core/command_stack.h"
#include "standin/core/doc_manager.h"
#include "standin/core/resource_state.h"
#include "standin/core/sys_registry.h"
#include "standin/resources.h"
#include "ui/export_command.h"
#include "ui/import_command.h"

namespace {

// Runs the module's attach, detach and entry point in one process and checks what they leave
// behind in the host. Message 1 loads and message 2 unloads. The fixture attaches before a test
// and, after it, unloads if needed and then detaches. Some tests compare whole HostView snapshots
// from Observe. Others put recording objects into the system registry, which log their calls in
// the shared events list together with the module's state at that moment, so the order of steps
// can be checked as plain text.
constexpr char16_t kReactorClass[] = u"IVRASVK_NetReactor";

bool ReactorClassRegistered() { return tvrxFindTvRxClass(kReactorClass) != nullptr; }

// What the host's state says about the module.
struct HostView {
    // The order of entries counts in the comparison, so the import command has to come before the
    // export command.
    std::vector<std::u16string> commands;  // group/global/local of the module's commands
    bool reactorClass;
    int reactorSwitch;
    bool operator==(const HostView&) const = default;
};

// Commands of other groups are left out, so whatever else the host has registered cannot upset the
// comparison.
HostView Observe() {
    HostView v{{}, ReactorClassRegistered(), reactorNotificationsEnabled};
    for (const standin::CommandInfo& c : standin::RegisteredCommands())
        if (c.group == u"ivra_quenlow")
            v.commands.push_back(c.group + u"/" + c.globalName + u"/" + c.localName);
    return v;
}

// Only the address matters: it gives the packet a unique non-null pointer that the recording
// linker can recognise when the module passes it on.
int packetTarget = 0;
void* const kPacket = &packetTarget;

// A recording stand-in for the host's dynamic linker and command stack: each
// request is logged with what the module's state was at that moment.
std::vector<std::string> events;

// Gives texts such as "no class,off" before loading and "class,on" afterwards. The state is read
// at the moment of the call, which is what lets the log prove the order of steps.
std::string StateNow() {
    return std::string(ReactorClassRegistered() ? "class" : "no class") + "," +
           (reactorNotificationsEnabled ? "on" : "off");
}

// Both calls only log and report success. The "(packet)" or "(other)" suffix shows whether the
// module handed on the pointer that it received with the message.
class RecordingLinker : public TvRxDynamicLinker {
public:
    bool unlockApplication(void* appId) const override {
        events.push_back(std::string("unlock") + (appId == kPacket ? "(packet)" : "(other)"));
        return true;
    }
    bool registerAppMDIAware(void* appId) const override {
        events.push_back(std::string("several documents") +
                         (appId == kPacket ? "(packet)" : "(other)"));
        return true;
    }
};

// The names are copied into strings, so they stay valid after the call. The pointers are kept as
// they came, because the test compares them by identity.
struct AddedCommand {
    std::u16string group, global, local;
    std::int32_t flags;
    TvRxFunctionPtr function;
    void* uiContext;
    int functionCode;
    const TvModuleInstance* resources;
    void** created;
};

class RecordingCommandStack : public TvEdCommandStack {
public:
    Telv::ErrorStatus addCommand(const char16_t* group, const char16_t* global,
                                 const char16_t* local, std::int32_t flags,
                                 TvRxFunctionPtr function, void* uiContext, int functionCode,
                                 TvRxResourceInstance resources, void** created) override {
        added.push_back({group, global, local, flags, function, uiContext, functionCode,
                         resources.instance(), created});
        // The state is logged on entry, so "[no class,off]" proves that commands are added before
        // the reactor class is registered and the switch is turned on.
        events.push_back("add command [" + StateNow() + "]");
        return Telv::eOk;
    }
    Telv::ErrorStatus removeCmd(const char16_t* group, const char16_t* global) override {
        events.push_back("remove " + standin::ToUtf8(group) + " " + standin::ToUtf8(global) + " [" +
                         StateNow() + "]");
        return Telv::eOk;
    }
    // Filled in call order. The load test relies on this and expects import at index 0 and export
    // at index 1.
    std::vector<AddedCommand> added;
};

// A host object that is neither a dynamic linker nor a command stack, used as a registry entry of
// the wrong class.
class NotALinker : public TvRxObject {};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        ModuleProcessAttach(HalvornModuleInstance());
        // The log is a global shared by the tests, so whatever an earlier test left in it must go.
        events.clear();
    }
    void TearDown() override {
        // Has to come before the unload message: recorders registered by a test were locals of its
        // body and no longer exist here, yet unloading looks up the command stack.
        standin::RestoreSysRegistry();
        // The switch doubles as the sign that the module is still loaded, as it is when
        // OtherMessagesChangeNothing ends. Unloading comes before the detach.
        if (reactorNotificationsEnabled) tvrxEntryPoint(2, kPacket);
        ModuleProcessDetach();
    }
};

TEST_F(Lifecycle, AttachJoinsTheResourceChainOnceAndDetachLeavesIt) {
    // SetUp has already attached once, so the count is compared with this starting value and not
    // with a fixed number.
    const int uiCalls = standin::InitTvUiDllCalls();
    ModuleProcessAttach(HalvornModuleInstance());  // a second attach without detach
    EXPECT_EQ(standin::InitTvUiDllCalls(), uiCalls + 1);
    // The UI start-up call is repeated by the second attach, but the instance must still stand in
    // the chain just once.
    const auto chain = ResourceChain();
    EXPECT_EQ(std::count(chain.begin(), chain.end(), HalvornModuleInstance()), 1);
    EXPECT_TRUE(HalvornExtensionModule().initialised);
    EXPECT_EQ(RecordedModuleInstance(), HalvornModuleInstance());

    // A single detach undoes both attaches, so attaching is not counted.
    ModuleProcessDetach();
    EXPECT_FALSE(HalvornExtensionModule().initialised);
    const auto after = ResourceChain();
    EXPECT_EQ(std::count(after.begin(), after.end(), HalvornModuleInstance()), 0);

    // Shows that attaching works after a detach, and leaves the module attached for TearDown.
    ModuleProcessAttach(HalvornModuleInstance());
    const auto again = ResourceChain();
    EXPECT_EQ(std::count(again.begin(), again.end(), HalvornModuleInstance()), 1);
}

TEST_F(Lifecycle, InstanceCarriesTheResourceScript) {
    const TvModuleInstance* instance = HalvornModuleInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(instance->moduleName, "Halvorn.tvx");
    const std::string script(instance->resourceScript, instance->resourceScriptSize);
    // The stored size must equal the length up to the first null character, so it counts no
    // terminator and the script holds no null inside.
    EXPECT_EQ(script.size(), std::char_traits<char>::length(instance->resourceScript));
    EXPECT_NE(script.find("102"), std::string::npos) << "no dialog template 102 in the script";
}

TEST_F(Lifecycle, LoadAndUnloadStepsInOrder) {
    RecordingLinker linker;
    RecordingCommandStack commands;
    standin::SetSysRegistryEntry(u"DynamicLinker", &linker);
    standin::SetSysRegistryEntry(u"TELV_REGISTERED_COMMANDS", &commands);
    // The order check means something only from an unloaded start, so a wrong start state ends the
    // test here.
    ASSERT_FALSE(ReactorClassRegistered());
    ASSERT_EQ(reactorNotificationsEnabled, 0);

    EXPECT_EQ(tvrxEntryPoint(1, kPacket), 0);
    // Comparing the whole list catches missing, extra and reordered steps at once. Unlocking and
    // the declaration for several documents come before the two commands.
    EXPECT_EQ(events, (std::vector<std::string>{"unlock(packet)", "several documents(packet)",
                                                "add command [no class,off]",
                                                "add command [no class,off]"}));
    EXPECT_TRUE(ReactorClassRegistered());
    EXPECT_EQ(reactorNotificationsEnabled, 1);
    EXPECT_EQ(TheQuenlowApp().moduleInstance(), HalvornModuleInstance());

    // Stops the test before the indexing below could reach past the end of the list.
    ASSERT_EQ(commands.added.size(), 2u);
    EXPECT_EQ(commands.added[1].global, u"_qlexport");
    EXPECT_EQ(commands.added[1].local, u"qlexport");
    EXPECT_EQ(commands.added[1].flags, 0);
    EXPECT_EQ(commands.added[1].function, &exportCommand);
    const AddedCommand& c = commands.added[0];
    EXPECT_EQ(c.group, u"ivra_quenlow");
    EXPECT_EQ(c.global, u"_qlimport");
    EXPECT_EQ(c.local, u"qlimport");
    // The two commands differ here: import is added with flags 1, export with flags 0.
    EXPECT_EQ(c.flags, 1);
    EXPECT_EQ(c.function, &importCommand);
    EXPECT_EQ(c.uiContext, nullptr);
    EXPECT_EQ(c.functionCode, -1);
    EXPECT_EQ(c.resources, HalvornModuleInstance());
    EXPECT_EQ(c.created, nullptr);

    // Drops the load steps, so the next comparison covers the unload alone.
    events.clear();
    EXPECT_EQ(tvrxEntryPoint(2, kPacket), 0);
    // Both commands are removed while the class is still registered and the switch is still on.
    // The two are undone only after that.
    EXPECT_EQ(events, (std::vector<std::string>{"remove ivra_quenlow _qlimport [class,on]",
                                                "remove ivra_quenlow _qlexport [class,on]"}));
    EXPECT_FALSE(ReactorClassRegistered());
    EXPECT_EQ(reactorNotificationsEnabled, 0);
}

// Without a usable linker or command stack, both messages must still return 0 and still switch the
// reactor class on and off. Only the steps that need those objects are skipped.
TEST_F(Lifecycle, LinkerAndCommandStackMissingOrOfAnotherClass) {
    RecordingCommandStack commands;
    NotALinker other;
    struct Case {
        const char* name;
        TvRxObject* linkerEntry;
        TvRxObject* commandEntry;
    };
    // In the second case the command stack sits in the linker's entry and a plain object in the
    // command stack's. A module that cast without checking the class would call into the wrong
    // object, and the log or the added list would show it.
    const Case cases[] = {
        {"both missing", nullptr, nullptr},
        {"both of another class", &commands, &other},
    };
    for (const Case& t : cases) {
        events.clear();
        commands.added.clear();
        standin::SetSysRegistryEntry(u"DynamicLinker", t.linkerEntry);
        standin::SetSysRegistryEntry(u"TELV_REGISTERED_COMMANDS", t.commandEntry);
        EXPECT_EQ(tvrxEntryPoint(1, kPacket), 0) << t.name;
        EXPECT_TRUE(ReactorClassRegistered()) << t.name;
        EXPECT_EQ(reactorNotificationsEnabled, 1) << t.name;
        EXPECT_EQ(tvrxEntryPoint(2, kPacket), 0) << t.name;
        EXPECT_FALSE(ReactorClassRegistered()) << t.name;
        EXPECT_EQ(reactorNotificationsEnabled, 0) << t.name;
        // The first event is read only when there is one, so the message itself cannot index an
        // empty list.
        EXPECT_TRUE(events.empty()) << t.name << ": " << (events.empty() ? "" : events[0]);
        EXPECT_TRUE(commands.added.empty()) << t.name;
    }
}

TEST_F(Lifecycle, CommandRegisteredWithTheHostUntilUnloadAndAgainAfterReload) {
    const HostView unloaded{{}, false, 0};
    const HostView loaded{
        {u"ivra_quenlow/_qlimport/qlimport", u"ivra_quenlow/_qlexport/qlexport"}, true, 1};
    ASSERT_EQ(Observe(), unloaded);
    // The second round shows that unloading leaves nothing behind that would stop or double a
    // later load.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(tvrxEntryPoint(1, kPacket), 0);
        EXPECT_EQ(Observe(), loaded) << "round " << round;
        // The command must be found by its local name, by its global name and regardless of case.
        for (const char16_t* typed : {u"qlimport", u"_qlimport", u"QLIMPORT"}) {
            const auto found = standin::FindCommand(typed);
            // Guards the access through found below, which would be undefined on an empty
            // optional.
            ASSERT_TRUE(found.has_value()) << standin::ToUtf8(typed);
            EXPECT_EQ(found->function, &importCommand);
            EXPECT_EQ(found->flags, 1);
            EXPECT_EQ(found->resources, HalvornModuleInstance());
        }
        EXPECT_EQ(tvrxEntryPoint(2, kPacket), 0);
        EXPECT_EQ(Observe(), unloaded) << "round " << round;
        EXPECT_FALSE(standin::FindCommand(u"qlimport").has_value());
    }
}

TEST_F(Lifecycle, OtherMessagesChangeNothing) {
    // Together with the loop below this covers 0 and 3 to 17, one larger number and both extremes.
    // Messages 1 and 2 are left out because they do change the state.
    std::vector<int> messages = {0, 3, 4, 5, 16, 17, 100, 0x7fffffff, -1};
    for (int m = 6; m <= 15; ++m) messages.push_back(m);
    // The unloaded pass has to come first, as nothing in the loop unloads. The module stays loaded
    // at the end and TearDown unloads it.
    for (bool loaded : {false, true}) {
        if (loaded) tvrxEntryPoint(1, kPacket);
        const HostView before = Observe();
        for (int m : messages) {
            EXPECT_EQ(tvrxEntryPoint(m, kPacket), 0) << "message " << m;
            EXPECT_EQ(Observe(), before) << "message " << m << (loaded ? " (loaded)" : "");
        }
    }
}

TEST_F(Lifecycle, DocumentDataIsDroppedWithItsDocument) {
    standin::OpenNewDocument();
    TvApDocManager* manager = tvDocManagerPtr();
    ASSERT_NE(manager, nullptr);
    TvApDocument* document = manager->curDocument();
    ASSERT_NE(document, nullptr);
    // Called for its side effect: asking for a document's data creates the entry, which the size
    // of 1 confirms.
    DocDataManager().docData(document);
    EXPECT_EQ(DocDataManager().size(), 1u);
    // Nothing here removes the entry directly. The manager has to notice the closing of the
    // document by itself.
    standin::CloseCurrentDocument();
    EXPECT_EQ(DocDataManager().size(), 0u);
}

}  // namespace
