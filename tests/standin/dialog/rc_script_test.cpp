// Reading dialog templates from resource scripts.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialog_fixture.h"
#include "standin/dialog/rc_script.h"

namespace {

using namespace standin::dialog;

// Controls are compared by position, because two of them share the id -1, so the order of the
// statements in the sample script is part of what is checked. The ASSERTs stop the test before d
// is read through null or a control is indexed past the end.
TEST(RcScript, SampleTemplateInOrderWithKindsStylesAndRectangles) {
    RcScript script;
    RcError error;
    ASSERT_TRUE(ParseResourceScript(dialog_test::SampleScript(), &script, &error))
        << "line " << error.line << ": " << error.reason;
    ASSERT_EQ(script.dialogs.size(), 1u) << "the string table and the icon are not dialogs";
    const RcDialog* d = FindDialog(script, 200);
    ASSERT_NE(d, nullptr);
    // 102 is the id of a push button inside template 200, so this shows that the search goes by
    // template id and does not match control ids.
    EXPECT_EQ(FindDialog(script, 102), nullptr);
    EXPECT_EQ(d->name, "IDD_SAMPLE");
    EXPECT_TRUE(d->extended);
    EXPECT_EQ(d->caption, u"Sample \"quoted\" dialog");
    EXPECT_EQ(d->fontSize, 8);
    EXPECT_EQ(d->fontName, u"MS Shell Dlg");
    EXPECT_EQ(d->width, 316);
    EXPECT_EQ(d->height, 200);
    // The STYLE line is continued with a backslash.
    EXPECT_EQ(d->style, 0x80C800C0u);

    struct Want {
        int id;
        ControlKind kind;
        const char* className;
        const char16_t* text;
        std::uint32_t style;
        int x, y, w, h;
    } want[] = {
        {1, ControlKind::DefPushButton, "Button", u"OK", 0x50010001, 207, 180, 48, 14},
        {2, ControlKind::PushButton, "Button", u"Cancel", 0x50010000, 258, 180, 48, 14},
        {100, ControlKind::Static, "Static", u"Path:", 0x50020000, 6, 12, 54, 12},
        {101, ControlKind::Edit, "Edit", u"", 0x50810880, 72, 12, 210, 12},
        {102, ControlKind::PushButton, "Button", u"...", 0x50010000, 288, 12, 18, 12},
        {104, ControlKind::ComboBox, "ComboBox", u"", 0x50210103, 72, 30, 198, 42},
        {109, ControlKind::ListBox, "ListBox", u"", 0x50a00101, 6, 100, 300, 60},
        {114, ControlKind::RadioButton, "Button", u"Alpha", 0x50020009, 12, 50, 84, 12},
        {115, ControlKind::RadioButton, "Button", u"Beta", 0x50000009, 12, 62, 84, 12},
        {130, ControlKind::RadioButton, "Button", u"Gamma", 0x50020009, 110, 50, 60, 12},
        {131, ControlKind::RadioButton, "Button", u"Delta", 0x50000009, 110, 62, 60, 12},
        {116, ControlKind::Edit, "Edit", u"", 0x50010080, 180, 50, 100, 12},  // NOT WS_BORDER
        {118, ControlKind::CheckBox, "Button", u"Rename", 0x50010003, 12, 80, 72, 12},
        {140, ControlKind::Edit, "Edit", u"", 0x58800080, 180, 80, 100, 12},
        {141, ControlKind::Static, "Static", u"Tab\there\\", 0x50020002, 200, 30, 40, 8},
        {-1, ControlKind::GroupBox, "Button", u"Group", 0x50000007, 6, 44, 300, 50},
        {-1, ControlKind::Static, "Static", u"Caf\u00e9", 0x50020001, 0, 0, 10, 10},
    };
    ASSERT_EQ(d->controls.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const RcControl& c = d->controls[i];
        const Want& w = want[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (" + c.statement + ", line " +
                     std::to_string(c.line) + ")");
        EXPECT_EQ(c.id, w.id);
        EXPECT_EQ(c.kind, w.kind);
        EXPECT_EQ(c.className, w.className);
        EXPECT_EQ(c.text, w.text);
        EXPECT_EQ(c.style, w.style) << std::hex << c.style;
        EXPECT_EQ(c.x, w.x);
        EXPECT_EQ(c.y, w.y);
        EXPECT_EQ(c.width, w.w);
        EXPECT_EQ(c.height, w.h);
    }
    // A control remembers the script line its statement stands on. A line added to or taken from
    // the sample above its first control changes this number.
    EXPECT_EQ(d->controls[0].line, 33);
}

TEST(RcScript, MalformedScriptsAreRefusedWithLineAndReason) {
    const std::string head = "1 DIALOG 0, 0, 10, 10\nBEGIN\n";
    struct Case {
        // Converting from a C string stops at the first NUL, so the UTF-16 row reaches the parser
        // as the bytes FF FE 31, and the byte order mark has to be enough for the refusal. Its
        // literal is split because \xFE followed directly by 1 would be read as one longer hex
        // escape.
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"1 DIALOG 0,0,1,1\nCAPTION \"abc\nBEGIN\nEND\n", 2, "string not closed"},
        {head + "  PUSHBUTTON \"a\",IDC_NOPE,1,2,3,4\nEND\n", 3, "unknown symbol IDC_NOPE"},
        {head + "  PUSHBUTTON \"a\",1,1,2,3,4\n", 1, "not closed with END"},
        {head + "  PUSHBUTTON \"a\" 1,1,2,3,4\nEND\n", 3, "',' expected"},
        {head + "  BUTTONX \"a\",1,1,2,3,4\nEND\n", 3, "unknown control statement BUTTONX"},
        {head + "  PUSHBUTTON \"a\",1,1,2,3\nEND\n", 4, "',' expected"},
        {head + "  PUSHBUTTON \"a\",70000,1,2,3,4\nEND\n", 3, "control id out of range"},
        {head + "  PUSHBUTTON \"a\\q\",1,1,2,3,4\nEND\n", 3, "unknown escape"},
        {head + "  CONTROL \"a\",1,\"Button\",BS_NOSUCH,1,2,3,4\nEND\n", 3,
         "unknown symbol BS_NOSUCH"},
        {"#define IDC_TEXT \"not a number\"\n" + head +
             "  PUSHBUTTON \"a\",IDC_TEXT,1,2,3,4\nEND\n",
         4, "symbol IDC_TEXT has no numeric value"},
        {"\n\n/* never closed\n", 3, "comment not closed"},
        {"#endif\n", 1, "#endif without #if"},
        {"\n#ifdef X\n1 DIALOG 0,0,1,1\n", 2, "#if without #endif"},
        {"#frobnicate 1\n", 1, "unknown directive #frobnicate"},
        {"1 DIALOG 12abc, 0, 1, 1\n", 1, "malformed number"},
        {"1 DIALOG 0, 0, 1, 1\n\x01\n", 2, "unexpected byte 0x01"},
        {"1 DIALOG 0, 0, 99999999999, 1\n", 1, "number too large"},
        {"1 DIALOG " + std::string(100000, '(') + "1" + std::string(100000, ')') + ", 0, 1, 1\n", 1,
         "nested too deeply"},
        {"\xFF\xFE"
         "1\0 \0",
         1, "UTF-16"},
        {"1 DIALOG 0, 0, 1, 1\nSTYLE WS_POPUP\nFOO 3\nBEGIN\nEND\n", 3,
         "unknown dialog statement FOO"},
        {"1 DIALOG 0, 0, 1, 1\nBEGIN\n", 1, "not closed with END"},
        {"IDR_X WIDGET\n", 1, "neither a file nor a block"},
    };
    // The row with 100000 open parentheses must come back as an error too. A parser that went one
    // call deeper for each of them could use up the stack, so the nesting needs a limit.
    for (const Case& c : cases) {
        RcScript script;
        RcError error;
        EXPECT_FALSE(ParseResourceScript(c.text, &script, &error)) << c.reason;
        EXPECT_EQ(error.line, c.line) << c.reason << ": " << error.reason;
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    }
}

// BASE is 0x100, so NEXT is 0x102 and numbers the second dialog, and NEXT - 1 gives the check box
// the id 0x101. The first #if holds (0x100 > 0x10), so CHOSEN is 7; the #elif 1 after it is true
// as well and must still be skipped, or the first control would get 8.
TEST(RcScript, DefinesConditionalsAndOtherResources) {
    // The #ifndef BASE branch is inactive, so its #error must not fire and its lone quote must not
    // count as an open string. The version block and the menu nest BEGIN and END, so skipping them
    // has to count levels; stopping at the first END would leave another one behind.
    const char* text =
        "#define BASE 0x100\n"
        "#define NEXT (BASE + 2) // a comment\n"
        "#define F(a) a\n"
        "#if defined(BASE) && BASE > 0x10\n"
        "#define CHOSEN 7\n"
        "#elif 1\n"
        "#define CHOSEN 8\n"
        "#else\n"
        "#define CHOSEN 9\n"
        "#endif\n"
        "#ifndef BASE\n"
        "#error never\n"
        "#pragma ' not read\n"
        "#endif\n"
        "VS_VERSION_INFO VERSIONINFO\n FILEVERSION 1,0,0,0\nBEGIN\n BLOCK \"x\"\n BEGIN\n "
        "END\nEND\n"
        "IDR_MENU MENU\nBEGIN\n POPUP \"&File\"\n BEGIN\n MENUITEM \"E&xit\", 1\n END\nEND\n"
        "\"NAMED\" DIALOG DISCARDABLE 1, 2, 3, 4\nBEGIN\nEND\n"
        "NEXT DIALOG 0, 0, 10, 10\n"
        "CAPTION L\"Wide \\x263A\"\n"
        "BEGIN\n"
        "  CONTROL \"x\", CHOSEN, \"msctls_progress32\", 0, 1, 2, 3, 4\n"
        "  CHECKBOX \"manual\", NEXT - 1, 1, 2, 3, 4, NOT WS_TABSTOP | WS_DISABLED\n"
        "  LTEXT \"joined \\\n"
        "line\", -1, 1, 2, 3, 4\n"
        "END\n";
    RcScript script;
    RcError error;
    ASSERT_TRUE(ParseResourceScript(text, &script, &error)) << error.line << ": " << error.reason;
    ASSERT_EQ(script.dialogs.size(), 2u);
    EXPECT_EQ(script.dialogs[0].id, -1);
    EXPECT_EQ(script.dialogs[0].name, "NAMED");
    const RcDialog* d = FindDialog(script, 0x102);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, u"Wide \u263A");
    EXPECT_EQ(d->style & 0x00C00000u, 0x00C00000u) << "CAPTION adds WS_CAPTION";
    ASSERT_EQ(d->controls.size(), 3u);
    EXPECT_EQ(d->controls[0].id, 7);
    EXPECT_EQ(d->controls[0].kind, ControlKind::Other);
    EXPECT_EQ(d->controls[1].id, 0x101);
    EXPECT_EQ(d->controls[1].kind, ControlKind::ManualCheckBox);
    // A CHECKBOX starts as a visible child with a tab stop, 0x50010002. NOT clears WS_TABSTOP
    // (0x00010000) and WS_DISABLED adds 0x08000000, which leaves 0x58000002.
    EXPECT_EQ(d->controls[1].style, 0x58000002u);
    EXPECT_EQ(d->controls[2].text, u"joined line");
}

// Whether a damaged script still parses is left open. What counts is that the parser returns, and
// that a refusal carries a reason and a line inside the text.
TEST(RcScript, CutAndDamagedScriptsNeverCrash) {
    const std::string sample = dialog_test::SampleScript();
    int parsed = 0, refused = 0;
    auto parse = [&](const std::string& text) {
        RcScript script;
        RcError error;
        if (ParseResourceScript(text, &script, &error)) {
            ++parsed;
            return;
        }
        ++refused;
        EXPECT_GE(error.line, 1);
        EXPECT_LE(error.line, 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')));
        EXPECT_FALSE(error.reason.empty());
    };
    for (std::size_t n = 0; n <= sample.size(); ++n) parse(sample.substr(0, n));
    // A fixed seed and unsigned arithmetic, which wraps, give the same damaged texts on each run,
    // so a failure can be repeated.
    unsigned seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        std::string t = sample;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The place comes from the bits above the lowest eight and the new byte from the top
            // eight. The first step makes seed 3554416254, so the first byte written is 0xD3. The
            // modulo needs a sample that is not empty.
            t[(seed >> 8) % t.size()] = static_cast<char>(seed >> 24);
        }
        parse(t);
    }
    EXPECT_GT(parsed, 0);
    EXPECT_GT(refused, 0);
}

// A backslash before a line break joins the next line on. Here no text follows, and the parser has
// to see the end of the script instead of reading on. In the inactive branch the skipping has to
// stop there too, so that the #if is reported as open.
TEST(RcScript, ALineJoinAtTheEndEndsTheScript) {
    struct Case {
        const char* desc;
        std::string text;
        bool parsed;
        std::size_t dialogs;
        std::string reason;  // when refused
    } cases[] = {
        {"after a dialog", "1 DIALOG 0,0,1,1\nBEGIN\nEND\n\\\n", true, 1, ""},
        {"alone", "\\\n", true, 0, ""},
        {"with a carriage return", "#ifdef X\n#endif\n\\\r\n", true, 0, ""},
        {"in an inactive branch", "#if 0\nX\n\\\n", false, 0, "#if without #endif"},
    };
    for (const Case& c : cases) {
        RcScript script;
        RcError error;
        EXPECT_EQ(ParseResourceScript(c.text, &script, &error), c.parsed)
            << c.desc << ": " << error.reason;
        if (c.parsed) EXPECT_EQ(script.dialogs.size(), c.dialogs) << c.desc;
        else EXPECT_EQ(error.reason, c.reason) << c.desc;
    }
}

TEST(RcScript, EmptyScriptHasNoDialogs) {
    RcScript script;
    RcError error;
    EXPECT_TRUE(ParseResourceScript("", &script, &error));
    EXPECT_TRUE(ParseResourceScript("// only a comment\n", &script, &error));
    EXPECT_TRUE(script.dialogs.empty());
}

// The ids stand in the order of the template, not sorted: 123 follows 102 and 103 follows 112.
// Reordering, adding or removing a control in the module's script needs the same change here.
TEST(RcScript, ModuleScriptHoldsTemplate102InTableOrder) {
    const std::string text = dialog_test::ReadFile(MODULE_RESOURCE_SCRIPT);
    ASSERT_FALSE(text.empty());
    RcScript script;
    RcError error;
    ASSERT_TRUE(ParseResourceScript(text, &script, &error)) << error.line << ": " << error.reason;
    const RcDialog* d = FindDialog(script, 102);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->width, 316);
    EXPECT_EQ(d->height, 372);
    const int ids[] = {1,   2,   100, 101, 102, 123, 104, 109, 107, 108, 110, 111,
                       112, 103, 119, 114, 115, 116, 117, 118, 120, 105, 121, 122};
    ASSERT_EQ(d->controls.size(), std::size(ids));
    for (std::size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(d->controls[i].id, ids[i]) << i;
}

}  // namespace
