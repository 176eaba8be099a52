// The reactor class on its own: registration, filing, the class lifecycle.
#include <gtest/gtest.h>

#include "app/quenlow_module.h"
#include "reactor/net_reactor.h"
#include "reactor/net_reactor_registration.h"
#include "standin/core/host_heap.h"
#include "standin/db/database.h"
#include "standin/db/dwg_filer.h"
#include "standin/db/dxf_filer.h"

namespace db = standin::db;
using json = nlohmann::json;

namespace {

// Checks how a reactor class is registered with the host and how it reads and writes its one count
// in DWG and DXF form. The fixture loads the module through its entry point, which registers the
// class, and unloads it afterwards. A test gives a reactor its count by writing items into a filer
// and reading them back through dxfInFields, so the handles 5 and 330 and the class marker must
// come before group 90. FileIn wraps those steps for the table of DXF cases.
constexpr int kLoad = 1;
constexpr int kUnload = 2;

class NetReactorClass : public ::testing::Test {
protected:
    void SetUp() override {
        db::Clear();
        ASSERT_EQ(tvrxEntryPoint(kLoad, nullptr), 0);
    }
    // The database is emptied while the class is still registered, so unloading finds no reactor
    // objects left to deal with.
    void TearDown() override {
        db::Clear();
        tvrxEntryPoint(kUnload, nullptr);
    }
};

// Files the items into a new reactor whose count starts at `start`.
struct DxfInResult {
    Telv::ErrorStatus status;
    // Taken after the read whether or not it succeeded, so a refused record also shows what it
    // changed.
    std::int32_t count;
    int nextGroup;  // group of the item the filer delivers next, or -1
};
DxfInResult FileIn(const char* data, std::int32_t start) {
    IVRASVK_NetReactor r;
    db::ItemDxfFiler setup;
    setup.writeHandle(5, 0);
    setup.writeHandle(330, 0);
    setup.writeString(100, u"IVRASVK_NetReactor");
    setup.writeInt32(90, start);
    r.dxfInFields(&setup);
    std::vector<db::DxfItem> items;
    // Items that cannot be built give a status that no case expects, so a mistake in the test data
    // fails the case instead of passing for a result.
    if (!db::ItemsFromJson(json::parse(data), &items, nullptr))
        return {Telv::eGeneralFailure, 0, -1};
    db::ItemDxfFiler filer(items);
    // The members of a braced list are evaluated from left to right, so count() is read after
    // dxfInFields has run.
    DxfInResult result{r.dxfInFields(&filer), r.count(), -1};
    resbuf next;
    // An item the reactor pushed back is delivered again here. If the reactor consumed everything,
    // the read fails and -1 stays.
    if (filer.readResBuf(&next) == Telv::eOk) result.nextGroup = next.restype;
    return result;
}

}  // namespace

TEST_F(NetReactorClass, RegistrationRecord) {
    TvRxClass* cls = tvrxFindTvRxClass(u"IVRASVK_NetReactor");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(IVRASVK_NetReactor::desc(), cls);
    EXPECT_EQ(std::u16string(cls->myParent()->name()), u"TvDbObject");
    EXPECT_EQ(cls->dwgVersion(), 33);
    EXPECT_EQ(cls->maintenanceVersion(), 153);
    EXPECT_EQ(cls->proxyFlags(), 0);
    EXPECT_EQ(std::u16string(cls->dxfName()), u"IVRA_SVK_NET_NOTIFIER");
    EXPECT_EQ(std::u16string(cls->appName()), u"RotateMoveEraseReactor");

    // The pseudo-constructor makes the object on the host heap; count 0.
    const std::size_t live = standin::HostHeapLiveBlocks();
    TvRxObject* made = cls->create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(standin::HostHeapLiveBlocks(), live + 1);
    // create() returns the root type, so the cast also proves that the pseudo-constructor made a
    // reactor and not some base object.
    auto* reactor = dynamic_cast<IVRASVK_NetReactor*>(made);
    ASSERT_NE(reactor, nullptr);
    EXPECT_EQ(reactor->isA(), cls);
    EXPECT_TRUE(reactor->isKindOf(TvDbObject::desc()));
    EXPECT_EQ(reactor->count(), 0);
    // Deleting through the root type must give the block back to the host heap, which the live
    // count then confirms.
    delete made;
    EXPECT_EQ(standin::HostHeapLiveBlocks(), live);
}

TEST_F(NetReactorClass, LoadUnloadAndLoadAgainRegistersTheClassAgain) {
    TvRxClass* first = tvrxFindTvRxClass(u"IVRASVK_NetReactor");
    RegisterNetReactorClass();  // already registered by this module: nothing happens
    EXPECT_EQ(tvrxFindTvRxClass(u"IVRASVK_NetReactor"), first);

    ASSERT_EQ(tvrxEntryPoint(kUnload, nullptr), 0);
    EXPECT_EQ(tvrxFindTvRxClass(u"IVRASVK_NetReactor"), nullptr);
    EXPECT_EQ(IVRASVK_NetReactor::desc(), first);  // the cached descriptor stays
    ASSERT_EQ(tvrxEntryPoint(kLoad, nullptr), 0);
    TvRxClass* second = tvrxFindTvRxClass(u"IVRASVK_NetReactor");
    ASSERT_NE(second, nullptr);
    // Loading again must replace the cached descriptor with the newly registered one, otherwise
    // new objects would report a class the host no longer lists.
    EXPECT_EQ(IVRASVK_NetReactor::desc(), second);
    IVRASVK_NetReactor r;
    EXPECT_EQ(r.isA(), second);
}

TEST_F(NetReactorClass, AForeignClassOfTheSameNameEndsTheHost) {
    // In this style the child process runs the test from its start, fixture included, so what
    // happens to the class registry there does not reach the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The module is unloaded first to free the name, then a class with another application name
    // takes it. The next load must end the process by an ordinary exit with a nonzero code, not by
    // a signal, and print the message.
    EXPECT_EXIT(
        {
            tvrxEntryPoint(kUnload, nullptr);
            newTvRxClass(u"IVRASVK_NetReactor", u"TvDbObject", 1, 1, 0, nullptr, u"X", u"Other",
                         nullptr);
            tvrxEntryPoint(kLoad, nullptr);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "Class mismatch");
}

TEST_F(NetReactorClass, DwgRecordIsTheBaseDataAndOneInteger) {
    IVRASVK_NetReactor source;
    db::ItemDxfFiler setup;
    for (auto [g, h] : {std::pair{5, 0}, std::pair{330, 0}}) setup.writeHandle(g, h);
    setup.writeString(100, u"IVRASVK_NetReactor");
    // A negative count shows the sign and the byte order: -7 is 0xFFFFFFF9, written lowest byte
    // first as F9 FF FF FF.
    setup.writeInt32(90, -7);
    ASSERT_EQ(source.dxfInFields(&setup), Telv::eOk);

    IVRASVK_NetReactor base;  // the base object's data alone
    db::BufferDwgFiler baseOnly;
    // The qualified call bypasses the reactor's own override, so this buffer lacks the integer and
    // its size is the yardstick for the full record.
    ASSERT_EQ(base.TvDbObject::dwgOutFields(&baseOnly), Telv::eOk);
    db::BufferDwgFiler out;
    ASSERT_EQ(source.dwgOutFields(&out), Telv::eOk);
    const std::vector<std::uint8_t>& bytes = out.bytes();
    ASSERT_EQ(bytes.size(), baseOnly.bytes().size() + 4);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<std::uint8_t>{0xF9, 0xFF, 0xFF, 0xFF}));

    IVRASVK_NetReactor copy;
    db::BufferDwgFiler in(bytes);
    EXPECT_EQ(copy.dwgInFields(&in), Telv::eOk);
    EXPECT_EQ(copy.count(), -7);
    // Reading must use up the whole record, or whatever followed it in a longer stream would be
    // read from the wrong place.
    EXPECT_TRUE(in.atEnd());

    // Cut off before the count: the filer's error, the count untouched.
    IVRASVK_NetReactor cut;
    // Two bytes fewer leave the base data whole and only half of the integer.
    db::BufferDwgFiler shortIn(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 2));
    EXPECT_EQ(cut.dwgInFields(&shortIn), Telv::eEndOfFile);
    EXPECT_EQ(cut.count(), 0);
}

TEST_F(NetReactorClass, DxfRecordRoundTrip) {
    IVRASVK_NetReactor r;
    db::ItemDxfFiler setup;
    // Handles are given as numbers and appear in the JSON form as hexadecimal text, so 0x2A
    // becomes "2A".
    setup.writeHandle(5, 0x2A);
    setup.writeHandle(330, 0x1);
    setup.writeString(100, u"IVRASVK_NetReactor");
    setup.writeInt32(90, 12);
    ASSERT_EQ(r.dxfInFields(&setup), Telv::eOk);
    db::ItemDxfFiler out;
    ASSERT_EQ(r.dxfOutFields(&out), Telv::eOk);
    EXPECT_EQ(db::ItemsToJson(out.items()),
              json::parse(R"([[5,"2A"],[330,"1"],[100,"IVRASVK_NetReactor"],[90,12]])"));
    IVRASVK_NetReactor back;
    db::ItemDxfFiler in(out.items());
    EXPECT_EQ(back.dxfInFields(&in), Telv::eOk);
    EXPECT_EQ(back.count(), 12);
}

TEST_F(NetReactorClass, DxfInReadsTheCountAndRefusesOtherGroups) {
    struct Case {
        const char* desc;
        const char* data;
        Telv::ErrorStatus status;
        std::int32_t count;
        // Shows where reading stopped: 91 or 100 means that item was left for the next reader, -1
        // that nothing remains.
        int nextGroup;
    } cases[] = {
        {"two group-90 items: the last wins",
         R"([[5,"1"],[330,"0"],[100,"IVRASVK_NetReactor"],[90,4],[90,9]])", Telv::eOk, 9, -1},
        {"no group 90: the count stays", R"([[5,"1"],[330,"0"],[100,"IVRASVK_NetReactor"]])",
         Telv::eOk, 3, -1},
        {"group 91 after the marker: pushed back, 51",
         R"([[5,"1"],[330,"0"],[100,"IVRASVK_NetReactor"],[90,4],[91,2]])",
         Telv::eUnexpectedDxfGroup, 4, 91},
        {"group 91 right after the marker",
         R"([[5,"1"],[330,"0"],[100,"IVRASVK_NetReactor"],[91,2],[90,8]])",
         Telv::eUnexpectedDxfGroup, 3, 91},
        {"another subclass marker: nothing read", R"([[5,"1"],[330,"0"],[100,"Other"],[90,4]])",
         Telv::eOk, 3, 100},
        {"base data cut off: the filer's status", R"([[5,"1"]])", Telv::eOk, 3, -1},
    };
    for (const Case& c : cases) {
        // Starting at 3, a value found in none of the records, tells an untouched count from one
        // that was read or reset to 0. With 4 before group 91 the count is already 4 when the read
        // is refused, and it stays so.
        const DxfInResult r = FileIn(c.data, 3);
        EXPECT_EQ(r.status, c.status) << c.desc;
        EXPECT_EQ(r.count, c.count) << c.desc;
        EXPECT_EQ(r.nextGroup, c.nextGroup) << c.desc;
    }
}
