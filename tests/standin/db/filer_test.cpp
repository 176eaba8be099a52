#include <gtest/gtest.h>

#include <limits>

#include "standin/db/dwg_filer.h"
#include "standin/db/dxf_filer.h"

using standin::db::BufferDwgFiler;
using standin::db::DxfItem;
using standin::db::ItemDxfFiler;
using json = nlohmann::json;

TEST(DwgFiler, ValuesComeBackInFileOrder) {
    BufferDwgFiler out;
    out.writeInt32(-7);
    out.writeUInt64(0xFEDCBA9876543210ull);
    out.writeString(u"Schacht \u00e4\u20ac");
    out.writeReal(-2.5);
    out.writeInt32(std::numeric_limits<std::int32_t>::min());
    ASSERT_EQ(out.filerStatus(), Telv::eOk);
    // Numbers take just their own size and a string takes a 4-byte length plus 2 bytes per UTF-16
    // code unit. The text has 10 units, so it needs 4 + 20 bytes and the total is 48.
    ASSERT_EQ(out.bytes().size(), 4u + 8u + 4u + 2u * 10u + 8u + 4u);

    // The bytes carry no type marks, so the reads must repeat the kinds and the order of the
    // writes exactly.
    BufferDwgFiler in(out.bytes());
    std::int32_t i = 0, low = 0;
    std::uint64_t u = 0;
    std::u16string s;
    double d = 0;
    EXPECT_EQ(in.readInt32(&i), Telv::eOk);
    EXPECT_EQ(in.readUInt64(&u), Telv::eOk);
    EXPECT_EQ(in.readString(&s), Telv::eOk);
    EXPECT_EQ(in.readReal(&d), Telv::eOk);
    EXPECT_EQ(in.readInt32(&low), Telv::eOk);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(u, 0xFEDCBA9876543210ull);
    EXPECT_EQ(s, u"Schacht \u00e4\u20ac");
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(low, std::numeric_limits<std::int32_t>::min());
    // Shows that the reads used up just what was written.
    EXPECT_TRUE(in.atEnd());
}

TEST(DwgFiler, CutOffDataFailsAndLeavesTheValueAlone) {
    // A string claiming more code units than there are bytes, then too few
    // bytes for an integer: the status stays failed and nothing is written.
    BufferDwgFiler in({0xFF, 0xFF, 0xFF, 0x7F, 'a', 0});
    std::u16string s = u"kept";
    EXPECT_EQ(in.readString(&s), Telv::eEndOfFile);
    EXPECT_EQ(s, u"kept");
    std::int32_t i = 42;
    // The failed string read already decides this result; later reads do not recover.
    EXPECT_EQ(in.readInt32(&i), Telv::eEndOfFile);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(in.filerStatus(), Telv::eEndOfFile);

    // A filer without data fails at the first read. The test leaves open with which status.
    BufferDwgFiler empty;
    std::uint64_t u = 9;
    EXPECT_NE(empty.readUInt64(&u), Telv::eOk);
    EXPECT_EQ(u, 9u);
}

TEST(DxfItems, JsonRoundTripKeepsEveryKind) {
    // Covers handles, text, a point, reals and integers. The last two values are the ends of the
    // 32-bit range, and group 70 takes a negative number.
    const json data = json::parse(R"([[5,"1A"],[330,"0"],[100,"TvDbPoint"],[1,"M\u00fcller"],
        [10,[1.5,-2.0,3.25]],[40,0.125],[70,-3],[90,2147483647],[1071,-2147483648]])");
    std::vector<DxfItem> items;
    std::string error;
    ASSERT_TRUE(standin::db::ItemsFromJson(data, &items, &error)) << error;
    // A point counts as one item with three coordinates, which is why nine items come back.
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].handle, 0x1Au);
    EXPECT_EQ(items[3].text, u"M\u00fcller");
    EXPECT_EQ(items[4].point[2], 3.25);
    EXPECT_EQ(items[6].integer, -3);
    EXPECT_EQ(standin::db::ItemsToJson(items), data);
}

TEST(DxfItems, MalformedItemsAreRefusedNamingTheItem) {
    struct Case {
        const char* data;
        const char* error;
    } cases[] = {
        {R"({"a":1})", "the data is not an array of [group, value] items"},
        {R"([[5,"1"],7])", "[1]: an item must be [group, value] with an integer group"},
        {R"([[5,"1",3]])", "[0]: an item must be [group, value] with an integer group"},
        {R"([["5","1"]])", "[0]: an item must be [group, value] with an integer group"},
        {R"([[90,"7"]])", "[0]: group 90 needs a 32-bit integer"},
        {R"([[90,2147483648]])", "[0]: group 90 needs a 32-bit integer"},
        {R"([[90,1.5]])", "[0]: group 90 needs a 32-bit integer"},
        {R"([[70,40000]])", "[0]: group 70 needs a 16-bit integer"},
        {R"([[5,"xyz"]])", "[0]: group 5 needs a handle (1 to 16 hexadecimal digits)"},
        {R"([[330,"12345678901234567"]])",
         "[0]: group 330 needs a handle (1 to 16 hexadecimal digits)"},
        {R"([[1,5]])", "[0]: group 1 needs a string"},
        {R"([[5,"1"],[1,"a\u0000b"]])", "[1]: group 1 needs a string without NUL characters"},
        {R"([[10,[1]]])", "[0]: group 10 needs a point [x, y] or [x, y, z]"},
        {R"([[10,[1,"2"]]])", "[0]: group 10 needs a point [x, y] or [x, y, z]"},
        {R"([[-1,"x"]])", "[0]: group -1 is not a group code objects use"},
        {R"([[5000000000,"x"]])", "[0]: group 5000000000 is not a group code objects use"},
    };
    for (const Case& c : cases) {
        std::vector<DxfItem> items(1);
        std::string error;
        EXPECT_FALSE(standin::db::ItemsFromJson(json::parse(c.data), &items, &error)) << c.data;
        EXPECT_EQ(error, c.error) << c.data;
        EXPECT_EQ(items.size(), 1u) << c.data;
    }
}

TEST(DxfFiler, ReadsPushBackAndSubclassMarkers) {
    std::vector<DxfItem> items;
    ASSERT_TRUE(
        standin::db::ItemsFromJson(json::parse(R"([[100,"A"],[90,1],[91,2]])"), &items, nullptr));
    ItemDxfFiler filer(items);
    EXPECT_FALSE(filer.atSubclassData(u"B"));
    EXPECT_TRUE(filer.atSubclassData(u"A"));
    resbuf rb;
    ASSERT_EQ(filer.readResBuf(&rb), Telv::eOk);
    EXPECT_EQ(rb.restype, 90);
    EXPECT_EQ(rb.resval.rlong, 1);
    ASSERT_EQ(filer.readResBuf(&rb), Telv::eOk);
    EXPECT_EQ(rb.restype, 91);
    filer.pushBackItem();
    filer.pushBackItem();  // only the last item read goes back
    ASSERT_EQ(filer.readResBuf(&rb), Telv::eOk);
    EXPECT_EQ(rb.restype, 91);
    EXPECT_EQ(rb.resval.rlong, 2);
    // The end of the object's data fails the read, not the filer.
    rb.restype = 1234;
    EXPECT_EQ(filer.readResBuf(&rb), Telv::eEndOfObject);
    EXPECT_EQ(rb.restype, 1234);
    EXPECT_EQ(filer.filerStatus(), Telv::eOk);
}

TEST(DxfFiler, WritingAValueOfTheWrongKindFailsTheFiler) {
    ItemDxfFiler filer;
    EXPECT_EQ(filer.writeInt32(90, 5), Telv::eOk);
    EXPECT_EQ(filer.writeInt32(70, 5), Telv::eOk);
    // Group 90 holds integers, so text is refused and from here on the filer accepts nothing, not
    // even the valid handle below. The two items already written remain.
    EXPECT_EQ(filer.writeString(90, u"five"), Telv::eInvalidInput);
    EXPECT_EQ(filer.filerStatus(), Telv::eInvalidInput);
    EXPECT_NE(filer.writeHandle(5, 1), Telv::eOk);  // the status lasts
    EXPECT_EQ(filer.items().size(), 2u);

    // A new filer for each case, because the failed status of the one above would hide the result.
    // 70000 does not fit the 16-bit range of group 70.
    ItemDxfFiler wide;
    EXPECT_EQ(wide.writeInt32(70, 70000), Telv::eInvalidInput);  // beyond a 16-bit group
    ItemDxfFiler real;
    EXPECT_EQ(real.writeReal(40, std::numeric_limits<double>::infinity()), Telv::eInvalidInput);
}
