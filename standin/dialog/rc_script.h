#pragma once
// Reader of resource scripts: the dialog templates (DIALOG and DIALOGEX)
// with their controls, the #define'd symbols they use, comments, line
// continuations and simple conditionals. Other resources are skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standin::dialog {

// What a control is, from its statement or its class and style.
enum class ControlKind {
    PushButton,
    DefPushButton,
    CheckBox,        // automatic check box (or three-state)
    RadioButton,     // automatic radio button
    ManualCheckBox,  // check box whose state only the program changes
    ManualRadioButton,
    GroupBox,
    Static,
    Edit,
    ComboBox,
    ListBox,
    Other,  // a control class the runtime does not know: text only
};

const char* ControlKindName(ControlKind kind);
// The kind's name with its article: "a check box", "an edit".
std::string KindWithArticle(ControlKind kind);

struct RcControl {
    ControlKind kind = ControlKind::Other;
    std::string statement;  // as written: "PUSHBUTTON", "CONTROL", ...
    std::string className;  // "Button", "Static", "Edit", "ComboBox", "ListBox", or the given class
    std::u16string text;
    int id = 0;
    std::uint32_t style = 0;  // with the statement's default styles applied
    std::uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int line = 0;  // line of the statement in the script
};

struct RcDialog {
    int id = -1;            // numeric id, -1 when named by a string
    std::string name;       // the name as written
    bool extended = false;  // DIALOGEX
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::u16string caption;
    int fontSize = 0;
    std::u16string fontName;
    std::vector<RcControl> controls;  // in template order
    int line = 0;
};

struct RcScript {
    std::vector<RcDialog> dialogs;
};

struct RcError {
    int line = 0;
    std::string reason;
};

// Parses a whole script. On failure returns false with the line and the
// reason; out is then unspecified.
bool ParseResourceScript(std::string_view text, RcScript* out, RcError* error);

// The dialog with the numeric id, or null.
const RcDialog* FindDialog(const RcScript& script, int id);

// Style bits the runtime reads.
constexpr std::uint32_t kWsDisabled = 0x08000000;
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kWsGroup = 0x00020000;
constexpr std::uint32_t kWsTabStop = 0x00010000;
constexpr std::uint32_t kEsReadOnly = 0x0800;
constexpr std::uint32_t kCbsSort = 0x0100;
constexpr std::uint32_t kLbsSort = 0x0002;

}  // namespace standin::dialog
