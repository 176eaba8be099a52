#include "standin/dialog/rc_script.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "host/files.h"
#include "standin/console.h"

namespace standin::dialog {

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
    return "control";
}

std::string KindWithArticle(ControlKind kind) {
    const std::string name = ControlKindName(kind);
    return (name.find_first_of("aeiou") == 0 ? "an " : "a ") + name;
}

const RcDialog* FindDialog(const RcScript& script, int id) {
    for (const RcDialog& d : script.dialogs)
        if (d.id == id) return &d;
    return nullptr;
}

namespace {

// Symbols every script may use without defining them.
const std::map<std::string, std::int64_t>& PredefinedSymbols() {
    static const std::map<std::string, std::int64_t> table = {
        {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6},
        {"IDNO", 7}, {"IDCLOSE", 8}, {"IDHELP", 9}, {"IDC_STATIC", -1},
        {"WS_OVERLAPPED", 0}, {"WS_POPUP", 0x80000000LL}, {"WS_CHILD", 0x40000000}, {"WS_MINIMIZE", 0x20000000},
        {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000}, {"WS_CLIPSIBLINGS", 0x04000000},
        {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000}, {"WS_CAPTION", 0x00C00000},
        {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000},
        {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000},
        {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000}, {"WS_MINIMIZEBOX", 0x00020000},
        {"WS_MAXIMIZEBOX", 0x00010000},
        {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_NOPARENTNOTIFY", 0x4}, {"WS_EX_TOPMOST", 0x8},
        {"WS_EX_ACCEPTFILES", 0x10}, {"WS_EX_TRANSPARENT", 0x20}, {"WS_EX_TOOLWINDOW", 0x80},
        {"WS_EX_WINDOWEDGE", 0x100}, {"WS_EX_CLIENTEDGE", 0x200}, {"WS_EX_CONTEXTHELP", 0x400},
        {"WS_EX_RIGHT", 0x1000}, {"WS_EX_CONTROLPARENT", 0x10000}, {"WS_EX_STATICEDGE", 0x20000},
        {"WS_EX_APPWINDOW", 0x40000},
        {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8},
        {"DS_NOFAILCREATE", 0x10}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80},
        {"DS_NOIDLEMSG", 0x100}, {"DS_SETFOREGROUND", 0x200}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800},
        {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x48},
        {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
        {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
        {"BS_USERBUTTON", 0x8}, {"BS_AUTORADIOBUTTON", 0x9}, {"BS_PUSHBOX", 0xA}, {"BS_OWNERDRAW", 0xB},
        {"BS_TYPEMASK", 0xF}, {"BS_LEFTTEXT", 0x20}, {"BS_TEXT", 0x0}, {"BS_ICON", 0x40}, {"BS_BITMAP", 0x80},
        {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300}, {"BS_TOP", 0x400}, {"BS_BOTTOM", 0x800},
        {"BS_VCENTER", 0xC00}, {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000}, {"BS_NOTIFY", 0x4000},
        {"BS_FLAT", 0x8000},
        {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BLACKRECT", 0x4},
        {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6}, {"SS_BLACKFRAME", 0x7}, {"SS_GRAYFRAME", 0x8},
        {"SS_WHITEFRAME", 0x9}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_OWNERDRAW", 0xD},
        {"SS_BITMAP", 0xE}, {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12},
        {"SS_TYPEMASK", 0x1F}, {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200},
        {"SS_SUNKEN", 0x1000}, {"SS_ENDELLIPSIS", 0x4000}, {"SS_PATHELLIPSIS", 0x8000},
        {"SS_WORDELLIPSIS", 0xC000},
        {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_UPPERCASE", 0x8},
        {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
        {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
        {"ES_NUMBER", 0x2000},
        {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
        {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80},
        {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400},
        {"CBS_DISABLENOSCROLL", 0x800}, {"CBS_UPPERCASE", 0x2000}, {"CBS_LOWERCASE", 0x4000},
        {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4}, {"LBS_MULTIPLESEL", 0x8},
        {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
        {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
        {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
        {"LBS_NODATA", 0x2000}, {"LBS_NOSEL", 0x4000}, {"LBS_STANDARD", 0xA00003},
    };
    return table;
}

enum class Tok { Ident, Number, String, Punct, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;      // identifier, punctuation, or the number as written
    std::int64_t number = 0;
    std::u16string str;    // string value
    int line = 0;
};

struct Symbol {
    bool numeric = false;
    std::int64_t value = 0;
};

constexpr int kMaxNesting = 64;       // parentheses and #if levels
constexpr std::int64_t kMaxValue = 0xFFFFFFFFLL;

class Lexer {
public:
    Lexer(std::string_view text, std::map<std::string, Symbol>& symbols)
        : s_(text), symbols_(symbols) {}

    bool Run(std::vector<Token>* out, RcError* error) {
        error_ = error;
        bool lineStart = true;
        while (true) {
            SkipBlanks(&lineStart);
            if (failed_) return false;
            if (pos_ >= s_.size()) break;
            const char c = s_[pos_];
            if (c == '#' && lineStart) {
                if (!Directive()) return false;
                lineStart = true;
                continue;
            }
            lineStart = false;
            if (!Active()) {
                // Lines of an inactive branch are skipped unread.
                while (!AtEnd() && Peek() != '\n') Get();
                continue;
            }
            Token t;
            if (!Next(&t)) return false;
            out->push_back(std::move(t));
        }
        if (!conditions_.empty()) return Fail(conditionLine_, "#if without #endif");
        Token end;
        end.line = line_;
        out->push_back(end);
        return true;
    }

private:
    struct Condition {
        bool parentActive;
        bool taken;   // a branch of this #if has been active
        bool active;
        bool sawElse;
    };

    bool Active() const { return conditions_.empty() || conditions_.back().active; }

    bool Fail(int line, std::string reason) {
        if (!failed_) {
            error_->line = line;
            error_->reason = std::move(reason);
        }
        failed_ = true;
        return false;
    }

    char Peek(std::size_t ahead = 0) const {
        // A backslash before a line end joins the lines.
        std::size_t p = pos_;
        for (std::size_t i = 0;; ++i) {
            p = SkipSplices(p);
            if (p >= s_.size()) return '\0';
            if (i == ahead) return s_[p];
            ++p;
        }
    }

    std::size_t SkipSplices(std::size_t p) const {
        while (p < s_.size() && s_[p] == '\\') {
            std::size_t q = p + 1;
            if (q < s_.size() && s_[q] == '\r') ++q;
            if (q < s_.size() && s_[q] == '\n') {
                p = q + 1;
                continue;
            }
            break;
        }
        return p;
    }

    // Consumes one character, counting lines (also the spliced ones).
    char Get() {
        while (true) {
            std::size_t p = SkipSplices(pos_);
            for (std::size_t i = pos_; i < p; ++i)
                if (s_[i] == '\n') ++line_;
            pos_ = p;
            if (pos_ >= s_.size()) return '\0';
            const char c = s_[pos_++];
            if (c == '\n') ++line_;
            return c;
        }
    }

    bool AtEnd() { return Peek() == '\0' && SkipSplices(pos_) >= s_.size(); }

    // White space and comments; lineStart becomes true after a line feed.
    void SkipBlanks(bool* lineStart) {
        while (!AtEnd()) {
            const char c = Peek();
            if (c == '\n') {
                Get();
                *lineStart = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                Get();
            } else if (c == '/' && Peek(1) == '/') {
                while (!AtEnd() && Peek() != '\n') Get();
            } else if (c == '/' && Peek(1) == '*') {
                const int start = line_;
                Get();
                Get();
                while (true) {
                    if (AtEnd()) {
                        Fail(start, "comment not closed");
                        return;
                    }
                    const char d = Get();
                    if (d == '*' && Peek() == '/') {
                        Get();
                        break;
                    }
                }
            } else {
                return;
            }
        }
    }

    static bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    bool Next(Token* t) {
        t->line = line_;
        const char c = Peek();
        if ((c == 'L' || c == 'l') && Peek(1) == '"') {
            Get();
            return String(t, true);
        }
        if (c == '"') return String(t, false);
        if (IdentStart(c)) {
            t->kind = Tok::Ident;
            while (IdentChar(Peek())) t->text += Get();
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) return Number(t);
        static const char* const twoChar[] = {"&&", "||", "==", "!="};
        for (const char* p : twoChar)
            if (c == p[0] && Peek(1) == p[1]) {
                t->kind = Tok::Punct;
                t->text = p;
                Get();
                Get();
                return true;
            }
        if (std::strchr(",|(){}+-~&!*/<>", c)) {
            t->kind = Tok::Punct;
            t->text = std::string(1, Get());
            return true;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        char buf[64];
        if (u < 0x20 || u >= 0x7F)
            std::snprintf(buf, sizeof buf, "unexpected byte 0x%02X", u);
        else
            std::snprintf(buf, sizeof buf, "unexpected character '%c'", c);
        return Fail(line_, buf);
    }

    bool Number(Token* t) {
        t->kind = Tok::Number;
        std::int64_t v = 0;
        int base = 10;
        if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            t->text += Get();
            t->text += Get();
            base = 16;
            if (!std::isxdigit(static_cast<unsigned char>(Peek()))) return Fail(line_, "hexadecimal number without digits");
        }
        while (true) {
            const char c = Peek();
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                break;
            t->text += Get();
            v = v * base + d;
            if (v > kMaxValue) return Fail(t->line, "number too large: " + t->text);
        }
        while (Peek() == 'L' || Peek() == 'l' || Peek() == 'U' || Peek() == 'u') t->text += Get();
        if (IdentChar(Peek())) return Fail(t->line, "malformed number: " + t->text + Peek());
        t->number = v;
        return true;
    }

    void Flush(std::string& bytes, std::u16string& out) {
        if (bytes.empty()) return;
        out += utf8_ ? FromUtf8(bytes) : TvAnsiToWide(bytes);
        bytes.clear();
    }

    bool String(Token* t, bool wide) {
        t->kind = Tok::String;
        Get();  // opening quote
        std::string bytes;
        std::u16string out;
        while (true) {
            if (AtEnd() || Peek() == '\n') return Fail(t->line, "string not closed on its line");
            const char c = Get();
            if (c == '"') {
                if (Peek() == '"') {  // "" is a quote inside the text
                    Get();
                    bytes += '"';
                    continue;
                }
                break;
            }
            if (c != '\\') {
                bytes += c;
                continue;
            }
            const char e = Get();
            std::uint32_t code = 0;
            switch (e) {
                case 'n': code = '\n'; break;
                case 't': code = '\t'; break;
                case 'r': code = '\r'; break;
                case 'a': code = 7; break;
                case 'b': code = 8; break;
                case 'f': code = 12; break;
                case 'v': code = 11; break;
                case '\\': code = '\\'; break;
                case '"': code = '"'; break;
                case '\'': code = '\''; break;
                case 'x':
                case 'X': {
                    const int maxDigits = wide ? 4 : 2;
                    int n = 0;
                    while (n < maxDigits && std::isxdigit(static_cast<unsigned char>(Peek()))) {
                        const char h = Get();
                        code = code * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
                        ++n;
                    }
                    if (n == 0) return Fail(t->line, "\\x without hexadecimal digits");
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        code = static_cast<std::uint32_t>(e - '0');
                        for (int n = 1; n < 3 && Peek() >= '0' && Peek() <= '7'; ++n) code = code * 8 + static_cast<std::uint32_t>(Get() - '0');
                        if (!wide && code > 0xFF) code &= 0xFF;
                        break;
                    }
                    if (e == '\0' || e == '\n') return Fail(t->line, "string not closed on its line");
                    return Fail(t->line, std::string("unknown escape \\") + e);
            }
            if (wide) {
                Flush(bytes, out);
                out += static_cast<char16_t>(code);
            } else {
                bytes += static_cast<char>(code);
            }
        }
        Flush(bytes, out);
        t->str = std::move(out);
        return true;
    }

    // The rest of the logical line as tokens (for directives).
    bool LineTokens(std::vector<Token>* out) {
        while (true) {
            while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')) Get();
            if (AtEnd() || Peek() == '\n') return true;
            if (Peek() == '/' && Peek(1) == '/') {
                while (!AtEnd() && Peek() != '\n') Get();
                return true;
            }
            if (Peek() == '/' && Peek(1) == '*') {
                const int start = line_;
                Get();
                Get();
                while (true) {
                    if (AtEnd()) return Fail(start, "comment not closed");
                    const char d = Get();
                    if (d == '*' && Peek() == '/') {
                        Get();
                        break;
                    }
                }
                continue;
            }
            // File names of #include may be in angle brackets.
            if (Peek() == '<' && !out->empty() && out->front().text == "include") {
                Token t;
                t.kind = Tok::String;
                t.line = line_;
                Get();
                while (!AtEnd() && Peek() != '>' && Peek() != '\n') t.text += Get();
                if (Peek() != '>') return Fail(t.line, "#include file name not closed");
                Get();
                out->push_back(t);
                continue;
            }
            Token t;
            if (!Next(&t)) return false;
            out->push_back(std::move(t));
        }
    }

    bool Directive() {
        const int line = line_;
        Get();  // '#'
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) Get();
        Token nameTok;
        nameTok.kind = Tok::Ident;
        nameTok.line = line;
        while (IdentChar(Peek())) nameTok.text += Get();
        const std::string name = nameTok.text;
        const bool conditional = name == "if" || name == "ifdef" || name == "ifndef" || name == "elif" ||
                                 name == "else" || name == "endif";
        if (!Active() && !conditional) {
            // Directives of an inactive branch are not read.
            while (!AtEnd() && Peek() != '\n') Get();
            return true;
        }
        std::vector<Token> toks{nameTok};
        if (!LineTokens(&toks)) return false;
        if (name.empty()) {
            if (toks.size() == 1) return true;  // a lone '#'
            return Fail(line, "directive name expected after '#'");
        }
        if (name == "if" || name == "ifdef" || name == "ifndef") {
            if (static_cast<int>(conditions_.size()) >= kMaxNesting) return Fail(line, "#if nested too deeply");
            bool value = false;
            if (Active()) {
                if (name == "if") {
                    std::size_t i = 1;
                    std::int64_t v = 0;
                    if (!CondExpr(toks, &i, &v, 0, line)) return false;
                    if (i != toks.size()) return Fail(line, "unexpected '" + toks[i].text + "' in #if");
                    value = v != 0;
                } else {
                    if (toks.size() != 2 || toks[1].kind != Tok::Ident) return Fail(line, "#" + name + " needs one name");
                    value = symbols_.count(toks[1].text) || PredefinedSymbols().count(toks[1].text);
                    if (name == "ifndef") value = !value;
                }
            }
            if (conditions_.empty()) conditionLine_ = line;
            conditions_.push_back({Active(), value, Active() && value, false});
            return true;
        }
        if (name == "elif" || name == "else") {
            if (conditions_.empty()) return Fail(line, "#" + name + " without #if");
            Condition& c = conditions_.back();
            if (c.sawElse) return Fail(line, "#" + name + " after #else");
            bool value = true;
            if (name == "elif" && c.parentActive && !c.taken) {
                std::size_t i = 1;
                std::int64_t v = 0;
                if (!CondExpr(toks, &i, &v, 0, line)) return false;
                if (i != toks.size()) return Fail(line, "unexpected '" + toks[i].text + "' in #elif");
                value = v != 0;
            }
            if (name == "else") c.sawElse = true;
            c.active = c.parentActive && !c.taken && value;
            c.taken = c.taken || c.active;
            return true;
        }
        if (name == "endif") {
            if (conditions_.empty()) return Fail(line, "#endif without #if");
            conditions_.pop_back();
            return true;
        }
        if (!Active()) return true;
        if (name == "define") {
            if (toks.size() < 2 || toks[1].kind != Tok::Ident) return Fail(line, "#define needs a name");
            Symbol sym;
            // A function-like macro or a non-numeric value is defined but
            // has no value a dialog could use.
            std::size_t i = 2;
            if (toks.size() > 2) {
                std::int64_t v = 0;
                RcError saved = *error_;
                const bool wasFailed = failed_;
                if (Expr(toks, &i, &v, 0, line, true) && i == toks.size()) {
                    sym.numeric = true;
                    sym.value = v;
                }
                *error_ = saved;
                failed_ = wasFailed;
            }
            symbols_[toks[1].text] = sym;
            return true;
        }
        if (name == "undef") {
            if (toks.size() != 2 || toks[1].kind != Tok::Ident) return Fail(line, "#undef needs one name");
            symbols_.erase(toks[1].text);
            return true;
        }
        if (name == "pragma") {
            // #pragma code_page(65001) switches the strings to UTF-8.
            if (toks.size() >= 5 && toks[1].text == "code_page" && toks[2].text == "(") {
                if (toks[3].kind == Tok::Number) utf8_ = toks[3].number == 65001;
                if (toks[3].text == "DEFAULT") utf8_ = false;
            }
            return true;
        }
        if (name == "include") {
            // Included headers cannot be read here: the symbols a script
            // uses must be defined in the script itself.
            if (toks.size() != 2 || toks[1].kind != Tok::String) return Fail(line, "#include needs a file name");
            return true;
        }
        if (name == "error") return Fail(line, "#error in the script");
        if (name == "line") return true;
        return Fail(line, "unknown directive #" + name);
    }

    // Expression of #if: numbers, names, defined(NAME), ! ~ - unary,
    // * / + - < > == != & | && || binary, parentheses.
    bool CondExpr(const std::vector<Token>& t, std::size_t* i, std::int64_t* v, int depth, int line) {
        return Expr(t, i, v, depth, line, false);
    }

    static int Precedence(const std::string& op) {
        if (op == "||") return 1;
        if (op == "&&") return 2;
        if (op == "|") return 3;
        if (op == "&") return 4;
        if (op == "==" || op == "!=") return 5;
        if (op == "<" || op == ">") return 6;
        if (op == "+" || op == "-") return 7;
        if (op == "*" || op == "/") return 8;
        return 0;
    }

    bool Expr(const std::vector<Token>& t, std::size_t* i, std::int64_t* v, int depth, int line, bool strict,
              int minPrec = 1) {
        if (depth > kMaxNesting) return Fail(line, "expression nested too deeply");
        if (!Unary(t, i, v, depth, line, strict)) return false;
        while (*i < t.size() && t[*i].kind == Tok::Punct) {
            const std::string op = t[*i].text;
            const int p = Precedence(op);
            if (p == 0 || p < minPrec) break;
            ++*i;
            std::int64_t r = 0;
            if (!Expr(t, i, &r, depth + 1, line, strict, p + 1)) return false;
            if (op == "||") *v = (*v || r);
            else if (op == "&&") *v = (*v && r);
            else if (op == "|") *v |= r;
            else if (op == "&") *v &= r;
            else if (op == "==") *v = *v == r;
            else if (op == "!=") *v = *v != r;
            else if (op == "<") *v = *v < r;
            else if (op == ">") *v = *v > r;
            else if (op == "+") *v += r;
            else if (op == "-") *v -= r;
            else if (op == "*") *v *= r;
            else if (op == "/") {
                if (r == 0) return Fail(line, "division by zero");
                *v /= r;
            }
            if (*v > (1LL << 40) || *v < -(1LL << 40)) return Fail(line, "value out of range");
        }
        return true;
    }

    bool Unary(const std::vector<Token>& t, std::size_t* i, std::int64_t* v, int depth, int line, bool strict) {
        if (*i >= t.size()) return Fail(line, "expression ends early");
        const Token& k = t[*i];
        if (k.kind == Tok::Punct && (k.text == "!" || k.text == "~" || k.text == "-" || k.text == "+")) {
            ++*i;
            if (depth > kMaxNesting) return Fail(line, "expression nested too deeply");
            if (!Unary(t, i, v, depth + 1, line, strict)) return false;
            if (k.text == "!") *v = !*v;
            else if (k.text == "~") *v = static_cast<std::int64_t>(~static_cast<std::uint32_t>(*v));
            else if (k.text == "-") *v = -*v;
            return true;
        }
        if (k.kind == Tok::Punct && k.text == "(") {
            ++*i;
            if (!Expr(t, i, v, depth + 1, line, strict)) return false;
            if (*i >= t.size() || t[*i].text != ")") return Fail(line, "')' expected");
            ++*i;
            return true;
        }
        if (k.kind == Tok::Number) {
            *v = k.number;
            ++*i;
            return true;
        }
        if (k.kind == Tok::Ident) {
            ++*i;
            if (!strict && k.text == "defined") {
                const bool paren = *i < t.size() && t[*i].text == "(";
                if (paren) ++*i;
                if (*i >= t.size() || t[*i].kind != Tok::Ident) return Fail(line, "defined needs a name");
                *v = symbols_.count(t[*i].text) || PredefinedSymbols().count(t[*i].text);
                ++*i;
                if (paren) {
                    if (*i >= t.size() || t[*i].text != ")") return Fail(line, "')' expected");
                    ++*i;
                }
                return true;
            }
            auto s = symbols_.find(k.text);
            if (s != symbols_.end() && s->second.numeric) {
                *v = s->second.value;
                return true;
            }
            auto p = PredefinedSymbols().find(k.text);
            if (p != PredefinedSymbols().end()) {
                *v = p->second;
                return true;
            }
            if (strict) return Fail(line, "unknown symbol " + k.text);
            *v = 0;  // an undefined name is 0 in #if
            return true;
        }
        return Fail(line, "unexpected '" + k.text + "' in expression");
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::map<std::string, Symbol>& symbols_;
    std::vector<Condition> conditions_;
    int conditionLine_ = 0;
    bool utf8_ = false;
    bool failed_ = false;
    RcError* error_ = nullptr;
};

// Statements of a script, after the lexer.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const std::map<std::string, Symbol>& symbols)
        : t_(tokens), symbols_(symbols) {}

    bool Run(RcScript* out, RcError* error) {
        error_ = error;
        while (!At(Tok::End)) {
            if (IsWord("LANGUAGE")) {
                SkipLine();
                continue;
            }
            if (IsWord("STRINGTABLE")) {
                Take();
                if (!SkipToBlock()) return false;
                continue;
            }
            if (!ResourceStatement(out)) return false;
        }
        return true;
    }

private:
    const Token& Cur() const { return t_[i_]; }
    bool At(Tok k) const { return Cur().kind == k; }
    bool IsWord(const char* w) const { return Cur().kind == Tok::Ident && Cur().text == w; }
    bool IsPunct(const char* p) const { return Cur().kind == Tok::Punct && Cur().text == p; }
    const Token& Take() {
        const Token& k = t_[i_];
        if (k.kind != Tok::End) ++i_;
        return k;
    }

    bool Fail(int line, std::string reason) {
        error_->line = line;
        error_->reason = std::move(reason);
        return false;
    }
    std::string Describe(const Token& k) const {
        switch (k.kind) {
            case Tok::End: return "end of script";
            case Tok::String: return "a string";
            default: return "'" + k.text + "'";
        }
    }
    bool Expected(const std::string& what) { return Fail(Cur().line, what + " expected, found " + Describe(Cur())); }

    bool Comma() {
        if (!IsPunct(",")) return Expected("','");
        Take();
        return true;
    }

    // LANGUAGE names languages by symbols of headers that are not read:
    // its line is skipped.
    void SkipLine() {
        const int line = Take().line;
        while (!At(Tok::End) && Cur().line == line) Take();
    }

    bool IsBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
    bool IsEnd() const { return IsWord("END") || IsPunct("}"); }

    // Skips to the next BEGIN and past its matching END.
    bool SkipToBlock() {
        const int line = Cur().line;
        while (!At(Tok::End) && !IsBegin()) Take();
        if (At(Tok::End)) return Fail(line, "BEGIN expected");
        int depth = 0;
        do {
            if (IsBegin()) ++depth;
            else if (IsEnd()) --depth;
            if (At(Tok::End)) return Fail(line, "block not closed with END");
            Take();
        } while (depth > 0);
        return true;
    }

    // Numeric expression: terms joined by | + - &, unary - ~, parentheses.
    bool Value(std::int64_t* v, int depth = 0) {
        if (depth > kMaxNesting) return Fail(Cur().line, "expression nested too deeply");
        if (!Term(v, depth)) return false;
        while (IsPunct("|") || IsPunct("+") || IsPunct("-") || IsPunct("&")) {
            const std::string op = Take().text;
            std::int64_t r;
            if (!Term(&r, depth)) return false;
            if (op == "|") *v |= r;
            else if (op == "+") *v += r;
            else if (op == "-") *v -= r;
            else *v &= r;
            if (*v > (1LL << 40) || *v < -(1LL << 40)) return Fail(Cur().line, "value out of range");
        }
        return true;
    }

    bool Term(std::int64_t* v, int depth) {
        if (depth > kMaxNesting) return Fail(Cur().line, "expression nested too deeply");
        const Token& k = Cur();
        if (IsPunct("-") || IsPunct("~") || IsPunct("+")) {
            const std::string op = Take().text;
            if (!Term(v, depth + 1)) return false;
            if (op == "-") *v = -*v;
            else if (op == "~") *v = static_cast<std::int64_t>(~static_cast<std::uint32_t>(*v));
            return true;
        }
        if (IsPunct("(")) {
            Take();
            if (!Value(v, depth + 1)) return false;
            if (!IsPunct(")")) return Expected("')'");
            Take();
            return true;
        }
        if (k.kind == Tok::Number) {
            *v = Take().number;
            return true;
        }
        if (k.kind == Tok::Ident) {
            if (!Lookup(k.text, v))
                return Fail(k.line, symbols_.count(k.text) ? "symbol " + k.text + " has no numeric value"
                                                           : "unknown symbol " + k.text);
            Take();
            return true;
        }
        return Expected("a number");
    }

    bool Lookup(const std::string& name, std::int64_t* v) const {
        auto s = symbols_.find(name);
        if (s != symbols_.end()) {
            if (!s->second.numeric) return false;
            *v = s->second.value;
            return true;
        }
        auto p = PredefinedSymbols().find(name);
        if (p == PredefinedSymbols().end()) return false;
        *v = p->second;
        return true;
    }

    // Style list: default bits, then each term ORed in, or removed by NOT.
    bool Style(std::uint32_t* style) {
        std::int64_t v = *style;
        bool first = true;
        while (true) {
            if (!first) {
                if (!IsPunct("|")) break;
                Take();
            }
            first = false;
            bool negate = false;
            if (IsWord("NOT")) {
                Take();
                negate = true;
            }
            std::int64_t term;
            if (!StyleTerm(&term)) return false;
            if (negate) v &= ~term;
            else v |= term;
        }
        *style = static_cast<std::uint32_t>(v & kMaxValue);
        return true;
    }

    // One term of a style list: a value without top-level '|'.
    bool StyleTerm(std::int64_t* v) {
        if (!Term(v, 0)) return false;
        while (IsPunct("+") || IsPunct("-") || IsPunct("&")) {
            const std::string op = Take().text;
            std::int64_t r;
            if (!Term(&r, 0)) return false;
            if (op == "+") *v += r;
            else if (op == "-") *v -= r;
            else *v &= r;
        }
        return true;
    }

    bool IntValue(int* out) {
        std::int64_t v;
        const int line = Cur().line;
        if (!Value(&v)) return false;
        if (v < -32768 || v > 65535) return Fail(line, "value out of range: " + std::to_string(v));
        *out = static_cast<int>(v);
        return true;
    }

    bool Text(std::u16string* out) {
        if (!At(Tok::String)) return Expected("a quoted text");
        *out = Take().str;
        return true;
    }

    bool Rect(int* x, int* y, int* w, int* h) {
        return IntValue(x) && Comma() && IntValue(y) && Comma() && IntValue(w) && Comma() && IntValue(h);
    }

    bool ResourceStatement(RcScript* out) {
        const Token& nameTok = Cur();
        if (nameTok.kind != Tok::Ident && nameTok.kind != Tok::Number && nameTok.kind != Tok::String)
            return Expected("a resource name");
        int id = -1;
        std::string name = nameTok.kind == Tok::String ? ToUtf8(nameTok.str) : nameTok.text;
        if (nameTok.kind == Tok::Number) {
            id = static_cast<int>(nameTok.number & 0xFFFF);
        } else if (nameTok.kind == Tok::Ident) {
            std::int64_t v;
            if (Lookup(nameTok.text, &v)) id = static_cast<int>(v & 0xFFFF);
        }
        Take();
        if (Cur().kind != Tok::Ident && Cur().kind != Tok::Number) return Expected("a resource type");
        const Token typeTok = Take();
        const std::string type = typeTok.text;
        if (type == "DIALOG" || type == "DIALOGEX") return Dialog(out, id, name, type == "DIALOGEX", nameTok.line);
        static const char* const blockTypes[] = {"MENU", "MENUEX", "VERSIONINFO", "ACCELERATORS", "DESIGNINFO",
                                                  "TEXTINCLUDE", "TOOLBAR", "DLGINIT", "AFX_DIALOG_LAYOUT",
                                                  "STRINGTABLE"};
        for (const char* b : blockTypes)
            if (type == b) return SkipToBlock();
        // A resource held in a file (ICON, BITMAP, RCDATA "file", ...) or
        // given inline as a block.
        const int line = typeTok.line;
        while (Cur().kind == Tok::Ident && Cur().line == line && !IsBegin()) Take();
        if (At(Tok::String) && Cur().line == line) {
            Take();
            return true;
        }
        if (IsBegin()) return SkipToBlock();
        return Fail(line, "resource " + name + " of type " + type + " has neither a file nor a block");
    }

    bool Dialog(RcScript* out, int id, const std::string& name, bool extended, int line) {
        RcDialog d;
        d.id = id;
        d.name = name;
        d.extended = extended;
        d.line = line;
        d.style = 0x80000000u | 0x00800000u | 0x00080000u;  // WS_POPUP | WS_BORDER | WS_SYSMENU
        static const char* const memoryFlags[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD",
                                                   "LOADONCALL"};
        for (bool again = true; again;) {
            again = false;
            for (const char* f : memoryFlags)
                if (IsWord(f)) {
                    Take();
                    again = true;
                }
        }
        if (!Rect(&d.x, &d.y, &d.width, &d.height)) return false;
        if (extended && IsPunct(",")) {
            Take();
            std::int64_t help;
            if (!Value(&help)) return false;
        }
        bool styleGiven = false;
        bool captionGiven = false;
        while (!IsBegin()) {
            const Token& k = Cur();
            if (k.kind != Tok::Ident) return Expected("BEGIN");
            const std::string w = Take().text;
            if (w == "STYLE") {
                d.style = 0;
                if (!Style(&d.style)) return false;
                styleGiven = true;
            } else if (w == "EXSTYLE") {
                if (!Style(&d.exStyle)) return false;
            } else if (w == "CAPTION") {
                if (!Text(&d.caption)) return false;
                captionGiven = true;
            } else if (w == "FONT") {
                if (!IntValue(&d.fontSize) || !Comma() || !Text(&d.fontName)) return false;
                // DIALOGEX: weight, italic, character set may follow.
                for (int n = 0; n < 3 && IsPunct(","); ++n) {
                    Take();
                    std::int64_t v;
                    if (!Value(&v)) return false;
                }
            } else if (w == "MENU" || w == "CLASS") {
                if (At(Tok::String) || At(Tok::Ident) || At(Tok::Number)) Take();
                else return Expected("a name after " + w);
            } else if (w == "LANGUAGE") {
                --i_;
                SkipLine();
            } else if (w == "CHARACTERISTICS" || w == "VERSION") {
                std::int64_t v;
                if (!Value(&v)) return false;
            } else {
                return Fail(k.line, "unknown dialog statement " + w);
            }
        }
        if (captionGiven && !styleGiven) d.style |= 0x00C00000u;  // WS_CAPTION
        if (d.fontSize) d.style |= 0x40u;                          // DS_SETFONT
        Take();  // BEGIN
        while (!IsEnd()) {
            if (At(Tok::End)) return Fail(d.line, "dialog " + name + " not closed with END");
            RcControl c;
            if (!Control(&c, extended)) return false;
            d.controls.push_back(std::move(c));
        }
        Take();  // END
        out->dialogs.push_back(std::move(d));
        return true;
    }

    struct StatementInfo {
        const char* name;
        bool hasText;
        const char* className;
        std::uint32_t style;  // default bits besides WS_CHILD | WS_VISIBLE
    };

    static const StatementInfo* Statement(const std::string& w) {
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

    static ControlKind KindOf(const std::string& cls, std::uint32_t style) {
        auto eq = [&](const char* n) {
            if (cls.size() != std::strlen(n)) return false;
            for (std::size_t i = 0; i < cls.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(cls[i])) != std::tolower(static_cast<unsigned char>(n[i])))
                    return false;
            return true;
        };
        if (eq("Button")) {
            switch (style & 0xF) {
                case 0x0: return ControlKind::PushButton;
                case 0x1: return ControlKind::DefPushButton;
                case 0x2: case 0x5: return ControlKind::ManualCheckBox;
                case 0x3: case 0x6: return ControlKind::CheckBox;
                case 0x4: return ControlKind::ManualRadioButton;
                case 0x7: return ControlKind::GroupBox;
                case 0x9: return ControlKind::RadioButton;
                case 0xA: return ControlKind::PushButton;
                default: return ControlKind::Other;
            }
        }
        if (eq("Static")) return ControlKind::Static;
        if (eq("Edit")) return ControlKind::Edit;
        if (eq("ComboBox")) return ControlKind::ComboBox;
        if (eq("ListBox")) return ControlKind::ListBox;
        return ControlKind::Other;
    }

    bool ControlId(int* id) {
        std::int64_t v;
        const int line = Cur().line;
        if (!Value(&v)) return false;
        if (v < -1 || v > 0xFFFF) return Fail(line, "control id out of range: " + std::to_string(v));
        *id = static_cast<int>(v);
        return true;
    }

    bool Control(RcControl* c, bool extended) {
        const Token& k = Cur();
        if (k.kind != Tok::Ident) return Expected("a control statement");
        const StatementInfo* info = Statement(k.text);
        if (!info) return Fail(k.line, "unknown control statement " + k.text);
        c->statement = k.text;
        c->line = k.line;
        Take();
        const std::uint32_t base = 0x40000000u | kWsVisible;  // WS_CHILD | WS_VISIBLE
        if (info->hasText) {
            if (At(Tok::String)) {
                c->text = Take().str;
            } else if (std::string(info->name) == "ICON" && (At(Tok::Ident) || At(Tok::Number))) {
                c->text = FromUtf8(Take().text);
            } else {
                return Expected("a quoted text");
            }
            if (!Comma()) return false;
        }
        if (!ControlId(&c->id) || !Comma()) return false;
        if (!info->className) {
            // CONTROL "text", id, class, style, x, y, w, h [, exstyle [, help]]
            if (At(Tok::String)) c->className = ToUtf8(Take().str);
            else if (At(Tok::Ident)) c->className = Take().text;
            else return Expected("a control class");
            c->style = base;
            if (!Comma() || !Style(&c->style) || !Comma()) return false;
            if (!Rect(&c->x, &c->y, &c->width, &c->height)) return false;
        } else {
            c->className = info->className;
            c->style = base | info->style;
            if (!Rect(&c->x, &c->y, &c->width, &c->height)) return false;
            if (IsPunct(",")) {
                Take();
                if (!Style(&c->style)) return false;
            }
        }
        if (IsPunct(",")) {
            Take();
            if (!Style(&c->exStyle)) return false;
        }
        if (extended && IsPunct(",")) {
            Take();
            std::int64_t help;
            if (!Value(&help)) return false;
        }
        c->kind = KindOf(c->className, c->style);
        return true;
    }

    const std::vector<Token>& t_;
    std::size_t i_ = 0;
    const std::map<std::string, Symbol>& symbols_;
    RcError* error_ = nullptr;
};

}  // namespace

bool ParseResourceScript(std::string_view text, RcScript* out, RcError* error) {
    RcError scratch;
    if (!error) error = &scratch;
    // Files of other editors may start with a UTF-8 byte order mark.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
        error->line = 1;
        error->reason = "UTF-16 scripts are not supported (save the script as UTF-8 or ANSI)";
        return false;
    }
    std::map<std::string, Symbol> symbols;
    std::vector<Token> tokens;
    Lexer lexer(text, symbols);
    if (!lexer.Run(&tokens, error)) return false;
    RcScript script;
    Parser parser(tokens, symbols);
    if (!parser.Run(&script, error)) return false;
    *out = std::move(script);
    return true;
}

}  // namespace standin::dialog
