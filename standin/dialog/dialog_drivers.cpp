#include "standin/dialog/dialog_drivers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/ui.h"
#include "standin/console.h"
#include "standin/dialog/dialog_picture.h"
#include "standin/dialog/dialog_runtime.h"
#include "standin/dialog/terminal_view.h"

namespace standin::dialog {
namespace {

// The quoted flag outlives the quotes because it changes meaning: an unquoted cancel after browse
// is a keyword, a quoted one is a path.
struct Word {
    std::string text;
    bool quoted = false;
};

bool SplitWords(std::string_view line, std::vector<Word>* words, std::string* error) {
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) return true;
        Word w;
        if (line[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    w.text += line[i++];
                    continue;
                }
                w.text += c;
            }
            if (!closed) {
                *error = "quoted text not closed";
                return false;
            }
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                *error = "a space must follow the closing quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                w.text += line[i++];
        }
        words->push_back(std::move(w));
    }
}

std::string Lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, and bytes above 127 are
    // negative where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ParseId(const Word& w, int* id, std::string* error) {
    // Five digits at most keep the value at 99999 or below, so the sum in the loop cannot
    // overflow. Leading zeros count towards the limit: 00102 is accepted, 000102 is not.
    if (w.quoted || w.text.empty() || w.text.size() > 5) {
        *error = "control id expected, found '" + w.text + "'";
        return false;
    }
    int v = 0;
    for (char c : w.text) {
        if (c < '0' || c > '9') {
            *error = "control id expected, found '" + w.text + "'";
            return false;
        }
        v = v * 10 + (c - '0');
    }
    // Ids have to fit in 16 bits: 65535 passes, while 70000 has few enough digits but fails here.
    if (v > 0xFFFF) {
        *error = "control id out of range: " + w.text;
        return false;
    }
    *id = v;
    return true;
}

std::string Describe(const DialogAction& a) {
    switch (a.kind) {
    case DialogAction::Browse: return "browse " + ToUtf8(a.text);
    case DialogAction::BrowseCancel: return "browse cancel";
    case DialogAction::Select: return "select " + std::to_string(a.id) + " " + ToUtf8(a.text);
    case DialogAction::Check: return "check " + std::to_string(a.id);
    case DialogAction::Uncheck: return "uncheck " + std::to_string(a.id);
    case DialogAction::Type: return "type " + std::to_string(a.id) + " \"" + ToUtf8(a.text) + "\"";
    case DialogAction::PressOk: return "press ok";
    case DialogAction::PressCancel: return "press cancel";
    case DialogAction::Press: return "press " + std::to_string(a.id);
    case DialogAction::Show: return "show";
    case DialogAction::Help: return a.text.empty() ? "help" : "help " + ToUtf8(a.text);
    case DialogAction::ShowControl: return "show " + std::to_string(a.id);
    case DialogAction::Find: return "find \"" + ToUtf8(a.text) + "\"";
    case DialogAction::Picture: return "picture " + ToUtf8(a.text);
    case DialogAction::Answer: return "answer \"" + ToUtf8(a.text) + "\"";
    case DialogAction::None: break;
    }
    return "";
}

}  // namespace

const char* DialogActionHelp() {
    return "Actions (one a line; a TEXT with spaces in double quotes, \\\" and \\\\ inside):\n"
           "  browse PATH        press the browse button; the open-file dialog returns PATH\n"
           "                       browse examples/exchange/northfield.qlx\n"
           "  browse cancel      press the browse button and cancel the open-file dialog\n"
           "  select ID TEXT     choose the item TEXT in list ID (exact text first, then ignoring "
           "case)\n"
           "                       select 104 \"Northfield Estate\"\n"
           "  check ID           click check box or radio button ID into the checked state\n"
           "                       check 115\n"
           "  uncheck ID         click check box ID into the unchecked state\n"
           "                       uncheck 118\n"
           "  type ID TEXT       replace the text of edit ID\n"
           "                       type 116 \"South Road\"\n"
           "  press ok|cancel|ID press the OK or Cancel button, or button ID\n"
           "                       press ok\n"
           "  show               print the dialog: every control with its id, text, state and "
           "items\n"
           "  show ID            print one control, with all its items\n"
           "                       show 109\n"
           "  find TEXT          list the lines of the dialog's lists that contain TEXT (ignoring "
           "case)\n"
           "                       find S1.2\n"
           "  picture FILE.svg   draw the dialog as it looks now into an SVG picture\n"
           "                       picture dialog.svg\n"
           "  answer TEXT        answer a command-line prompt (outside a dialog)\n"
           "                       answer \"Northfield Estate\"\n"
           "  ok, cancel         the same as press ok, press cancel\n"
           "  help [ACTION]      print this list, or what it says of one action\n"
           "                       help select\n";
}

std::string DialogActionHelp(std::string_view action) {
    const std::string want = Lower(std::string(action));
    if (want.empty()) return "";
    // An action's entry: its line and the example lines below it.
    std::string out;
    bool inEntry = false;
    for (const std::string& line : SplitLines(DialogActionHelp())) {
        if (line.rfind("  ", 0) != 0) continue;
        const bool example = line.rfind("                       ", 0) == 0;
        if (!example) {
            const std::string words = line.substr(2, line.find("  ", 2) - 2);
            inEntry = words == want || words.rfind(want + " ", 0) == 0 ||
                      words.rfind(want + "|", 0) == 0 || words.rfind(want + ",", 0) == 0 ||
                      words.find(", " + want) != std::string::npos;
        }
        if (inEntry) out += line + "\n";
    }
    return out;
}

namespace {

// show, show ID, help, find TEXT, picture FILE.svg: actions that look at the
// dialog without changing it.
bool ParseViewAction(const std::string& verb, const std::vector<Word>& w, DialogAction* a,
                     std::string* error) {
    auto usage = [&](const char* text) {
        *error = std::string(w.size() < 2 && verb != "show" && verb != "help"
                                 ? "too few words"
                                 : "too many words (quote a text with spaces)") +
                 "; usage: " + text;
        return false;
    };
    if (verb == "show" || verb == "help") {
        if (w.size() == 2 && verb == "show") {
            a->kind = DialogAction::ShowControl;
            return ParseId(w[1], &a->id, error);
        }
        if (w.size() == 2) {
            if (DialogActionHelp(w[1].text).empty()) {
                *error = "no action '" + w[1].text + "'; help lists them all";
                return false;
            }
            a->kind = DialogAction::Help;
            a->text = FromUtf8(Lower(w[1].text));
            return true;
        }
        if (w.size() != 1) return usage(verb == "show" ? "show [ID]" : "help [ACTION]");
        a->kind = verb == "show" ? DialogAction::Show : DialogAction::Help;
        return true;
    }
    if (w.size() != 2) return usage(verb == "find" ? "find TEXT" : "picture FILE.svg");
    a->kind = verb == "find" ? DialogAction::Find : DialogAction::Picture;
    a->text = FromUtf8(w[1].text);
    if (a->kind == DialogAction::Picture && a->text.empty()) {
        *error = "picture needs a file name";
        return false;
    }
    return true;
}

}  // namespace

bool ParseDialogAction(std::string_view line, DialogAction* out, std::string* error) {
    std::vector<Word> w;
    if (!SplitWords(line, &w, error)) return false;
    DialogAction a;
    if (w.empty() || (!w[0].quoted && !w[0].text.empty() && w[0].text[0] == '#')) {
        *out = a;
        return true;
    }
    const std::string verb = w[0].quoted ? std::string() : Lower(w[0].text);
    auto count = [&](std::size_t n, const char* usage) {
        if (w.size() == n) return true;
        *error = std::string(w.size() < n ? "too few words"
                                          : "too many words (quote a text with spaces)") +
                 "; usage: " + usage;
        return false;
    };
    if (verb == "answer") {
        if (!count(2, "answer TEXT")) return false;
        a.kind = DialogAction::Answer;
        a.text = FromUtf8(w[1].text);
    } else if (verb == "browse") {
        if (!count(2, "browse PATH | browse cancel")) return false;
        a.kind = (!w[1].quoted && Lower(w[1].text) == "cancel") ? DialogAction::BrowseCancel
                                                                : DialogAction::Browse;
        a.text = FromUtf8(w[1].text);
        if (a.kind == DialogAction::Browse && a.text.empty()) {
            *error = "browse needs a path";
            return false;
        }
    } else if (verb == "select" || verb == "type") {
        if (!count(3, verb == "select" ? "select ID TEXT" : "type ID TEXT")) return false;
        if (!ParseId(w[1], &a.id, error)) return false;
        a.kind = verb == "select" ? DialogAction::Select : DialogAction::Type;
        a.text = FromUtf8(w[2].text);
    } else if (verb == "check" || verb == "uncheck") {
        if (!count(2, verb == "check" ? "check ID" : "uncheck ID")) return false;
        if (!ParseId(w[1], &a.id, error)) return false;
        a.kind = verb == "check" ? DialogAction::Check : DialogAction::Uncheck;
    } else if (verb == "press") {
        if (!count(2, "press ok|cancel|ID")) return false;
        const std::string what = w[1].quoted ? std::string() : Lower(w[1].text);
        if (what == "ok") {
            a.kind = DialogAction::PressOk;
        } else if (what == "cancel") {
            a.kind = DialogAction::PressCancel;
        } else {
            if (!ParseId(w[1], &a.id, error)) return false;
            a.kind = DialogAction::Press;
        }
    } else if ((verb == "ok" || verb == "cancel") && w.size() == 1) {
        a.kind = verb == "ok" ? DialogAction::PressOk : DialogAction::PressCancel;
    } else if (verb == "show" || verb == "help" || verb == "find" || verb == "picture") {
        if (!ParseViewAction(verb, w, &a, error)) return false;
    } else {
        *error = "unknown action '" + w[0].text +
                 "' (browse, select, check, uncheck, type, press, ok, cancel, show, find, picture, "
                 "help)";
        return false;
    }
    *out = a;
    return true;
}

bool ActionDriver::ChooseFile(const std::u16string& filter, const std::u16string& defaultExtension,
                              std::u16string* path) {
    // An answer prepared by PerformBrowse is used once. It is copied and cleared before use, so a
    // second open-file dialog from the same click goes to ChooseWithoutBrowse.
    if (pending_) {
        const Pending p = *pending_;
        pending_.reset();
        if (p.cancel) {
            ConsoleWrite("[Open file] cancelled\n");
            return false;
        }
        ConsoleWrite("[Open file] " + ToUtf8(p.path) + "\n");
        *path = p.path;
        return true;
    }
    return ChooseWithoutBrowse(filter, defaultExtension, path);
}

void ActionDriver::ShowLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    ConsoleWrite(text);
}

// Called by PerformBrowse after a file was chosen; the terminal driver overrides it to show the
// result.
void ActionDriver::AfterBrowse(TvUiDialogRuntime&) {}

std::string ActionDriver::ShowWhole(const TvUiDialogRuntime& rt) { return rt.Render(); }

// Handles Find and Picture first and treats what remains as ShowControl, so Perform must send no
// other kind here. Output goes through ShowLines, which a driver may override to page it.
bool ActionDriver::PerformView(TvUiDialogRuntime& rt, const DialogAction& a, std::string* error) {
    if (a.kind == DialogAction::Find) {
        ShowLines(FindLines(rt, a.text));
        return true;
    }
    if (a.kind == DialogAction::Picture) {
        if (!WriteDialogPicture(rt, ToUtf8(a.text), error)) return false;
        ConsoleWrite("[Picture] " + ToUtf8(a.text) + "\n");
        return true;
    }
    const DialogControl* c = rt.Find(a.id);
    if (!c) {
        *error = "the dialog has no control " + std::to_string(a.id);
        return false;
    }
    ShowLines(SplitLines(rt.RenderControl(*c)));
    return true;
}

namespace {

// The button that opens a file, found as a person finds it: a visible push
// button whose caption ends in "..." ("..." or "Browse..."). Its id is not
// known to the driver.
bool FindBrowseButton(const TvUiDialogRuntime& rt, int* id, std::string* error) {
    std::vector<int> found;
    for (const auto& c : rt.controls()) {
        if ((c->kind() != ControlKind::PushButton && c->kind() != ControlKind::DefPushButton) ||
            !c->visible())
            continue;
        const std::u16string caption = c->GetWindowText();
        if (caption.size() >= 3 && caption.compare(caption.size() - 3, 3, u"...") == 0)
            found.push_back(c->id());
    }
    if (found.size() == 1) {
        *id = found[0];
        return true;
    }
    if (found.empty()) {
        *error = "the dialog has no browse button (a button captioned \"...\" or \"Browse...\")";
        return false;
    }
    *error = "the dialog has several buttons captioned \"...\":";
    for (int each : found) *error += " " + std::to_string(each);
    *error += " (press the one meant: press ID)";
    return false;
}

}  // namespace

bool ActionDriver::PerformBrowse(TvUiDialogRuntime& rt, const DialogAction& a, std::string* error) {
    int id = -1;
    if (!FindBrowseButton(rt, &id, error)) return false;
    DialogAction resolved = a;
    if (a.kind == DialogAction::Browse) resolved.text = ResolvePath(a.text);
    pending_ = Pending{a.kind == DialogAction::BrowseCancel, resolved.text};
    const bool clicked = rt.Click(id, error);
    const bool unused = pending_.has_value();
    pending_.reset();
    if (!clicked) return false;
    if (unused) {
        *error = "pressing the browse button opened no open-file dialog";
        return false;
    }
    if (a.kind == DialogAction::Browse && !rt.ended()) AfterBrowse(rt);
    return true;
}

bool ActionDriver::Perform(TvUiDialogRuntime& rt, const DialogAction& a, std::string* error) {
    switch (a.kind) {
    case DialogAction::None: return true;
    case DialogAction::ShowControl:
    case DialogAction::Find:
    case DialogAction::Picture: return PerformView(rt, a, error);
    case DialogAction::Answer:
        *error = "answer is for a command-line prompt, not a dialog";
        return false;
    case DialogAction::Show: ConsoleWrite(ShowWhole(rt)); return true;
    case DialogAction::Help:
        ConsoleWrite(a.text.empty() ? std::string(DialogActionHelp())
                                    : DialogActionHelp(ToUtf8(a.text)));
        return true;
    case DialogAction::PressOk:
    case DialogAction::PressCancel: {
        // Enter and Esc send these commands even without the buttons.
        const int id = a.kind == DialogAction::PressOk ? kIdOk : kIdCancel;
        if (rt.Find(id)) return rt.Click(id, error);
        rt.Command(id, kBnClicked);
        return true;
    }
    case DialogAction::Press: return rt.Click(a.id, error);
    case DialogAction::Select: return rt.SelectItem(a.id, a.text, error);
    case DialogAction::Type: return rt.TypeText(a.id, a.text, error);
    case DialogAction::Check:
    case DialogAction::Uncheck: {
        DialogControl* c = rt.Find(a.id);
        if (!c) {
            *error = "the dialog has no control " + std::to_string(a.id);
            return false;
        }
        const ControlKind k = c->kind();
        const bool radio = k == ControlKind::RadioButton || k == ControlKind::ManualRadioButton;
        if (!radio && k != ControlKind::CheckBox && k != ControlKind::ManualCheckBox) {
            *error = "control " + std::to_string(a.id) + " is " + KindWithArticle(k) +
                     ", not a check box or radio button";
            return false;
        }
        const bool want = a.kind == DialogAction::Check;
        if (!want && radio) {
            *error = "radio button " + std::to_string(a.id) +
                     " cannot be unchecked by a click (check another button of its group)";
            return false;
        }
        if ((c->GetCheck() != 0) == want) {
            // Already in that state: no click is needed. A disabled
            // control is still an error.
            if (!c->IsWindowEnabled() || !c->visible()) return rt.Click(a.id, error);
            return true;
        }
        return rt.Click(a.id, error);
    }
    case DialogAction::Browse:
    case DialogAction::BrowseCancel: return PerformBrowse(rt, a, error);
    }
    return true;
}

ScriptDriver::ScriptDriver(std::string name, std::vector<std::string> lines)
    : name_(std::move(name)), lines_(std::move(lines)) {}

ScriptDriver::ScriptDriver(std::string name, std::istream& in) : name_(std::move(name)), in_(&in) {}

std::unique_ptr<ScriptDriver> ScriptDriver::FromFile(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = "cannot open the dialog script " + path;
        return nullptr;
    }
    constexpr std::streamoff kMaxSize = 16 * 1024 * 1024;
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    f.seekg(0, std::ios::beg);
    if (size < 0 || size > kMaxSize) {
        *error = "the dialog script " + path + " is too large (more than 16 MB)";
        return nullptr;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !f.read(text.data(), size)) {
        *error = "cannot read the dialog script " + path;
        return nullptr;
    }
    if (text.find('\0') != std::string::npos) {
        *error = "the dialog script " + path + " is not a text file";
        return nullptr;
    }
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::vector<std::string> lines = SplitLines(text);
    // Every line is checked before any dialog runs.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        DialogAction a;
        std::string why;
        if (!ParseDialogAction(lines[i], &a, &why)) {
            *error = "dialog script " + path + ", line " + std::to_string(i + 1) + ": " + why;
            return nullptr;
        }
    }
    auto driver = std::make_unique<ScriptDriver>(path, std::move(lines));
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (!ec) driver->folder_ = full.parent_path().string();
    return driver;
}

std::u16string ScriptDriver::ResolvePath(const std::u16string& path) const {
    const std::filesystem::path p(ToUtf8(path));
    if (folder_.empty() || p.is_absolute()) return path;
    return FromUtf8((std::filesystem::path(folder_) / p).lexically_normal().string());
}

void ScriptDriver::FileNotFound(const std::u16string& fullPath) {
    Fail(currentLine_,
         "browse: there is no file " + ToUtf8(fullPath) +
             (folder_.empty() ? "" : " (a relative path is taken from the script's folder)"));
}

// Reads from the stream if there is one, else from the stored lines. Blank and comment lines are
// counted too, so numbers match what an editor shows.
bool ScriptDriver::NextLine(std::string* line, int* number) {
    if (in_) {
        if (!std::getline(*in_, *line)) return false;
    } else {
        if (next_ >= lines_.size()) return false;
        *line = lines_[next_++];
    }
    *number = ++lineNumber_;
    return true;
}

// False has two meanings: the input ended, or a line did not parse. In the second case Fail has
// already been called, so callers ask failed() before reporting the end of the script.
bool ScriptDriver::NextAction(DialogAction* action, int* number, std::string* raw) {
    std::string line;
    while (NextLine(&line, number)) {
        std::string why;
        if (!ParseDialogAction(line, action, &why)) {
            Fail(*number, why);
            return false;
        }
        if (action->kind != DialogAction::None) {
            *raw = line;
            return true;
        }
    }
    return false;
}

void ScriptDriver::Fail(int line, const std::string& reason) {
    const std::string text =
        "dialog script " + name_ + ", line " + std::to_string(line) + ": " + reason;
    ConsoleWrite("error: " + text + "\n");
    if (failure_.empty()) failure_ = text;
}

void ScriptDriver::RunModal(CTvUiDialog& dialog) {
    TvUiDialogRuntime* rt = dialog.runtime();
    if (!rt) return;
    if (failed()) {
        ConsoleWrite("Dialog \"" + ToUtf8(rt->title()) +
                     "\" cancelled: the dialog script failed earlier\n");
        rt->End(kIdCancel);
        return;
    }
    TvUiDialogRuntime* outer = running_;  // a dialog opened from a handler of another
    running_ = rt;
    while (!rt->ended() && !failed()) {
        DialogAction a;
        int number = 0;
        std::string raw;
        if (!NextAction(&a, &number, &raw)) {
            if (!failed())
                Fail(lineNumber_ + 1,
                     "the script ends while dialog \"" + ToUtf8(rt->title()) + "\" is open");
            break;
        }
        currentLine_ = number;
        ConsoleWrite("dialog> " + Describe(a) + "\n");
        std::string why;
        if (!Perform(*rt, a, &why)) Fail(number, why);
    }
    if (failed() && !rt->ended()) rt->End(kIdCancel);
    running_ = outer;
}

bool ScriptDriver::ChooseWithoutBrowse(const std::u16string&, const std::u16string&,
                                       std::u16string* path) {
    if (failed()) return false;
    if (running_) {
        Fail(currentLine_, "an open-file dialog opened, but the action is not a browse action");
        return false;
    }
    // An open-file dialog outside a dialog takes the next action.
    DialogAction a;
    int number = 0;
    std::string raw;
    if (!NextAction(&a, &number, &raw)) {
        if (!failed()) Fail(lineNumber_ + 1, "the script ends while an open-file dialog is open");
        return false;
    }
    if (a.kind == DialogAction::BrowseCancel) return false;
    if (a.kind != DialogAction::Browse) {
        Fail(number, "an open-file dialog is open: browse PATH or browse cancel expected");
        return false;
    }
    currentLine_ = number;
    *path = ResolvePath(a.text);
    return true;
}

bool ScriptDriver::CheckAllUsed(std::string* error) {
    if (failed()) {
        *error = failure_;
        return false;
    }
    if (in_) return true;  // standard input is not read to its end
    DialogAction a;
    int number = 0;
    std::string raw;
    if (NextAction(&a, &number, &raw)) {
        *error = "dialog script " + name_ + ", line " + std::to_string(number) + ": action '" +
                 Describe(a) + "' was not used: no dialog was open";
        return false;
    }
    return !failed();
}

TerminalDriver::TerminalDriver(standin::LineInput& in, int rows) : in_(in), rows_(rows) {}

TerminalDriver::TerminalDriver(std::istream& in, int rows)
    : ownInput_(std::make_unique<standin::StreamLineInput>(in)), in_(*ownInput_), rows_(rows) {}

bool TerminalDriver::ReadLine(const std::string& prompt, std::string* line) {
    if (typedAhead_) {
        *line = std::move(*typedAhead_);
        typedAhead_.reset();
        return true;
    }
    return in_.ReadLine(prompt, line);
}

// A row count of zero or less given to the constructor means that the terminal is asked on each
// call.
int TerminalDriver::Rows() const { return rows_ > 0 ? rows_ : TerminalRows(); }

// A screen at a time: Enter shows the next one, q (or the end of input)
// stops. Any other line stops too and is kept as the next action.
void TerminalDriver::ShowLines(const std::vector<std::string>& lines) {
    const std::size_t page = static_cast<std::size_t>(std::max(2, Rows() - 2));
    std::size_t next = 0;
    while (next < lines.size()) {
        std::string text;
        const std::size_t end = std::min(lines.size(), next + page);
        for (; next < end; ++next) text += lines[next] + "\n";
        ConsoleWrite(text);
        if (next >= lines.size()) break;
        std::string answer;
        if (!ReadLine("-- " + std::to_string(lines.size() - next) +
                          " more lines: Enter for the next screen, q to stop -- ",
                      &answer)) {
            ConsoleWrite("\n");
            break;
        }
        const std::size_t first = answer.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        const std::string word =
            Lower(answer.substr(first, answer.find_last_not_of(" \t\r") + 1 - first));
        if (word != "q") typedAhead_ = answer;
        break;
    }
}

// The overview follows the choice of a file at once.
void TerminalDriver::AfterBrowse(TvUiDialogRuntime& rt) {
    // Each list is paged by its own call, so q skips the rest of one list and goes on to the next.
    for (const DialogControl* list : OverviewLists(rt))
        if (!list->items().empty()) ShowLines(OverviewText(*list));
}

// Lists are cut to a few lines so that the whole dialog fits a screen.
std::string TerminalDriver::ShowWhole(const TvUiDialogRuntime& rt) {
    // A quarter of the rows, but at least 3, is passed as the limit: 24 rows give 6, and 15 or
    // fewer give 3.
    return rt.Render(static_cast<std::size_t>(std::max(3, Rows() / 4)));
}

void TerminalDriver::RunModal(CTvUiDialog& dialog) {
    TvUiDialogRuntime* rt = dialog.runtime();
    if (!rt) return;
    ConsoleWrite(ShowWhole(*rt));
    ConsoleWrite("Type an action, or help.\n");
    while (!rt->ended()) {
        std::string line;
        if (!ReadLine("dialog> ", &line)) {
            ConsoleWrite("\nEnd of input: dialog cancelled.\n");
            rt->End(kIdCancel);
            break;
        }
        DialogAction a;
        std::string why;
        if (!ParseDialogAction(line, &a, &why) || !Perform(*rt, a, &why)) {
            ConsoleWrite("error: " + why + "\n");
            continue;
        }
    }
}

int TerminalDriver::AnswerMessageBox(const MessageBoxRecord& box) {
    if ((box.flags & 0x0Fu) != kMbOkCancel) return kIdOk;
    while (true) {
        std::string line;
        if (!ReadLine("ok or cancel> ", &line)) return kIdCancel;
        const std::string answer = Lower(line.substr(0, line.find_last_not_of(" \r") + 1));
        if (answer == "ok" || answer == "o") return kIdOk;
        if (answer == "cancel" || answer == "c") return kIdCancel;
    }
}

bool TerminalDriver::ChooseWithoutBrowse(const std::u16string& filter,
                                         const std::u16string& defaultExtension,
                                         std::u16string* path) {
    ConsoleWrite("[Open file] filter " + ToUtf8(filter) + ", default extension ." +
                 ToUtf8(defaultExtension) + "\n");
    std::string line;
    if (!ReadLine("file (empty line cancels)> ", &line)) return false;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) return false;
    *path = FromUtf8(line);
    return true;
}

bool ScriptDriver::AnswerPrompt(const std::u16string&, std::u16string* answer) {
    if (failed()) return false;
    if (running_) {
        Fail(currentLine_, "a command-line prompt came up while a dialog is open");
        return false;
    }
    DialogAction a;
    int number = 0;
    std::string raw;
    if (!NextAction(&a, &number, &raw)) {
        if (!failed()) Fail(lineNumber_ + 1, "the script ends while a command-line prompt waits");
        return false;
    }
    if (a.kind != DialogAction::Answer) {
        Fail(number, "a command-line prompt waits: answer TEXT expected");
        return false;
    }
    ConsoleWrite(ToUtf8(a.text) + "\n");
    *answer = a.text;
    return true;
}

bool TerminalDriver::AnswerPrompt(const std::u16string&, std::u16string* answer) {
    // The prompt is on the command line already.
    std::string line;
    if (!in_.ReadLine("", &line)) return false;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) return false;
    *answer = FromUtf8(line);
    return true;
}

bool NoInputDriver::AnswerPrompt(const std::u16string&, std::u16string*) {
    ConsoleWrite("cancelled: no --dialog script and standard input is not a terminal\n");
    return false;
}

std::u16string TerminalDriver::ResolvePath(const std::u16string& path) const {
    if (path != u"~" && path.rfind(u"~/", 0) != 0) return path;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return path;
    return FromUtf8(home) + path.substr(1);
}

void TerminalDriver::FileNotFound(const std::u16string& fullPath) {
    ConsoleWrite("error: there is no file " + ToUtf8(fullPath) + "\n");
}

bool NoInputDriver::ChooseFile(const std::u16string&, const std::u16string&, std::u16string*) {
    cancelled_ = true;
    ConsoleWrite(
        "[Open file] cancelled: no --dialog script and standard input is not a terminal\n");
    return false;
}

void NoInputDriver::RunModal(CTvUiDialog& dialog) {
    TvUiDialogRuntime* rt = dialog.runtime();
    if (!rt) return;
    cancelled_ = true;
    ConsoleWrite(
        "Dialog \"" + ToUtf8(rt->title()) +
        "\" cancelled: no --dialog script was given and standard input is not a terminal\n");
    rt->End(kIdCancel);
}

}  // namespace standin::dialog
