// Lines of the elements of a parsed text: found past comments, CDATA
// sections and processing instructions, with each kind of line end, and
// without taking a deeper element for a later one of the same name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/xml_document.h"
#include "exchange/xml_element_lines.h"
#include "tests/exchange/scratch_files.h"

namespace {

// Each element of the tree in document order, as name:line.
std::vector<std::string> Lines(const std::u16string& text, int maxDepth = 100) {
    XmlNode root;
    XmlParseInfo info;
    // The result of Load is not used, since a partial tree is enough for looking up lines.
    root.Load(text.c_str(), info);
    // Lines are looked up by node, so the text and the tree must belong together: root has just
    // been loaded from this same text.
    const XmlElementLines lines(text, root, maxDepth);
    std::vector<std::string> out;
    // An explicit stack takes the place of recursion. Children are pushed last to first, so the
    // first child is popped next and names come out in document order.
    std::vector<const XmlNode*> pending{&root};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        if (node->kind != XmlNodeKind::Element) continue;
        out.push_back(exchangetest::Narrow(node->name) + ":" + std::to_string(lines.LineOf(*node)));
        for (auto c = node->children.rbegin(); c != node->children.rend(); ++c)
            pending.push_back(c->get());
    }
    return out;
}

using Names = std::vector<std::string>;

TEST(XmlElementLines, StartTagsAreFoundLineByLine) {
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
        {"letter case is the text's",
         u"<Pipes>\n<PIPE/>\n<pipe/></Pipes>",
         {"Pipes:1", "PIPE:2", "pipe:3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        EXPECT_EQ(Lines(c.text), c.lines);
    }
}

TEST(XmlElementLines, ElementsBelowTheDepthHaveNoLineButAreNotTakenForLaterOnes) {
    const std::u16string text = u"<a>\n<b>\n<c/>\n</b>\n<c/>\n</a>";
    // With a depth of 2, the c inside b lies one level too deep and gets 0. The later c must get
    // 5, its own line, and not 3, where the deeper one stands.
    EXPECT_EQ(Lines(text, 2), (Names{"a:1", "b:2", "c:0", "c:5"}));
}

TEST(XmlElementLines, DeeplyNestedTextIsWalkedWithoutRecursion) {
    std::u16string text = u"<r>\n";
    for (int i = 0; i < 200000; ++i) text += u"<x>";
    text += u"\n<y/>";
    XmlNode root;
    XmlParseInfo info;
    root.Load(text.c_str(), info);
    const XmlElementLines lines(text, root, 3);
    EXPECT_EQ(lines.LineOf(root), 1);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(lines.LineOf(*root.children[0]), 2);
}

}  // namespace
