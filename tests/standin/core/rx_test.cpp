// Runtime classes, the host heap, and the host's abort.
#include <gtest/gtest.h>

#include "host/rx.h"
#include "standin/core/host_heap.h"
#include "standin/host_extensions.h"

namespace {

class Sample : public TvRxObject {  // on the host heap through TvRxObject
public:
    // Null until the test stores the registered leaf class here. isA returns it, so it must be set
    // before made->isKindOf is asked.
    static TvRxClass* cls;
    TvRxClass* isA() const override { return cls; }
};
TvRxClass* Sample::cls = nullptr;
// Given to newTvRxClass for the leaf class, so that create() can make a Sample.
TvRxObject* MakeSample() { return new Sample; }

TEST(RxClass, RegistrationFindAndDerivation) {
    // A class whose parent is not registered is refused with null.
    EXPECT_EQ(
        newTvRxClass(u"TvTestOrphan", u"TvTestNoParent", 0, 0, 0, nullptr, u"X", u"app", nullptr),
        nullptr);
    TvRxClass* base = newTvRxClass(u"TvTestBase", u"TvRxObject", 27, 1, 3, nullptr, u"TVTEST_BASE",
                                   u"app", nullptr);
    ASSERT_NE(base, nullptr);
    TvRxClass* leaf = newTvRxClass(u"TvTestLeaf", u"TvTestBase", 0, 0, 0, MakeSample,
                                   u"TVTEST_LEAF", u"app", nullptr);
    ASSERT_NE(leaf, nullptr);
    // Registering a name again returns the existing class, even though the parent and the other
    // arguments differ.
    EXPECT_EQ(newTvRxClass(u"TvTestLeaf", u"TvRxObject", 0, 0, 0, nullptr, u"", u"", nullptr),
              leaf);
    EXPECT_EQ(tvrxFindTvRxClass(u"TvTestBase"), base);
    EXPECT_EQ(std::u16string(base->dxfName()), u"TVTEST_BASE");
    EXPECT_EQ(base->dwgVersion(), 27);
    EXPECT_EQ(base->proxyFlags(), 3);
    EXPECT_TRUE(leaf->isDerivedFrom(base));
    EXPECT_TRUE(leaf->isDerivedFrom(TvRxObject::desc()));
    EXPECT_FALSE(base->isDerivedFrom(leaf));
    EXPECT_FALSE(leaf->isDerivedFrom(TvEdCommandStack::desc()));
    EXPECT_TRUE(TvRxDynamicLinker::desc()->isDerivedFrom(TvRxObject::desc()));
    EXPECT_TRUE(TvRxClass::desc()->isKindOf(TvRxClass::desc()));

    Sample::cls = leaf;
    // Taken as a starting point because other blocks may be alive; only the change of one, up and
    // then down, is checked.
    std::size_t live = standin::HostHeapLiveBlocks();
    TvRxObject* made = leaf->create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(standin::HostHeapLiveBlocks(), live + 1);
    EXPECT_TRUE(made->isKindOf(base));
    delete static_cast<Sample*>(made);
    EXPECT_EQ(standin::HostHeapLiveBlocks(), live);

    deleteTvRxClass(leaf);
    deleteTvRxClass(base);
    EXPECT_EQ(tvrxFindTvRxClass(u"TvTestLeaf"), nullptr);
    EXPECT_EQ(tvrxFindTvRxClass(u"TvTestBase"), nullptr);
    EXPECT_EQ(leaf->create(), nullptr);      // a deleted class makes no objects
    EXPECT_TRUE(leaf->isDerivedFrom(base));  // but stays safe to ask
    deleteTvRxClass(TvRxObject::desc());     // the host's own classes stay
    EXPECT_EQ(tvrxFindTvRxClass(u"TvRxObject"), TvRxObject::desc());
}

// A deletion step is a plain function with no data of its own, so it leaves its record here.
std::vector<std::u16string> deletedSeen;
// Stores a copy of the name, which does not depend on the class afterwards.
void SeeDeletion(TvRxClass* cls) { deletedSeen.emplace_back(cls->name()); }

TEST(RxClass, DeletionStepsRunWhileTheClassIsRegistered) {
    ASSERT_TRUE(standin::RegisterClassDeletionStep(SeeDeletion));
    // The same step is accepted once only. Were it added twice, the name would be recorded twice
    // below.
    EXPECT_FALSE(standin::RegisterClassDeletionStep(SeeDeletion));
    TvRxClass* c = newTvRxClass(u"TvTestGone", u"TvRxObject", 0, 0, 0, nullptr, u"", u"", nullptr);
    ASSERT_NE(c, nullptr);
    deleteTvRxClass(c);
    EXPECT_EQ(deletedSeen, std::vector<std::u16string>{u"TvTestGone"});
    deleteTvRxClass(c);  // not registered any more: no step
    EXPECT_EQ(deletedSeen.size(), 1u);
}

TEST(RxAbortDeathTest, PrintsItsTextAndEndsWithStatus3) {
    // The call ends its process, so it runs in a child. The pattern allows nothing before or after
    // the one line on standard error.
    EXPECT_EXIT(tvrx_abort(u"Class mismatch"), ::testing::ExitedWithCode(3), "^Class mismatch\n$");
}

}  // namespace
