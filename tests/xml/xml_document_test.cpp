// The lenient XML parser: trees, values, attributes, comments, entities,
// escapes, partial trees on failure, the first-error record and the nesting
// bound.
#include <gtest/gtest.h>

#include <string>

#include "xml/xml_document.h"

namespace {

// Feeds literal UTF-16 texts to the XML parser and checks the tree it builds, where it stops and
// which error it reports. Dump and Outcome turn a tree and a returned pointer into short plain
// strings, so the tables can hold their expectations as literals, and Narrow makes the UTF-16
// parts printable for both. Load gives only a stop position, while Parse gives a result with
// status, line, column and message. The settings record keeps its first error and a node keeps its
// value from one text to the next, so the table tests build a fresh record and node for each row.
// The last tests generate very deep and very wide texts to check the nesting bound and the freeing
// of trees.
std::string Narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) {
        // Tab and line feed become a backslash and a letter, so they show up in a failure message.
        // Other control characters below 128 pass unchanged, which is why the form feed row
        // expects a raw \f in its tree. Each unit from 128 up becomes '?', so a surrogate pair
        // prints as two.
        if (c == u'\t') out += "\\t";
        else if (c == u'\n') out += "\\n";
        else out.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    return out;
}

// name(attr=value,...)"value"[children] with the kind of non-elements shown
// by their names.
std::string Dump(const XmlNode& node) {
    std::string out = Narrow(node.Name());
    if (node.GetAttributeCount() > 0) {
        out += "(";
        for (int i = 0; i < node.GetAttributeCount(); ++i) {
            if (i) out += ",";
            out += Narrow(node.GetAttributeAt(i).name) + "=" + Narrow(node.GetAttributeAt(i).value);
        }
        out += ")";
    }
    // The value is printed before the children wherever the text stood in the document:
    // <a><!--c-->text</a> gives a"text"[#COMMENT"c"]. An empty value prints no quotes, so an
    // element with an empty value and one with none look alike.
    if (!node.Value().empty()) out += "\"" + Narrow(node.Value()) + "\"";
    if (node.GetChildCount() > 0) {
        out += "[";
        for (int i = 0; i < node.GetChildCount(); ++i) {
            if (i) out += ",";
            // Recurses once for each level of the tree, so this suits small trees; the deep ones
            // are measured by the loop in Depth.
            out += Dump(*node.GetChildAt(i));
        }
        out += "]";
    }
    return out;
}

// Result of a Load: "null", "end" (end of the text), or the rest of the
// text from the returned position.
std::string Outcome(const char16_t* text, const char16_t* result) {
    // The null test has to come first, because the next test reads through the pointer.
    if (!result) return "null";
    if (*result == 0) return "end";
    // The view runs from the stop position to the terminator, so the parsed text must end in a
    // zero and still be alive here.
    return "@" + Narrow(std::u16string_view(result));
    (void)text;
}

// One text and all that a Load of it on a fresh node must give. The tree is written in the format
// of Dump and the outcome in that of Outcome.
struct ParseCase {
    const char* desc;
    const char16_t* text;
    const char* tree;
    const char* outcome;
    // Zero means that no error is recorded, which is not the same as success: a quoted value cut
    // off by the end of the text gives a null outcome with code 0.
    int errorCode;
    const char* errorText;  // null: not checked
};

// A doubled backslash in these literals is one backslash in the text. So C:\\dir is parsed as
// C:\dir and loses its escape to become C:dir, while C:\\\\dir is parsed as C:\\dir and keeps one.
// Where parsing stops matters as well: in <a></a > the blank ends the end-tag name, so the '>' is
// left over. At the root it is the outcome "@>", and inside a parent it becomes that parent's
// text.
const ParseCase kParseCases[] = {
    {"text, declaration and comments before the root leave no trace",
     u"junk <?xml version=\"1.0\"?>\n<!-- one --><!-- two -->\n<r a=\"1\"/>tail", "r(a=1)", "@tail",
     0, nullptr},
    {"empty element", u"<a/>", "a", "end", 0, nullptr},
    {"blank between '/' and '>' is an error", u"<a / >", "a", "null", 1, "Element must be closed."},
    {"element open at the end of the text", u"<a>x", "a\"x\"", "end", 0, nullptr},
    {"end tag of another element", u"<a>x</b>", "a\"x\"", "null", 3,
     "'<a> ... </b>' is not wel-formed."},
    {"end tag names compare with case", u"<a></A>", "a", "null", 3,
     "'<a> ... </A>' is not wel-formed."},
    {"blank ends the end-tag name", u"<a></a >", "a", "@>", 0, nullptr},
    {"tab is part of the end-tag name", u"<a></a\t>", "a", "null", 3,
     "'<a> ... </a\\t>' is not wel-formed."},
    {"end tag running to the end of the text", u"<a>x</a", "a\"x\"", "null", 2,
     "it must be closed with </a>"},
    {"attribute name running to the end", u"<a b", "a", "null", 4, "<a> attribute has error "},
    {"first non-blank run is the value", u"<a>x<b/>y</a>", "a\"x\"[b]", "end", 0, nullptr},
    {"blank run is replaced by a later run", u"<a>  <b/>y</a>", "a\"y\"[b]", "end", 0, nullptr},
    {"value is not trimmed", u"<a> x </a>", "a\" x \"", "end", 0, nullptr},
    {"the five entities in table order",
     u"<a t=\"&amp;&quot;&apos;&lt;&gt;\">&amp;&quot;&apos;&lt;&gt;</a>", "a(t=&\"'<>)\"&\"'<>\"",
     "end", 0, nullptr},
    {"no semicolon, capitals and numeric references stay", u"<a>&amp &AMP; &#65; &lt</a>",
     "a\"&amp &AMP; &#65; &lt\"", "end", 0, nullptr},
    {"escape removed from values and runs", u"<a p=\"C:\\dir\" q=\"C:\\\\dir\">C:\\dir</a>",
     "a(p=C:dir,q=C:\\dir)\"C:dir\"", "end", 0, nullptr},
    {"escaped '<' stays in the run", u"<a>x\\<y</a>", "a\"x<y\"", "end", 0, nullptr},
    {"escaped quote stays in the value", u"<a b=\"x\\\"y\"/>", "a(b=x\"y)", "end", 0, nullptr},
    {"quoted, single-quoted, unquoted and empty attributes", u"<a b=\"1\" c='2' d=3 e ></a>",
     "a(b=1,c=2,d=3,e=)", "end", 0, nullptr},
    {"attribute without value before '>' reads on to the next blank", u"<a b=\"1\" e>", "a(b=1)",
     "null", 4, "<a> attribute has error "},
    {"tab before '=' is part of the attribute name", u"<a b\t=\"1\"/>", "a(b\\t=1)", "end", 0,
     nullptr},
    {"unquoted value keeps '/' and leaves the element open", u"<a b=1/>", "a(b=1/)", "end", 0,
     nullptr},
    {"quoted value running to the end", u"<a b=\"1", "a(b=1)", "null", 0, nullptr},
    {"comment inside an element", u"<a><!--note--></a>", "a[#COMMENT\"note\"]", "end", 0, nullptr},
    {"comment text is neither decoded nor unescaped", u"<a><!-- &amp; \\x --></a>",
     "a[#COMMENT\" &amp; \\x \"]", "end", 0, nullptr},
    {"run after a leading comment is the value", u"<a><!--c-->text</a>", "a\"text\"[#COMMENT\"c\"]",
     "end", 0, nullptr},
    {"escape inside the terminator does not stop it", u"<a><!--x-\\->y</a>",
     "a\"y\"[#COMMENT\"x\"]", "end", 0, nullptr},
    {"CDATA in lower case", u"<a><![cdata[x]]></a>", "a[#CDATA\"x\"]", "end", 0, nullptr},
    {"CDATA keeps markup", u"<a><![CDATA[<b>&amp;</b>]]></a>", "a[#CDATA\"<b>&amp;</b>\"]", "end",
     0, nullptr},
    {"overlapping comment terminator", u"<a><!--></a>", "a[#COMMENT]", "end", 0, nullptr},
    {"comment without terminator runs to the end", u"<a><!-- open", "a[#COMMENT\" open\"]", "end",
     0, nullptr},
    {"processing instruction inside an element leaves nothing", u"<a><?pi x?><b/></a>", "a[b]",
     "end", 0, nullptr},
    {"document type declaration is an element", u"<!DOCTYPE note SYSTEM \"n.dtd\" >\n<note/>",
     "!DOCTYPE(note=,SYSTEM=,\"n.dtd\"=)\"\\n\"[note]", "end", 0, nullptr},
    {"'>' after a blank in an end tag is a run of the parent", u"<r><a></a ></r>", "r\">\"[a]",
     "end", 0, nullptr},
    {"partial tree kept on failure", u"<r><a><b x=\"1\"/><c></r>", "r[a[b(x=1),c]]", "null", 3,
     "'<c> ... </r>' is not wel-formed."},
    {"everything after the root is ignored", u"<a/><b/>", "a", "@<b/>", 0, nullptr},
    {"no '<' at all", u"plain text", "", "null", 0, nullptr},
    {"empty text", u"", "", "null", 0, nullptr},
    {"start tag reaching the end", u"<abc", "", "null", 0, nullptr},
    {"only a comment", u"<!-- c -->", "", "null", 0, nullptr},
    {"end tag first", u"</a><b/>", "", "@</a><b/>", 0, nullptr},
    {"tab and line breaks end a tag name, a form feed does not", u"<a\tb=\"1\"><c\r\n/><d\fe/></a>",
     "a(b=1)[c,d\fe]", "end", 0, nullptr},
    {"blanks after '</' are skipped", u"<a>x</ \t a>y", "a\"x\"", "@y", 0, nullptr},
    {"a lone escape at the end of a value or run is dropped", u"<a b=x\\ >y\\", "a(b=x)\"y\"",
     "end", 0, nullptr},
    {"processing instructions and comments before the root in any order",
     u"<!--a--><?p?> <![CDATA[c]]><?q?><!--b--><r/>", "r", "end", 0, nullptr},
};

TEST(XmlDocument, ParsesTable) {
    for (const ParseCase& c : kParseCases) {
        // Record and node are new for each row. A reused record would still hold an earlier row's
        // error, and a reused node would keep an earlier value.
        XmlParseInfo info;
        XmlNode root;
        const char16_t* result = root.Load(c.text, info);
        // The tree is checked for failing rows too, since what was built before the error stays in
        // the node.
        EXPECT_EQ(Dump(root), c.tree) << c.desc;
        EXPECT_EQ(Outcome(c.text, result), c.outcome) << c.desc;
        EXPECT_EQ(info.errorCode, c.errorCode) << c.desc;
        // Ties the flag to the code, so that a code without the flag, or the flag without a code,
        // fails the row.
        EXPECT_EQ(info.errorOccurred, c.errorCode != 0) << c.desc;
        if (c.errorText) {
            EXPECT_EQ(Narrow(info.errorText), c.errorText) << c.desc;
        }
    }
}

TEST(XmlDocument, KindsOfChildren) {
    XmlNode root;
    ASSERT_NE(root.Load(u"<a><!--c--><![CDATA[d]]><b/></a>"), nullptr);
    // Stops the test on a wrong count, because GetChildAt returns null outside the range and the
    // lines below dereference its result.
    ASSERT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(root.GetChildAt(0)->Kind(), XmlNodeKind::Comment);
    EXPECT_EQ(root.GetChildAt(1)->Kind(), XmlNodeKind::CData);
    EXPECT_EQ(root.GetChildAt(2)->Kind(), XmlNodeKind::Element);
    // Compares addresses: the parent of each direct child is this very root object, whatever the
    // child's kind.
    for (const XmlNode* child : root.GetChildren()) EXPECT_EQ(child->Parent(), &root);
}

// Offsets count UTF-16 units from the start of the text. In <a / > the '/' is at 3, so the
// position just after it is 4; in the second text the slash is at 5 and three blanks follow, so
// the name starts at 9.
TEST(XmlDocument, ErrorPositions) {
    struct {
        const char16_t* text;
        std::size_t offset;
    } cases[] = {
        {u"<a / >", 4},      // after the '/'
        {u"<a>x</   a", 9},  // start of the end-tag name
        {u"<a>x</b> ", 8},   // after the end tag's delimiter
        {u"<a  b", 4},       // start of the attribute name
    };
    for (const auto& c : cases) {
        XmlParseInfo info;
        XmlNode root;
        EXPECT_EQ(root.Load(c.text, info), nullptr);
        // The recorded position is a pointer into the caller's text and not a number, so it has a
        // meaning only as long as that text lives.
        EXPECT_EQ(info.errorPosition, c.text + c.offset) << Narrow(c.text);
    }
}

TEST(XmlDocument, Queries) {
    XmlNode root;
    ASSERT_NE(root.Load(u"<r Name=\"N\" x=\"1\" x=\"2\"><!--c--><k v=\"1\"/><k v=\"2\"/></r>"),
              nullptr);
    // An index outside the range gives null on both sides, below zero as well as at the count.
    EXPECT_EQ(root.GetChildAt(-1), nullptr);
    EXPECT_EQ(root.GetChildAt(root.GetChildCount()), nullptr);
    ASSERT_NE(root.GetChildAt(2), nullptr);
    // The comment takes index 0, so index 2 is the second k, with v="2". Looking k up by name
    // gives the first one, with v="1".
    EXPECT_EQ(root.GetChildAt(2)->GetAttributeValue(u"v"), u"2");
    EXPECT_EQ(root.GetChild(u"k")->GetAttributeValue(u"v"), u"1");
    EXPECT_EQ(root.GetChild(u"K"), nullptr);
    // Comments can be looked up like elements, under the name #COMMENT.
    ASSERT_NE(root.GetChild(u"#COMMENT"), nullptr);
    EXPECT_EQ(root.GetChild(u"#COMMENT")->Value(), u"c");
    // Names compare with case, so "name" does not find Name. A missing attribute tests false here,
    // and its value is an empty optional.
    EXPECT_FALSE(root.GetAttribute(u"name"));
    EXPECT_FALSE(root.GetAttributeValue(u"name").has_value());
    ASSERT_TRUE(root.GetAttribute(u"Name"));
    EXPECT_EQ(root.GetAttribute(u"Name").parent, &root);
    // Of two attributes with the same name, the lookup gives the first.
    EXPECT_EQ(root.GetAttributeValue(u"x"), u"1");
    EXPECT_EQ(root.GetChildren().size(), 3u);
}

TEST(XmlDocument, LoadReplacesChildrenButKeepsNameAndValue) {
    XmlNode root;
    ASSERT_NE(root.Load(u"<a k=\"1\">old<b/></a>"), nullptr);
    // The value is no longer blank, so no run of the second text is taken.
    ASSERT_NE(root.Load(u"<c>new</c>"), nullptr);
    // The second Load put the name c in place of a and dropped the attribute k and the child b.
    // Only the value stayed, so "old" is still there and "new" was not taken.
    EXPECT_EQ(Dump(root), "c\"old\"");
}

// Each row sets all four settings, so none depends on the defaults. An escape character of zero
// turns escapes off, and C:\dir then keeps its backslash. With '^' as escape, x^^y^&lt; becomes
// x^y<: the pair leaves one '^', the single one is dropped, and the reference behind it is still
// decoded.
TEST(XmlDocument, SettingsOtherThanTheDefault) {
    struct {
        const char* desc;
        bool trim, decode;
        char16_t escape;
        // With this set, the foreign </c> does not fail the load: b is still a child of a, and t
        // still becomes the value of a.
        bool force;
        const char16_t* text;
        const char* tree;
        bool ok;
    } cases[] = {
        {"trimmed values", true, true, u'\\', false, u"<a b=\" 1 \">  x y \n</a>", "a(b=1)\"x y\"",
         true},
        {"trimming an all-blank run leaves the value", true, true, u'\\', false, u"<a>   <b/>z</a>",
         "a\"z\"[b]", true},
        {"no decoding", false, false, u'\\', false, u"<a>&amp;</a>", "a\"&amp;\"", true},
        {"no escape character", false, true, 0, false, u"<a>C:\\dir</a>", "a\"C:\\dir\"", true},
        {"another escape character", false, true, u'^', false, u"<a>x^^y^&lt;</a>", "a\"x^y<\"",
         true},
        {"forced past a foreign end tag", false, true, u'\\', true, u"<a><b></c></b>t</a>",
         "a\"t\"[b]", true},
    };
    for (const auto& c : cases) {
        XmlParseInfo info;
        info.trimValues = c.trim;
        info.decodeEntities = c.decode;
        info.escapeChar = c.escape;
        info.forceParse = c.force;
        XmlNode root;
        EXPECT_EQ(root.Load(c.text, info) != nullptr, c.ok) << c.desc;
        EXPECT_EQ(Dump(root), c.tree) << c.desc;
    }
}

TEST(XmlDocument, OnlyTheFirstErrorIsRecorded) {
    XmlParseInfo info;
    XmlNode root;
    EXPECT_EQ(root.Load(u"<a>x</b>", info), nullptr);
    EXPECT_EQ(info.errorCode, XmlErrorMismatch);
    // On a record of its own this text gives the self-closing error. Here the mismatch is already
    // recorded and stays, so a caller who reuses a record must take the error of a later parse
    // from its XmlParseResult.
    EXPECT_EQ(root.Load(u"<a / >", info), nullptr);
    EXPECT_EQ(info.errorCode, XmlErrorMismatch);
    EXPECT_EQ(Narrow(info.errorText), "'<a> ... </b>' is not wel-formed.");
}

TEST(XmlDocument, DefaultParseInfoKeepsNoErrorAcrossParses) {
    EXPECT_FALSE(DefaultParseInfo.trimValues);
    EXPECT_TRUE(DefaultParseInfo.decodeEntities);
    // Compares addresses: the default settings point at the shared entity table itself, not at a
    // copy.
    EXPECT_EQ(DefaultParseInfo.entities, &XmlEntities);
    EXPECT_EQ(DefaultParseInfo.escapeChar, u'\\');
    EXPECT_FALSE(DefaultParseInfo.forceParse);
    // Each parse with the default settings tells its own error; none is
    // left behind for the next parse to find.
    XmlNode first;
    EXPECT_EQ(first.Load(u"<a / >"), nullptr);
    // The same node has just failed a Load of this text, and that failure does not hide the error
    // of this parse.
    const XmlParseResult firstResult = first.Parse(u"<a / >");
    EXPECT_EQ(firstResult.errorCode, XmlErrorSelfClosing);
    XmlNode second;
    // Passing the default settings by name must act like leaving them out. Had the earlier
    // self-closing error been stored in them, the first-error rule would have kept it there.
    const XmlParseResult secondResult = second.Parse(u"<q>x</z>", DefaultParseInfo);
    EXPECT_EQ(secondResult.errorCode, XmlErrorMismatch);
    EXPECT_EQ(Narrow(secondResult.message), "'<q> ... </z>' is not wel-formed.");
    // After three failed parses the shared defaults must still be blank, or one caller's error
    // would show up in another's.
    EXPECT_FALSE(DefaultParseInfo.errorOccurred);
    EXPECT_EQ(DefaultParseInfo.errorCode, XmlErrorNone);
    EXPECT_TRUE(DefaultParseInfo.errorText.empty());
}

// Lets a failed comparison print words instead of numbers. A new status needs a case here: two
// values without one would both read "?" and compare equal.
const char* StatusName(XmlParseStatus status) {
    switch (status) {
    case XmlParseStatus::Ok: return "Ok";
    case XmlParseStatus::NoDocument: return "NoDocument";
    case XmlParseStatus::BadSyntax: return "BadSyntax";
    case XmlParseStatus::TooDeep: return "TooDeep";
    case XmlParseStatus::Unclosed: return "Unclosed";
    }
    return "?";
}

// The place where a parse stopped, in two forms. Line and column start at 1 and the offset at 0;
// the column counts characters, while the offset counts UTF-16 units.
struct LocatedCase {
    const char* desc;
    const char16_t* text;
    XmlParseStatus status;
    int errorCode;
    int line, column;
    std::ptrdiff_t offset;
};

// The surrogate row shows how the two forms differ. <a> takes 3 units, the two pairs 4 and </b> 4,
// which makes offset 11; but each pair is a single character, so 9 characters come before the stop
// and the column is 10. For lines, CR LF counts as one end, and CR or LF alone as one each, so CR
// CR LF makes two.
const LocatedCase kLocatedCases[] = {
    {"empty element: stops after it", u"<a/>", XmlParseStatus::Ok, 0, 1, 5, 4},
    {"stops after the root's end tag", u"<a>\n  <b/>\n</a>\ntail", XmlParseStatus::Ok, 0, 3, 5, 15},
    {"empty text", u"", XmlParseStatus::NoDocument, 0, 1, 1, 0},
    {"no '<': at the end of the text", u"plain\ntext", XmlParseStatus::NoDocument, 0, 2, 5, 10},
    {"only a comment and a declaration", u"<?xml?>\n<!-- c -->\n", XmlParseStatus::NoDocument, 0, 3,
     1, 19},
    {"end tag first: at its '<'", u"\n  </a><b/>", XmlParseStatus::NoDocument, 0, 2, 3, 3},
    {"'/' not followed by '>': after the '/'", u"<a>\n<b / >", XmlParseStatus::BadSyntax, 1, 2, 5,
     8},
    {"end tag to the end: at its name", u"<a>x</a", XmlParseStatus::BadSyntax, 2, 1, 7, 6},
    {"mismatch after LF lines", u"<a>\n<b>\n  </c>", XmlParseStatus::BadSyntax, 3, 3, 7, 14},
    {"mismatch after CR LF lines", u"<a>\r\n<b>\r\n  </c>", XmlParseStatus::BadSyntax, 3, 3, 7, 16},
    {"mismatch after lone CR lines", u"<a>\r<b>\r  </c>", XmlParseStatus::BadSyntax, 3, 3, 7, 14},
    {"CR, then CR LF: two line ends", u"<a>\r\r\n</b>", XmlParseStatus::BadSyntax, 3, 3, 5, 10},
    {"LF, then CR: two line ends", u"<a>\n\r</b>", XmlParseStatus::BadSyntax, 3, 3, 5, 9},
    {"attribute name to the end: at the name", u"<a\n  b", XmlParseStatus::BadSyntax, 4, 2, 3, 5},
    {"surrogate pairs are one column each", u"<a>\U0001F600\U0001F600</b>",
     XmlParseStatus::BadSyntax, 3, 1, 10, 11},
    {"characters beyond Latin-1 are one column each", u"<a>\u4e2d\u00e9</b>",
     XmlParseStatus::BadSyntax, 3, 1, 10, 9},
    {"open element at the end", u"<a>\n<b>x", XmlParseStatus::Unclosed, 0, 2, 5, 8},
    {"open element after a surrogate pair", u"<r>\n\u00e9\U00010000x", XmlParseStatus::Unclosed, 0,
     2, 4, 8},
    {"quoted value to the end", u"<a b=\"1", XmlParseStatus::Unclosed, 0, 1, 8, 7},
    {"start tag to the end", u"\n<abc", XmlParseStatus::Unclosed, 0, 2, 5, 5},
    {"nothing but a processing instruction in an element", u"<a><?pi", XmlParseStatus::Unclosed, 0,
     1, 8, 7},
    {"comment without terminator in an element", u"<a><!-- open", XmlParseStatus::Unclosed, 0, 1,
     13, 12},
    {"closed after CR LF lines", u"<a>\r\n<b/>\r\n</a>", XmlParseStatus::Ok, 0, 3, 5, 15},
};

TEST(XmlDocument, ParseResultsSayWhatAndWhere) {
    for (const LocatedCase& c : kLocatedCases) {
        XmlParseInfo info;
        XmlNode root;
        XmlParseResult result = root.Parse(c.text, info);
        EXPECT_STREQ(StatusName(result.status), StatusName(c.status)) << c.desc;
        EXPECT_EQ(result.errorCode, c.errorCode) << c.desc;
        EXPECT_EQ(result.line, c.line) << c.desc;
        EXPECT_EQ(result.column, c.column) << c.desc;
        EXPECT_EQ(result.offset, c.offset) << c.desc;
        // Ok is the one status that converts to true and has no message. NoDocument and Unclosed
        // carry a message too, although their error code is 0.
        EXPECT_EQ(static_cast<bool>(result), c.status == XmlParseStatus::Ok) << c.desc;
        EXPECT_EQ(result.message.empty(), c.status == XmlParseStatus::Ok) << c.desc;
        // Load gives the same end on a fresh node.
        XmlParseInfo again;
        XmlNode other;
        // Both pointers point into the same text, so equality means the same stop position, or
        // null from both.
        EXPECT_EQ(other.Load(c.text, again), result.end) << c.desc;
    }
}

// A position from Load is no proof of a complete document: <a>x returns one although a is still
// open, and </a> returns one although there is no element. Callers who need to know must look at
// the status.
TEST(XmlDocument, OnlyCodedErrorsReachTheSettingsRecord) {
    struct {
        const char16_t* text;
        XmlParseStatus status;
        bool recorded;
        bool loaded;  // Load returns a position
    } cases[] = {
        {u"<a>x</b>", XmlParseStatus::BadSyntax, true, false},
        {u"<a>x", XmlParseStatus::Unclosed, false, true},
        {u"<a b=\"x", XmlParseStatus::Unclosed, false, false},
        {u"text", XmlParseStatus::NoDocument, false, false},
        {u"</a>", XmlParseStatus::NoDocument, false, true},
    };
    for (const auto& c : cases) {
        XmlParseInfo info;
        XmlNode root;
        XmlParseResult result = root.Parse(c.text, info);
        EXPECT_STREQ(StatusName(result.status), StatusName(c.status)) << Narrow(c.text);
        EXPECT_EQ(info.errorOccurred, c.recorded) << Narrow(c.text);
        EXPECT_EQ(result.end != nullptr, c.loaded) << Narrow(c.text);
        // The record is compared with the result only where an error was recorded, as its position
        // is not set by these parses otherwise.
        if (c.recorded) {
            EXPECT_EQ(info.errorCode, result.errorCode);
            EXPECT_EQ(info.errorText, result.message);
            EXPECT_EQ(info.errorPosition - c.text, result.offset);
        }
    }
    // A settings record that already holds an error keeps it, while each
    // result describes its own parse.
    XmlParseInfo info;
    XmlNode root;
    // Leaves the self-closing error in the record, so the next parse starts with a used one.
    EXPECT_EQ(root.Parse(u"<a / >", info).errorCode, XmlErrorSelfClosing);
    XmlParseResult second = root.Parse(u"<q>\nx</z>", info);
    EXPECT_EQ(second.errorCode, XmlErrorMismatch);
    EXPECT_EQ(second.line, 2);
    EXPECT_EQ(info.errorCode, XmlErrorSelfClosing);
}

// The message is followed by line, column and offset. In the third text <r> and CR LF take 5
// units, and the second line has 10 more up to the end of </b>, so the place is 2:11 with offset
// 15. When the text ends inside nested elements, the innermost open one is named.
TEST(XmlDocument, DescriptionsNameTheFaultAndItsPlace) {
    struct {
        const char16_t* text;
        const char* located;
    } cases[] = {
        {u"<a/>", "No error. [1:5, offset=4]"},
        {u"<a>\n<b / >", "Element must be closed. [2:5, offset=8]"},
        {u"<r>\r\n  <a>x</b>", "'<a> ... </b>' is not wel-formed. [2:11, offset=15]"},
        {u"<r><a>\n<b>x", "The text ends inside element <b>. [2:5, offset=11]"},
        {u"<r><a x='1", "The text ends inside a start tag. [1:11, offset=10]"},
        {u"<r><?pi", "The text ends inside element <r>. [1:8, offset=7]"},
        {u" \n ", "No element found. [2:2, offset=3]"},
        {u"</r>", "An end tag comes before any element. [1:1, offset=0]"},
    };
    for (const auto& c : cases) {
        XmlNode root;
        XmlParseInfo info;
        EXPECT_EQ(Narrow(root.Parse(c.text, info).Located()), c.located) << Narrow(c.text);
    }
    XmlNode root;
    // A null text is accepted and not read. It shares the status NoDocument with a text that has
    // no element, but has its own message and a null end.
    XmlParseResult none = root.Parse(nullptr);
    EXPECT_STREQ(StatusName(none.status), "NoDocument");
    EXPECT_EQ(none.end, nullptr);
    EXPECT_EQ(Narrow(none.Located()), "No text. [1:1, offset=0]");
}

TEST(XmlDocument, DecodeEntitiesOnItsOwn) {
    // Decoding goes over the text once: &amp;amp; becomes &amp; and is not decoded again. The last
    // '&' starts no known reference and stays.
    EXPECT_EQ(XmlEntities.DecodeEntities(u"a&amp;amp;&lt;&gt;&quot;&apos;&"), u"a&amp;<>\"'&");
    EXPECT_EQ(XmlEntities.DecodeEntities(u""), u"");
    ASSERT_EQ(XmlEntities.rows.size(), 5u);
    EXPECT_EQ(XmlEntities.rows[0].character, u'&');
    // The length counts the '&' and the ';', as in the four characters of &gt;.
    EXPECT_EQ(XmlEntities.rows[4].referenceLength, 4);
}

std::u16string Nested(int depth, bool closed) {
    std::u16string text;
    // A closed level takes 7 units, 3 for <e> and 4 for </e>, so 8 for each level is enough to
    // build the text without growing it again.
    text.reserve(static_cast<std::size_t>(depth) * 8);
    for (int i = 0; i < depth; ++i) text += u"<e>";
    if (closed)
        for (int i = 0; i < depth; ++i) text += u"</e>";
    return text;
}

int Depth(const XmlNode& root) {
    int depth = 1;
    // Follows first children only, which is the full depth just for a single chain such as Nested
    // builds. It is a loop, so the deepest tree costs no stack.
    for (const XmlNode* n = &root; n->GetChildCount() > 0; n = n->GetChildAt(0)) ++depth;
    return depth;
}

TEST(XmlDocument, NestingUpToTheBoundParses) {
    std::u16string text = Nested(XmlMaxDepth, true);
    XmlParseInfo info;
    XmlNode root;
    const char16_t* end = root.Load(text.c_str(), info);
    ASSERT_NE(end, nullptr);
    // The stop position is the terminator, so every end tag was read as well. The bound itself is
    // still allowed.
    EXPECT_EQ(*end, 0);
    EXPECT_FALSE(info.errorOccurred);
    EXPECT_EQ(Depth(root), XmlMaxDepth);
}

TEST(XmlDocument, NestingBeyondTheBoundFailsWithTheTreeKept) {
    struct {
        int depth;
        // Open and closed texts must fail alike, because the bound is passed before the first end
        // tag is reached.
        bool closed;
    } cases[] = {{XmlMaxDepth + 1, true}, {1'000'000, false}, {1'000'000, true}};
    for (const auto& c : cases) {
        std::u16string text = Nested(c.depth, c.closed);
        XmlParseInfo info;
        XmlNode root;
        EXPECT_EQ(root.Load(text.c_str(), info), nullptr) << c.depth;
        EXPECT_EQ(info.errorCode, XmlErrorTooDeep) << c.depth;
        EXPECT_FALSE(info.errorText.empty());
        // The element beyond the bound is not added, while all those above it stay in the tree.
        EXPECT_EQ(Depth(root), XmlMaxDepth) << c.depth;
        // The deepest start tag accepted is at level XmlMaxDepth; the next
        // one, three characters further each level, is reported.
        XmlNode again;
        XmlParseResult result = again.Parse(text.c_str());
        EXPECT_STREQ(StatusName(result.status), "TooDeep") << c.depth;
        EXPECT_EQ(result.errorCode, XmlErrorTooDeep) << c.depth;
        // Level n starts at 3 * (n - 1), so the first one refused, level XmlMaxDepth + 1, starts
        // at 3 * XmlMaxDepth. With a bound of 2, that would be the third <e>, at offset 6.
        EXPECT_EQ(result.offset, 3 * XmlMaxDepth) << c.depth;
        EXPECT_EQ(result.line, 1);
    }
}

// Puts all elements side by side under one root, each with an attribute, so the node count grows
// while the depth stays at 2. The text is 10 * count + 7 units long.
std::u16string Wide(int count) {
    std::u16string text = u"<w>";
    for (int i = 0; i < count; ++i) text += u"<e a=\"1\"/>";
    return text + u"</w>";
}

TEST(XmlDocument, TreesAreFreedInOneStepAndTheRootReadsAgain) {
    // The deepest tree Load builds and a wide one. Close frees them at once
    // (the sanitizer build's leak check sees anything left behind) and keeps
    // the root's name and value, and the root then reads another text.
    const std::u16string texts[] = {Nested(XmlMaxDepth, true), Wide(1'000'000)};
    for (const std::u16string& text : texts) {
        XmlNode root;
        ASSERT_NE(root.Load(text.c_str()), nullptr);
        ASSERT_GT(root.GetChildCount(), 0);
        // Takes a copy of the name, so the comparison after Close does not rest on storage that
        // belongs to the tree.
        const std::u16string name(root.Name());
        root.Close();
        EXPECT_EQ(root.GetChildCount(), 0);
        EXPECT_TRUE(root.GetChildren().empty());
        EXPECT_EQ(root.GetChildAt(0), nullptr);
        EXPECT_EQ(root.GetAttributeCount(), 0);
        EXPECT_EQ(root.Name(), name);
        ASSERT_NE(root.Load(u"<n k=\"v\"><m/></n>"), nullptr);
        // Neither generated text has character data, so the root has no old value to keep, and the
        // dump shows only what the new text holds.
        EXPECT_EQ(Dump(root), "n(k=v)[m]");
    }
}

}  // namespace
