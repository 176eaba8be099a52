// An XML file's bytes parsed straight from the bytes when they are ASCII,
// and widened through the host first otherwise: the same tree and result
// either way as a parse of the widened text.
#include <gtest/gtest.h>

#include <string>

#include "host/files.h"
#include "xml/xml_file_text.h"
#include "xml_tree_text.h"

namespace {

TEST(XmlFileText, ParsesAsciiBytesAsTheyAreAndWidensAnyOthers) {
    struct {
        const char* desc;
        std::string bytes;
        bool widened;
    } cases[] = {
        {"ASCII", "<a x=\"1\">\n  <b y=\"2\"/>\n</a>\n", false},
        {"a byte above 127", "<a x=\"\xC4\">\n  <b y=\"2\"/>\n</a>\n", true},
        {"ASCII up to a NUL, any byte after it", std::string("<a>\n<b/>\0\xC4<c/></a>", 18), false},
        {"cut off", "<a x=\"1\">\n  <b y=\"2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        XmlFileText text;
        XmlNode root;
        XmlParseInfo info;
        const XmlParseResult result = text.Parse(c.bytes, root, info);
        EXPECT_EQ(text.Widened(), c.widened);

        const std::u16string wide = TvAnsiToWide(c.bytes);
        XmlNode expectedRoot;
        XmlParseInfo expectedInfo;
        const XmlParseResult expected = expectedRoot.Parse(wide.c_str(), expectedInfo);
        EXPECT_EQ(static_cast<int>(result.status), static_cast<int>(expected.status));
        EXPECT_EQ(result.offset, expected.offset);
        EXPECT_EQ(result.line, expected.line);
        EXPECT_EQ(result.column, expected.column);
        EXPECT_EQ(xml_tree_text::Serialise(root), xml_tree_text::Serialise(expectedRoot));

        XmlLineCursor cursor = text.Cursor();
        EXPECT_EQ(cursor.Locate(root), 1);
        if (root.GetChildCount() > 0) {
            EXPECT_EQ(cursor.Locate(*root.GetChildAt(0)), 2);
        }
    }
    EXPECT_TRUE(XmlFileText::IsEmpty(std::string("\0<a/>", 5)));
    EXPECT_TRUE(XmlFileText::IsEmpty(""));
    EXPECT_FALSE(XmlFileText::IsEmpty(" "));
}

}  // namespace
