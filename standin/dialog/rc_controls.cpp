// The control statements of dialog templates: what each statement makes,
// with its class and default styles, and the kind of control the runtime
// gives it.
#include <cctype>
#include <cstring>

#include "standin/console.h"
#include "standin/dialog/rc_parser.h"

namespace standin::dialog {

namespace {

// One row for each statement keyword. hasText and className decide which grammar RcParser::control
// follows, and style is what the control gets before the script's own style is read.
struct StatementInfo {
    const char* name;
    bool hasText;
    const char* className;  // null for CONTROL, which names its class
    std::uint32_t style;    // default bits besides WS_CHILD | WS_VISIBLE
};

// The match is exact, including case. The table is static, so the returned pointer stays valid;
// null means an unknown keyword.
const StatementInfo* FindStatement(const std::string& w) {
    static const StatementInfo table[] = {
        {"PUSHBUTTON", true, "Button", 0x00000000u | kWsTabStop},
        {"DEFPUSHBUTTON", true, "Button", 0x00000001u | kWsTabStop},
        {"PUSHBOX", true, "Button", 0x0000000Au | kWsTabStop},
        {"CHECKBOX", true, "Button", 0x00000002u | kWsTabStop},
        {"AUTOCHECKBOX", true, "Button", 0x00000003u | kWsTabStop},
        {"RADIOBUTTON", true, "Button", 0x00000004u},
        {"STATE3", true, "Button", 0x00000005u | kWsTabStop},
        {"AUTO3STATE", true, "Button", 0x00000006u | kWsTabStop},
        {"GROUPBOX", true, "Button", 0x00000007u},
        {"AUTORADIOBUTTON", true, "Button", 0x00000009u},
        {"LTEXT", true, "Static", 0x00000000u | kWsGroup},
        {"CTEXT", true, "Static", 0x00000001u | kWsGroup},
        {"RTEXT", true, "Static", 0x00000002u | kWsGroup},
        {"ICON", true, "Static", 0x00000003u},
        {"EDITTEXT", false, "Edit", 0x00800000u | kWsTabStop},
        {"COMBOBOX", false, "ComboBox", 0x00000001u | kWsTabStop},
        {"LISTBOX", false, "ListBox", 0x00000001u | 0x00800000u},
        {"SCROLLBAR", false, "ScrollBar", 0x00000000u},
        {"CONTROL", true, nullptr, 0},
    };
    for (const StatementInfo& s : table)
        if (w == s.name) return &s;
    return nullptr;
}

// The casts to unsigned char matter: tolower is undefined for negative values, which a plain char
// above 127 may have.
bool SameClassName(const std::string& cls, const char* n) {
    if (cls.size() != std::strlen(n)) return false;
    for (std::size_t i = 0; i < cls.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(cls[i])) !=
            std::tolower(static_cast<unsigned char>(n[i])))
            return false;
    return true;
}

// The low four bits are a type number, not separate flags, so they are compared as a whole: 0x3 is
// an automatic check box, not 0x1 and 0x2 together. Types without a case, such as 0x8, become
// Other.
ControlKind ButtonKind(std::uint32_t style) {
    switch (style & 0xF) {
    case 0x0: return ControlKind::PushButton;
    case 0x1: return ControlKind::DefPushButton;
    case 0x2:
    case 0x5: return ControlKind::ManualCheckBox;
    case 0x3:
    case 0x6: return ControlKind::CheckBox;
    case 0x4: return ControlKind::ManualRadioButton;
    case 0x7: return ControlKind::GroupBox;
    case 0x9: return ControlKind::RadioButton;
    case 0xA: return ControlKind::PushButton;
    default: return ControlKind::Other;
    }
}

// The class alone does not settle the kind for "Button", which covers push buttons, check boxes,
// radio buttons and group boxes; there the style decides.
ControlKind KindOf(const std::string& cls, std::uint32_t style) {
    if (SameClassName(cls, "Button")) return ButtonKind(style);
    if (SameClassName(cls, "Static")) return ControlKind::Static;
    if (SameClassName(cls, "Edit")) return ControlKind::Edit;
    if (SameClassName(cls, "ComboBox")) return ControlKind::ComboBox;
    if (SameClassName(cls, "ListBox")) return ControlKind::ListBox;
    return ControlKind::Other;
}

}  // namespace

// The lower bound of -1 admits the id customarily given to labels that no code looks up.
bool RcParser::controlId(int* id) { return valueIn(-1, 0xFFFF, "control id", id); }

// Reads keyword, optional text and id, then one of two layouts. It stops at the first failure with
// *c partly filled, so its contents count only when this returns true.
bool RcParser::control(RcControl* c, bool extended) {
    const Token& k = cur();
    if (k.kind != Tok::Ident) return expected("a control statement");
    const StatementInfo* info = FindStatement(k.text);
    if (!info) return fail(k.line, "unknown control statement " + k.text);
    c->statement = k.text;
    c->line = k.line;
    take();
    const std::uint32_t base = 0x40000000u | kWsVisible;  // WS_CHILD | WS_VISIBLE
    if (info->hasText) {
        // ICON may name its resource without quotes, so an identifier or a number is taken there
        // as text: ICON 5 stores "5". Other statements with text insist on a quoted string.
        if (at(Tok::String)) {
            c->text = take().str;
        } else if (std::string(info->name) == "ICON" && (at(Tok::Ident) || at(Tok::Number))) {
            c->text = FromUtf8(take().text);
        } else {
            return expected("a quoted text");
        }
        if (!comma()) return false;
    }
    if (!controlId(&c->id) || !comma()) return false;
    if (!info->className) {
        // CONTROL "text", id, class, style, x, y, w, h [, exstyle [, help]]
        if (at(Tok::String)) c->className = ToUtf8(take().str);
        else if (at(Tok::Ident)) c->className = take().text;
        else return expected("a control class");
        // In CONTROL the style is mandatory and stands before the rectangle; in the short
        // statements it is optional and follows it.
        c->style = base;
        if (!comma() || !style(&c->style) || !comma()) return false;
        if (!rect(&c->x, &c->y, &c->width, &c->height)) return false;
    } else {
        c->className = info->className;
        // The defaults go in before the optional style is read, so they hold when the script gives
        // none: a bare AUTORADIOBUTTON keeps type 0x9 and becomes a RadioButton.
        c->style = base | info->style;
        if (!rect(&c->x, &c->y, &c->width, &c->height)) return false;
        if (isPunct(",")) {
            take();
            if (!style(&c->style)) return false;
        }
    }
    // In a short statement this is reached with a comma only after a style was given, since the
    // first value after the rectangle is always read as the style.
    if (isPunct(",")) {
        take();
        if (!style(&c->exStyle)) return false;
    }
    if (extended && !droppedValue()) return false;  // help id
    // Has to come last, because the script's style may change the type bits that KindOf reads.
    c->kind = KindOf(c->className, c->style);
    return true;
}

}  // namespace standin::dialog
