/*
 * Holds the live state of a modal dialog's controls and plays the user's part on it. A template
 * found in the modules' resource scripts is copied into the runtime, which makes one control for
 * each entry. A user action first passes the shared usability check, then changes the control, and
 * only then calls the dialog's OnCommand, so the handler reads the new state. Rendering walks the
 * same controls, grouped into rows, and changes nothing. Refused actions return false with a
 * reason in *error.
 */
#include "standin/dialog/dialog_runtime.h"

#include <algorithm>
#include <string_view>

#include "standin/console.h"
#include "standin/dialog/dialog_rows.h"
#include "standin/resources.h"

namespace standin::dialog {
namespace {

// Capitals lie 32 below their small letters in both ranges: 'A' (65) gives 'a' (97) and 0xC0 gives
// 0xE0. 0xD7 is left out because adding 32 would turn it into the division sign 0xF7. Characters
// outside these ranges come back unchanged, so Greek or Cyrillic capitals stay distinct from their
// small letters.
char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    // Latin-1 capitals (except the multiplication sign).
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    return c;
}

// Escapes quotes, backslashes and newlines so that the text stays on one output line. Going byte
// by byte over UTF-8 is sound because the bytes of a multibyte character are all 0x80 or above and
// cannot match these three.
std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (char c : ToUtf8(text)) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Orders by folded UTF-16 code units, not by the rules of a language. When one text is the start
// of the other, the shorter comes first: "ab" before "ABC".
int CompareNoCase(const std::u16string& a, const std::u16string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// The length test keeps text[i] in range. An empty prefix matches every text.
bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Fold(text[i]) != Fold(prefix[i])) return false;
    return true;
}

// The first module whose script parses and holds the id wins. Scripts are parsed anew on each
// call, *out is written only on success, and error may be null.
bool FindDialogTemplate(int id, RcDialog* out, std::string* error) {
    std::vector<const TvModuleInstance*> search;
    // The running command's module goes first so that its template is preferred over one with the
    // same id in the chain. The find below keeps a module that is also in the chain from being
    // parsed and reported twice.
    if (const TvModuleInstance* current = CurrentCommandResources()) search.push_back(current);
    for (const TvModuleInstance* m : ResourceChain())
        if (m && std::find(search.begin(), search.end(), m) == search.end()) search.push_back(m);
    std::string problems;
    for (const TvModuleInstance* m : search) {
        if (!m->resourceScript) continue;
        RcScript script;
        RcError e;
        const std::string name = m->moduleName ? m->moduleName : "module";
        if (!ParseResourceScript(std::string_view(m->resourceScript, m->resourceScriptSize),
                                 &script, &e)) {
            // A malformed script does not end the search, since a later module may still have the
            // template. The problems are kept and reach the caller only when no module has it;
            // each starts with "; " so it can be appended to the main message.
            problems += "; the resource script of " + name + " is malformed (line " +
                        std::to_string(e.line) + ": " + e.reason + ")";
            continue;
        }
        if (const RcDialog* d = FindDialog(script, id)) {
            *out = *d;
            return true;
        }
    }
    if (error) {
        *error = "dialog template " + std::to_string(id) + " not found";
        if (search.empty())
            *error += " (no module resources: no command with resources is running)";
        *error += problems;
    }
    return false;
}

// The template's style bits give the starting state: enabled unless WS_DISABLED is set, visible
// only if WS_VISIBLE is set. Lists do not take the template text, so they start with empty text
// and no selection.
DialogControl::DialogControl(const RcControl& source, int group)
    : source_(source),
      group_(group),
      enabled_(!(source.style & kWsDisabled)),
      visible_((source.style & kWsVisible) != 0) {
    if (!isList()) text_ = source.text;
}

// The sort flag is a different constant for each list class, so the kind has to be settled before
// the bit is tested.
bool DialogControl::sorted() const {
    if (kind() == ControlKind::ComboBox) return (source_.style & kCbsSort) != 0;
    if (kind() == ControlKind::ListBox) return (source_.style & kLbsSort) != 0;
    return false;
}

// Group boxes also come from the Button class but are not counted here, so Click refuses them.
bool DialogControl::isButton() const {
    switch (kind()) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::ManualCheckBox:
    case ControlKind::ManualRadioButton: return true;
    default: return false;
    }
}

void DialogControl::SetWindowText(const std::u16string& text) {
    // The low two style bits hold the combo box type as a number, and 3 is the drop-down list,
    // hence the comparison with the whole mask. If no item matches, the selection stays as it was.
    if (kind() == ControlKind::ComboBox && (source_.style & 0x3) == 0x3) {
        // A drop-down list has no edit field: the text selects the item
        // that carries it.
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (CompareNoCase(items_[i], text) == 0) {
                selection_ = static_cast<int>(i);
                return;
            }
        return;
    }
    text_ = text;
}

std::u16string DialogControl::GetWindowText() const {
    if (isList()) {
        // The index needs no range check here because the methods that change selection_ or items_
        // keep it at -1 or below items_.size().
        if (selection_ >= 0) return items_[static_cast<std::size_t>(selection_)];
        return kind() == ControlKind::ComboBox ? text_ : std::u16string();
    }
    return text_;
}

void DialogControl::SetCheck(int state) {
    if (kind() == ControlKind::CheckBox || kind() == ControlKind::ManualCheckBox ||
        kind() == ControlKind::RadioButton || kind() == ControlKind::ManualRadioButton) {
        // Button types 5 and 6 are the three-state check boxes. Only they can hold 2; on the
        // others 2, like any other nonzero state, becomes 1.
        const bool threeState = (source_.style & 0xF) == 0x5 || (source_.style & 0xF) == 0x6;
        check_ = state == 0 ? 0 : (state == 2 && threeState ? 2 : 1);
    }
}

int DialogControl::AddString(const std::u16string& text) {
    if (!isList()) return kListError;
    std::size_t at = items_.size();
    // A sorted list takes the new text after the items that are equal or smaller, so equal texts
    // keep the order they were added in. With "a" and "c" present, "B" goes in at index 1.
    if (sorted()) {
        at = 0;
        while (at < items_.size() && CompareNoCase(items_[at], text) <= 0) ++at;
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), text);
    // Keeps the same item selected when the new one lands at or before it: with "c" selected at 1,
    // inserting at 1 moves the selection to 2. A selection of -1 is never touched, as at is 0 or
    // more.
    if (selection_ >= static_cast<int>(at)) ++selection_;
    return static_cast<int>(at);
}

void DialogControl::ResetContent() {
    if (!isList()) return;
    items_.clear();
    // Must go together with clearing the items, or GetWindowText would index an empty vector.
    selection_ = -1;
    text_.clear();
}

int DialogControl::GetCount() const {
    return isList() ? static_cast<int>(items_.size()) : kListError;
}

int DialogControl::GetCurSel() const { return isList() ? selection_ : kListError; }

// An index out of range, such as -1, clears the selection and returns kListError, so that result
// does not mean nothing changed. No notification is raised here; SelectItem does that for the
// user.
int DialogControl::SetCurSel(int index) {
    if (!isList()) return kListError;
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        selection_ = -1;
        return kListError;
    }
    selection_ = index;
    return index;
}

std::u16string DialogControl::GetItemText(int index) const {
    if (!isList() || index < 0 || index >= static_cast<int>(items_.size())) return std::u16string();
    return items_[static_cast<std::size_t>(index)];
}

int DialogControl::SelectString(int startAfter, const std::u16string& prefix) {
    if (!isList() || items_.empty()) return kListError;
    const int n = static_cast<int>(items_.size());
    // The item at startAfter is tried last. With 4 items and startAfter 2 the order is 3, 0, 1, 2;
    // with startAfter 3, start is 4 and the modulo below brings it to 0. If nothing matches, the
    // selection is kept.
    int start = startAfter < 0 || startAfter >= n ? 0 : startAfter + 1;
    // The search runs to the end and wraps round to the top.
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (StartsWithNoCase(items_[static_cast<std::size_t>(i)], prefix)) {
            selection_ = i;
            return i;
        }
    }
    return kListError;
}

}  // namespace standin::dialog

using standin::dialog::ControlKind;
using standin::dialog::DialogControl;

TvUiDialogRuntime::TvUiDialogRuntime(CTvUiDialog& dialog, const standin::dialog::RcDialog& tmpl)
    : dialog_(dialog), template_(tmpl), title_(tmpl.caption) {
    // Auto radio buttons next to each other form a group; WS_GROUP on one of
    // them starts a new group.
    int group = -1;
    bool previousRadio = false;
    for (const standin::dialog::RcControl& c : template_.controls) {
        const bool radio =
            c.kind == ControlKind::RadioButton || c.kind == ControlKind::ManualRadioButton;
        // Numbers each run of radio buttons. Radio, radio, radio with WS_GROUP, static, radio get
        // 0, 0, 1, -1, 2: a control of another kind in between ends the run even without WS_GROUP.
        if (radio && (!previousRadio || (c.style & standin::dialog::kWsGroup))) ++group;
        previousRadio = radio;
        controls_.push_back(std::make_unique<DialogControl>(c, radio ? group : -1));
    }
}

// Defined here because the header only forward-declares DialogControl ahead of the class, and
// deleting the unique_ptr elements needs the complete type.
TvUiDialogRuntime::~TvUiDialogRuntime() = default;

// With repeated ids the first in template order is returned, so later ones cannot be reached by
// id. The runtime keeps ownership of the control.
DialogControl* TvUiDialogRuntime::Find(int id) const {
    for (const auto& c : controls_)
        if (c->id() == id) return c.get();
    return nullptr;
}

// The first result stands; later calls are ignored. This only records the end, which others read
// through ended() and result().
void TvUiDialogRuntime::End(int result) {
    if (ended_) return;
    ended_ = true;
    result_ = result;
}

namespace {

// Shared gate of the user actions. error must not be null here, unlike in FindDialogTemplate. The
// handler's own calls on a control do not pass through it, so it can still change hidden or
// disabled controls.
DialogControl* Usable(const TvUiDialogRuntime& rt, int id, std::string* error) {
    DialogControl* c = rt.Find(id);
    if (!c) {
        *error = "the dialog has no control " + std::to_string(id);
        return nullptr;
    }
    if (!c->visible()) {
        *error = "control " + std::to_string(id) + " is hidden";
        return nullptr;
    }
    if (!c->IsWindowEnabled()) {
        *error = "control " + std::to_string(id) + " is disabled";
        return nullptr;
    }
    return c;
}

}  // namespace

// Calls the handler directly, without looking up the control, so an id such as kIdCancel works
// even if the template has no such button.
void TvUiDialogRuntime::Command(int id, int notification) { dialog_.OnCommand(id, notification); }

bool TvUiDialogRuntime::Click(int id, std::string* error) {
    DialogControl* c = Usable(*this, id, error);
    if (!c) return false;
    if (!c->isButton()) {
        *error = "control " + std::to_string(id) + " is " + KindWithArticle(c->kind()) +
                 ", not a button";
        return false;
    }
    if (c->kind() == ControlKind::CheckBox) {
        c->SetCheck(c->GetCheck() ? 0 : 1);
    } else if (c->kind() == ControlKind::RadioButton) {
        // Only automatic radio buttons of the same group are cleared; manual ones share the
        // numbering but are left to the dialog's handler. Manual check boxes and push buttons
        // reach the notification with their state untouched.
        for (const auto& other : controls_)
            if (other->kind() == ControlKind::RadioButton && other->group() == c->group() &&
                other.get() != c)
                other->SetCheck(0);
        c->SetCheck(1);
    }
    Command(id, kBnClicked);
    return true;
}

bool TvUiDialogRuntime::SelectItem(int id, const std::u16string& text, std::string* error) {
    DialogControl* c = Usable(*this, id, error);
    if (!c) return false;
    if (!c->isList()) {
        *error =
            "control " + std::to_string(id) + " is " + KindWithArticle(c->kind()) + ", not a list";
        return false;
    }
    int found = -1;
    const auto& items = c->items();
    // The exact pass must come first: with items "OK" and "ok", asking for "ok" gives index 1,
    // while the pass that ignores case would stop at 0. It runs only while found is still -1.
    for (std::size_t i = 0; i < items.size() && found < 0; ++i)
        if (items[i] == text) found = static_cast<int>(i);
    for (std::size_t i = 0; i < items.size() && found < 0; ++i)
        if (standin::dialog::CompareNoCase(items[i], text) == 0) found = static_cast<int>(i);
    if (found < 0) {
        *error = "list " + std::to_string(id) + " has no item " + standin::dialog::Quoted(text);
        if (items.empty()) {
            *error += "; it is empty";
            return false;
        }
        // The items to choose from, a few at most.
        constexpr std::size_t kListed = 12;
        *error += "; its items:";
        // With 15 items this names twelve and the message ends with "and 3 more".
        for (std::size_t i = 0; i < items.size() && i < kListed; ++i)
            *error += (i ? ", " : " ") + standin::dialog::Quoted(items[i]);
        if (items.size() > kListed)
            *error += " and " + std::to_string(items.size() - kListed) + " more (show " +
                      std::to_string(id) + " lists them all)";
        return false;
    }
    // Set before the notification so that the handler reads the new selection. Choosing the item
    // already selected still notifies.
    c->SetCurSel(found);
    // A list box tells its parent only when it has LBS_NOTIFY.
    if (c->kind() == ControlKind::ComboBox) Command(id, kCbnSelChange);
    else if (c->source().style & 0x1) Command(id, kLbnSelChange);
    return true;
}

bool TvUiDialogRuntime::TypeText(int id, const std::u16string& text, std::string* error) {
    DialogControl* c = Usable(*this, id, error);
    if (!c) return false;
    if (c->kind() != ControlKind::Edit) {
        *error =
            "control " + std::to_string(id) + " is " + KindWithArticle(c->kind()) + ", not an edit";
        return false;
    }
    // Read-only binds the user alone: SetWindowText does not check it, so the dialog can still
    // fill such an edit.
    if (c->readOnly()) {
        *error = "edit " + std::to_string(id) + " is read-only";
        return false;
    }
    c->SetWindowText(text);
    Command(id, kEnChange);
    return true;
}

// No list can be longer than npos, so nothing is cut.
std::string TvUiDialogRuntime::Render() const { return Render(std::string::npos); }

namespace {

// A control's line as show prints it: id, kind, text and state.
std::string ControlLine(const DialogControl& c) {
    using standin::dialog::Quoted;
    std::string line = "[" + std::to_string(c.id()) + "] " + ControlKindName(c.kind());
    // A list's own text is left out because the end of its line names the selected item.
    if (c.isList()) {
        if (c.sorted()) line += ", sorted";
    } else {
        line += " " + Quoted(c.GetWindowText());
    }
    line += c.IsWindowEnabled() ? ", enabled" : ", disabled";
    if (!c.visible()) line += ", hidden";
    if (c.readOnly()) line += ", read-only";
    switch (c.kind()) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::ManualCheckBox:
    case ControlKind::ManualRadioButton: line += c.GetCheck() ? ", checked" : ", unchecked"; break;
    default: break;
    }
    if (!c.isList()) return line;
    const int sel = c.GetCurSel();
    const std::size_t n = c.items().size();
    line += ", " + std::to_string(n) + (n == 1 ? " item" : " items");
    line += sel >= 0 ? ", selected " + Quoted(c.GetItemText(sel)) : ", nothing selected";
    return line;
}

// The items of a list below its line, the selection marked; a long list is
// cut after maxItems lines and the rest counted.
std::string ControlItems(const DialogControl& c, std::size_t maxItems) {
    if (!c.isList()) return "";
    const int sel = c.GetCurSel();
    const std::size_t n = c.items().size();
    std::string out;
    // The count takes one of the allowed lines: 10 items with maxItems 4 give 3 items and "... and
    // 7 more". The test for 0 keeps the unsigned subtraction from wrapping.
    const std::size_t shown = n > maxItems ? (maxItems > 0 ? maxItems - 1 : 0) : n;
    for (std::size_t i = 0; i < shown; ++i)
        out += std::string(static_cast<int>(i) == sel ? "      > " : "        ") +
               standin::ToUtf8(c.items()[i]) + "\n";
    if (shown < n)
        out += "        ... and " + std::to_string(n - shown) + " more (show " +
               std::to_string(c.id()) + " lists them all)\n";
    return out;
}

}  // namespace

// The dialog as it is seen: a row a line, each field with its label (a
// label shows as its text, its id in the documentation of the dialog),
// group boxes as headings.
std::string TvUiDialogRuntime::Render(std::size_t maxItems) const {
    std::string out = "Dialog " + standin::dialog::Quoted(title_) + " (template " +
                      std::to_string(template_.id) + ", " + std::to_string(template_.width) +
                      " x " + std::to_string(template_.height) + ")\n";
    for (const standin::dialog::DialogRow& row : standin::dialog::VisualRows(*this)) {
        const std::string indent(2 + 2 * static_cast<std::size_t>(row.depth), ' ');
        if (row.heading) {
            const int id = row.heading->id();
            out += indent + "-- " + standin::ToUtf8(row.heading->GetWindowText()) +
                   (id >= 0 && id != 0xFFFF ? " [" + std::to_string(id) + "]" : "") + " --\n";
            continue;
        }
        // Lists are gathered apart from the line, so that controls side by side stay on one line
        // and their items follow below it.
        std::string line, items;
        for (const DialogControl* c : row.controls) {
            if (!line.empty()) line += "   ";
            // A hidden label goes through ControlLine instead, which prints its id and marks it as
            // hidden.
            const bool label = c->kind() == ControlKind::Static && c->visible();
            line += label ? standin::ToUtf8(c->GetWindowText()) : ControlLine(*c);
            items += ControlItems(*c, maxItems);
        }
        out += indent + line + "\n" + items;
    }
    return out;
}

std::string TvUiDialogRuntime::RenderControl(const DialogControl& c, std::size_t maxItems) const {
    return "  " + ControlLine(c) + "\n" + ControlItems(c, maxItems);
}
