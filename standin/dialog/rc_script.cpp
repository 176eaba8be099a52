// Resource scripts: control kinds, dialog lookup, and the reading of a
// script through its preprocessor and parser.
#include "standin/dialog/rc_script.h"

#include <vector>

#include "standin/dialog/rc_parser.h"
#include "standin/dialog/rc_preprocessor.h"
#include "standin/dialog/rc_symbols.h"
#include "standin/dialog/rc_token.h"

namespace standin::dialog {

// The switch has no default label, so a compiler can warn about an enumerator that has no name
// here.
const char* ControlKindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton: return "push button";
    case ControlKind::DefPushButton: return "default push button";
    case ControlKind::CheckBox: return "check box";
    case ControlKind::RadioButton: return "radio button";
    case ControlKind::ManualCheckBox: return "check box (manual)";
    case ControlKind::ManualRadioButton: return "radio button (manual)";
    case ControlKind::GroupBox: return "group box";
    case ControlKind::Static: return "text";
    case ControlKind::Edit: return "edit";
    case ControlKind::ComboBox: return "drop-down list";
    case ControlKind::ListBox: return "list box";
    case ControlKind::Other: return "control";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "control";
}

// The search gives 0 only when the name begins with a vowel, as "edit" does; a vowel further in
// gives a later index and so "a ".
std::string KindWithArticle(ControlKind kind) {
    const std::string name = ControlKindName(kind);
    return (name.find_first_of("aeiou") == 0 ? "an " : "a ") + name;
}

// The result points into script.dialogs, so it is valid only while that vector lives unchanged. Of
// dialogs sharing an id the first one wins.
const RcDialog* FindDialog(const RcScript& script, int id) {
    for (const RcDialog& d : script.dialogs)
        if (d.id == id) return &d;
    return nullptr;
}

bool ParseResourceScript(std::string_view text, RcScript* out, RcError* error) {
    RcError scratch;
    // RcFailure writes through its pointer without a check, so a null error has to be replaced.
    if (!error) error = &scratch;
    // Files of other editors may start with a UTF-8 byte order mark.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
        error->line = 1;
        error->reason = "UTF-16 scripts are not supported (save the script as UTF-8 or ANSI)";
        return false;
    }
    RcSymbols symbols;
    std::vector<Token> tokens;
    RcFailure preprocessing(error);
    if (!RcPreprocessor(text, symbols, preprocessing).run(&tokens)) return false;
    // The parser fills a local script, which reaches out only after both passes have succeeded.
    RcScript script;
    RcFailure parsing(error);
    if (!RcParser(tokens, symbols, parsing).run(&script)) return false;
    *out = std::move(script);
    return true;
}

}  // namespace standin::dialog
