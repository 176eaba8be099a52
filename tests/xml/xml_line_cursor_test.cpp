// Lines of the elements of a parsed text: found past comments, CDATA
// sections and processing instructions, with each kind of line end, and
// without taking a passed element for a later one of the same name.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/exchange/scratch_files.h"
#include "xml/xml_document.h"
#include "xml/xml_line_cursor.h"

namespace {

using Names = std::vector<std::string>;

// Every element of the tree located in document order, as name:line.
Names LinesOf(const XmlNode& root, XmlLineCursor& cursor) {
    Names out;
    std::vector<const XmlNode*> pending{&root};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        const int line = cursor.Locate(*node);
        if (node->Kind() == XmlNodeKind::Element)
            out.push_back(exchangetest::Narrow(std::u16string(node->Name())) + ":" +
                          std::to_string(line));
        for (int i = node->GetChildCount() - 1; i >= 0; --i) pending.push_back(node->GetChildAt(i));
    }
    return out;
}

Names AllLines(const std::u16string& text) {
    XmlNode root;
    XmlParseInfo info;
    root.Load(text.c_str(), info);
    XmlLineCursor cursor(text);
    return LinesOf(root, cursor);
}

// The same for the text as bytes (all the cases are ASCII), whose tree
// holds copies: every start tag is looked up in the bytes.
Names AllLinesFromBytes(const std::u16string& text) {
    const std::string bytes(text.begin(), text.end());
    XmlNode root;
    XmlParseInfo info;
    if (!root.ParseAscii(bytes.c_str(), info)) return {"not ASCII"};
    XmlLineCursor cursor{std::string_view(bytes)};
    return LinesOf(root, cursor);
}

// The cursor over a wide text and over bytes: the same cases for each.
struct CursorForm {
    const char* name;
    Names (*allLines)(const std::u16string& text);
};

void PrintTo(const CursorForm& form, std::ostream* out) { *out << form.name; }

class XmlLineCursorForms : public ::testing::TestWithParam<CursorForm> {};

TEST_P(XmlLineCursorForms, StartTagsAreFoundLineByLine) {
    struct {
        const char* desc;
        std::u16string text;
        Names lines;
    } cases[] = {
        {"line feeds", u"<a>\n<b/>\n\n<c>\n<b/></c></a>", {"a:1", "b:2", "c:4", "b:5"}},
        {"carriage return with line feed", u"<a>\r\n<b/>\r\n<c/></a>", {"a:1", "b:2", "c:3"}},
        {"lone carriage returns", u"<a>\r<b/>\r\r<c/></a>", {"a:1", "b:2", "c:4"}},
        {"declaration and comment first", u"<?xml version=\"1.0\"?>\n<!-- <a> -->\n<a/>", {"a:3"}},
        {"names in comments, CDATA and instructions",
         u"<a>\n<!--\n<b/>\n--><![cdata[<b/>\n]]><?pi <b/>\n?>\n<b/></a>",
         {"a:1", "b:7"}},
        {"an empty comment", u"<a><!-->\n<b/></a>", {"a:1", "b:2"}},
        {"a longer name first", u"<a>\n<bb/>\n<b/></a>", {"a:1", "bb:2", "b:3"}},
        {"names end at blanks and slashes",
         u"<a\n x=\"1\">\n<b\t/><b>\n</b></a>",
         {"a:1", "b:3", "b:3"}},
        {"a start tag inside an attribute value", u"<a x=\"<b>\">\n<b/></a>", {"a:1", "b:2"}},
        {"letter case is the text's",
         u"<Pipes>\n<PIPE/>\n<pipe/></Pipes>",
         {"Pipes:1", "PIPE:2", "pipe:3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        EXPECT_EQ(GetParam().allLines(c.text), c.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(WideAndBytes, XmlLineCursorForms,
                         ::testing::Values(CursorForm{"Wide", &AllLines},
                                           CursorForm{"Bytes", &AllLinesFromBytes}),
                         [](const ::testing::TestParamInfo<CursorForm>& form) {
                             return std::string(form.param.name);
                         });

TEST(XmlLineCursor, PassedElementsAreNotTakenForLaterOnes) {
    const std::u16string text = u"<a>\n<b>\n<c/>\n</b>\n<c>\n<d/></c>\n</a>";
    XmlNode root;
    XmlParseInfo info;
    root.Load(text.c_str(), info);
    ASSERT_EQ(root.GetChildCount(), 2);
    XmlLineCursor cursor(text);
    EXPECT_EQ(cursor.Locate(root), 1);
    cursor.Pass(*root.GetChildAt(0));  // b and the c inside it
    EXPECT_EQ(cursor.Locate(*root.GetChildAt(1)), 5);
    cursor.PassDescendants(*root.GetChildAt(1));
    // Nothing is left to find: an element asked for again has no line.
    EXPECT_EQ(cursor.Locate(*root.GetChildAt(0)), 0);
    EXPECT_EQ(cursor.Locate(root), 0);
}

TEST(XmlLineCursor, CommentsHaveNoLineAndDoNotMoveTheCursor) {
    const std::u16string text = u"<a>\n<!-- x -->\n<b/></a>";
    XmlNode root;
    XmlParseInfo info;
    root.Load(text.c_str(), info);
    ASSERT_EQ(root.GetChildCount(), 2);
    XmlLineCursor cursor(text);
    cursor.Locate(root);
    EXPECT_EQ(cursor.Locate(*root.GetChildAt(0)), 0);
    EXPECT_EQ(cursor.Locate(*root.GetChildAt(1)), 3);
}

TEST(XmlLineCursor, DeeplyNestedElementsArePassedWithoutRecursion) {
    std::u16string text = u"<r>\n<p>";
    for (int i = 0; i < 200000; ++i) text += u"<x>";
    XmlNode root;
    XmlParseInfo info;
    root.Load(text.c_str(), info);
    ASSERT_EQ(root.GetChildCount(), 1);
    XmlLineCursor cursor(text);
    EXPECT_EQ(cursor.Locate(root), 1);
    cursor.Pass(*root.GetChildAt(0));
    EXPECT_EQ(cursor.Locate(root), 0);  // the whole text is passed
}

}  // namespace
