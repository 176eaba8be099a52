// The command stack, the system registry and the resources of a command.
#include <gtest/gtest.h>

#include "host/rx.h"
#include "standin/core/command_stack.h"
#include "standin/core/sys_registry.h"
#include "standin/resources.h"

namespace {

// Checks how commands are registered, found by typed name, run with their resource instance and
// removed, and how extension modules enter and leave the resource chain. The fixture adds two
// commands before each of its tests; their functions leave traces in ran and seen, which the tests
// read after RunCommand. Stack() asks the registry anew on each call and gives null for an absent
// entry or one of another class, so a test that replaces the entry sees the change at once.
TvEdCommandStack* Stack() {
    TvRxObject* o = tvrxSysRegistry()->at(u"TELV_REGISTERED_COMMANDS");
    return o && o->isKindOf(TvEdCommandStack::desc()) ? static_cast<TvEdCommandStack*>(o) : nullptr;
}

int ran = 0;
const TvModuleInstance* seen = nullptr;
void CommandA() {
    ++ran;
    seen = CurrentCommandResources();
}
void CommandB() { ran += 10; }
const TvModuleInstance kInstance{"test", "", 0};

class CommandStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Stack(), nullptr);
        ASSERT_EQ(Stack()->addCommand(u"grp1", u"_qlimport", u"qlimport", kCmdTransparent, CommandA,
                                      nullptr, -1, TvRxResourceInstance(&kInstance), nullptr),
                  Telv::eOk);
        ASSERT_EQ(Stack()->addCommand(u"grp2", u"other", u"lokal", kCmdModal, CommandB, nullptr, -1,
                                      TvRxResourceInstance(), nullptr),
                  Telv::eOk);
        ran = 0;
    }
    void TearDown() override {
        Stack()->removeCmd(u"grp1", u"_qlimport");
        Stack()->removeCmd(u"grp2", u"other");
        standin::RestoreSysRegistry();
    }
};

TEST_F(CommandStackTest, LookupByEitherName) {
    struct Case {
        const char16_t* typed;
        int ran;  // 0: not found
    } cases[] = {
        {u"qlimport", 1}, {u"QLIMPORT", 1}, {u"_qlimport", 1}, {u"_QLimport", 1},
        {u"lokal", 10},   {u"other", 10},   {u"_other", 10},   {u"_lokal", 0},
        {u"ql", 0},       {u"_", 0},        {u"", 0},          {u"__qlimport", 0},
    };
    for (const Case& c : cases) {
        ran = 0;
        EXPECT_EQ(standin::RunCommand(c.typed), c.ran != 0)
            << standin::FindCommand(c.typed).has_value();
        EXPECT_EQ(ran, c.ran);
    }
}

TEST_F(CommandStackTest, CommandRunsWithItsResources) {
    EXPECT_EQ(CurrentCommandResources(), nullptr);
    ASSERT_TRUE(standin::RunCommand(u"qlimport"));
    EXPECT_EQ(seen, &kInstance);
    EXPECT_EQ(CurrentCommandResources(), nullptr);
    auto info = standin::FindCommand(u"qlimport");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->group, u"grp1");
    EXPECT_EQ(info->flags, kCmdTransparent);
}

TEST_F(CommandStackTest, RemovalByGroupAndGlobalName) {
    EXPECT_NE(Stack()->removeCmd(u"grp2", u"_qlimport"), Telv::eOk);  // wrong group
    EXPECT_NE(Stack()->removeCmd(u"grp1", u"qlimport"), Telv::eOk);   // local name
    EXPECT_EQ(Stack()->removeCmd(u"GRP1", u"_QLIMPORT"), Telv::eOk);
    EXPECT_FALSE(standin::FindCommand(u"qlimport"));
    EXPECT_TRUE(standin::FindCommand(u"lokal"));
    // The same command can be added again after its removal, not twice.
    EXPECT_EQ(Stack()->addCommand(u"grp1", u"_qlimport", u"qlimport", 0, CommandA, nullptr, -1,
                                  TvRxResourceInstance(), nullptr),
              Telv::eOk);
    EXPECT_NE(Stack()->addCommand(u"grp1", u"_qlimport", u"qlimport", 0, CommandA, nullptr, -1,
                                  TvRxResourceInstance(), nullptr),
              Telv::eOk);
    EXPECT_NE(Stack()->addCommand(u"grp1", u"", u"x", 0, CommandA, nullptr, -1,
                                  TvRxResourceInstance(), nullptr),
              Telv::eOk);
    EXPECT_NE(Stack()->addCommand(u"grp1", u"_x", u"x", 0, nullptr, nullptr, -1,
                                  TvRxResourceInstance(), nullptr),
              Telv::eOk);
}

TEST_F(CommandStackTest, SystemRegistryEntriesCanBeReplaced) {
    TvRxObject* linker = tvrxSysRegistry()->at(u"DynamicLinker");
    ASSERT_NE(linker, nullptr);
    EXPECT_TRUE(linker->isKindOf(TvRxDynamicLinker::desc()));
    EXPECT_FALSE(linker->isKindOf(TvEdCommandStack::desc()));
    EXPECT_EQ(tvrxSysRegistry()->at(u"NoSuchEntry"), nullptr);
    standin::SetSysRegistryEntry(u"TELV_REGISTERED_COMMANDS", nullptr);
    EXPECT_EQ(Stack(), nullptr);
    standin::SetSysRegistryEntry(u"TELV_REGISTERED_COMMANDS", linker);  // an entry of another class
    EXPECT_EQ(Stack(), nullptr);
    // Needed before the test ends: TearDown calls removeCmd through Stack() first and restores the
    // registry only afterwards.
    standin::RestoreSysRegistry();
    EXPECT_NE(Stack(), nullptr);
}

TEST(Resources, ExtensionModulesJoinAndLeaveTheChain) {
    const TvModuleInstance a{"a", "", 0}, b{"b", "", 0};
    TvExtensionModule ma, mb;
    EXPECT_FALSE(TvInitExtensionModule(ma, nullptr));
    ASSERT_TRUE(TvInitExtensionModule(ma, &a));
    ASSERT_TRUE(TvInitExtensionModule(mb, &b));
    TvCreateDynLinkLibrary(ma);
    TvCreateDynLinkLibrary(mb);
    // Adding mb a second time must not give a second entry; the chain lists the newest module
    // first, so b comes before a.
    TvCreateDynLinkLibrary(mb);
    EXPECT_EQ(ResourceChain(), (std::vector<const TvModuleInstance*>{&b, &a}));
    TvTermExtensionModule(mb);
    EXPECT_FALSE(mb.initialised);
    EXPECT_EQ(ResourceChain(), (std::vector<const TvModuleInstance*>{&a}));
    TvTermExtensionModule(ma);
    EXPECT_TRUE(ResourceChain().empty());
}

}  // namespace
