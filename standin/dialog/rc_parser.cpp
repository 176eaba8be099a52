// The statements of resource scripts: resources, dialog templates, and the
// values and style lists they are written with.
#include "standin/dialog/rc_parser.h"

#include "standin/console.h"

namespace standin::dialog {

// Reads the token list by recursive descent and collects the dialogs of a script, while other
// resources are stepped over. One index moves through the tokens; methods look at the current
// token and call take to pass it. The list must end with a Tok::End token, which take never
// passes, so looking at the current token stays valid at the end of a broken script. Numbers and
// styles are computed while they are read, with names looked up in the symbols the preprocessor
// gathered. The first failure is reported with a line and travels up as false, which ends the run.
bool RcParser::run(RcScript* out) {
    while (!at(Tok::End)) {
        if (isWord("LANGUAGE")) {
            skipLine();
            continue;
        }
        if (isWord("STRINGTABLE")) {
            take();
            if (!skipToBlock()) return false;
            continue;
        }
        if (!resourceStatement(out)) return false;
    }
    return true;
}

// ---- Tokens

const Token& RcParser::take() {
    // The reference points into the token list, which the parser does not change, so it stays
    // valid after the index moves on.
    const Token& k = t_[i_];
    if (k.kind != Tok::End) ++i_;
    return k;
}

namespace {

std::string Describe(const Token& k) {
    switch (k.kind) {
    case Tok::End: return "end of script";
    // The characters of a string token are in its str, not in text, so the message names only the
    // kind.
    case Tok::String: return "a string";
    default: return "'" + k.text + "'";
    }
}

}  // namespace

bool RcParser::expected(const std::string& what) {
    return fail(cur().line, what + " expected, found " + Describe(cur()));
}

bool RcParser::comma() {
    if (!isPunct(",")) return expected("','");
    take();
    return true;
}

// LANGUAGE names languages by symbols of headers that are not read: its
// line is skipped.
void RcParser::skipLine() {
    // Expects to stand on the first token of the line to skip, because that token supplies the
    // line number.
    const int line = take().line;
    while (!at(Tok::End) && cur().line == line) take();
}

// Skips to the next BEGIN and past its matching END.
bool RcParser::skipToBlock() {
    // The line where the search began is used in both messages, since the scan may have run to the
    // end of the script.
    const int line = cur().line;
    while (!at(Tok::End) && !isBegin()) take();
    if (at(Tok::End)) return fail(line, "BEGIN expected");
    int depth = 0;
    // The first round always stands on the BEGIN, so depth becomes 1 at once. With BEGIN BEGIN END
    // END it goes 1, 2, 1, 0, and the last END is consumed too. The check for Tok::End is needed
    // because take would stay there and the loop would not finish.
    do {
        if (isBegin()) ++depth;
        else if (isEnd()) --depth;
        if (at(Tok::End)) return fail(line, "block not closed with END");
        take();
    } while (depth > 0);
    return true;
}

// ---- Values

// Numeric expression: terms joined by | + - &, unary - ~, parentheses.
bool RcParser::value(std::int64_t* v, int depth) {
    if (depth > kMaxNesting) return fail(cur().line, "expression nested too deeply");
    if (!term(v, depth)) return false;
    // The operators have no precedence and are applied from left to right: 1 | 1 + 1 is (1 | 1) +
    // 1 = 2.
    while (isPunct("|") || isPunct("+") || isPunct("-") || isPunct("&")) {
        const std::string op = take().text;
        std::int64_t r;
        if (!term(&r, depth)) return false;
        if (op == "|") *v |= r;
        else if (op == "+") *v += r;
        else if (op == "-") *v -= r;
        else *v &= r;
        // Checked after each operator, so a long chain cannot drift out of the 64-bit range before
        // it is noticed.
        if (OutOfRange(*v)) return fail(cur().line, "value out of range");
    }
    return true;
}

bool RcParser::term(std::int64_t* v, int depth) {
    // Each sign and each parenthesis adds one level, so a long run of either ends in a failure and
    // not in a stack overflow.
    if (depth > kMaxNesting) return fail(cur().line, "expression nested too deeply");
    const Token& k = cur();
    if (isPunct("-") || isPunct("~") || isPunct("+")) {
        const std::string op = take().text;
        if (!term(v, depth + 1)) return false;
        if (op == "-") *v = -*v;
        else if (op == "~") *v = static_cast<std::int64_t>(~static_cast<std::uint32_t>(*v));
        return true;
    }
    if (isPunct("(")) {
        take();
        if (!value(v, depth + 1)) return false;
        if (!isPunct(")")) return expected("')'");
        take();
        return true;
    }
    if (k.kind == Tok::Number) {
        *v = take().number;
        return true;
    }
    if (k.kind == Tok::Ident) {
        // A symbol may be defined without a number, for example by a #define with no value, and
        // this gets a message of its own.
        const auto found = symbols_.statementValue(k.text);
        if (!found)
            return fail(k.line, symbols_.definedByScript(k.text)
                                    ? "symbol " + k.text + " has no numeric value"
                                    : "unknown symbol " + k.text);
        *v = *found;
        take();
        return true;
    }
    return expected("a number");
}

// Style list: default bits, then each term ORed in, or removed by NOT.
bool RcParser::style(std::uint32_t* style) {
    // Works from the bits passed in, so the caller decides what NOT can remove. Terms apply in
    // order: starting at 0x50, NOT 0x10 leaves 0x40, and a later | 0x10 would set the bit again.
    std::int64_t v = *style;
    bool first = true;
    while (true) {
        if (!first) {
            if (!isPunct("|")) break;
            take();
        }
        first = false;
        bool negate = false;
        if (isWord("NOT")) {
            take();
            negate = true;
        }
        std::int64_t term;
        if (!styleTerm(&term)) return false;
        if (negate) v &= ~term;
        else v |= term;
    }
    *style = static_cast<std::uint32_t>(v & kMaxValue);
    return true;
}

// One term of a style list: a value without top-level '|'.
bool RcParser::styleTerm(std::int64_t* v) {
    // A '|' is left to the style list, so that NOT covers one term only. Inside parentheses it is
    // read by value, so NOT (0x10 | 0x20) removes both bits.
    if (!term(v, 0)) return false;
    while (isPunct("+") || isPunct("-") || isPunct("&")) {
        const std::string op = take().text;
        std::int64_t r;
        if (!term(&r, 0)) return false;
        if (op == "+") *v += r;
        else if (op == "-") *v -= r;
        else *v &= r;
    }
    return true;
}

bool RcParser::valueIn(std::int64_t lowest, std::int64_t highest, const char* what, int* out) {
    std::int64_t v;
    // Kept before reading, because afterwards the current token may already be on another line.
    const int line = cur().line;
    if (!value(&v)) return false;
    if (v < lowest || v > highest)
        return fail(line, std::string(what) + " out of range: " + std::to_string(v));
    *out = static_cast<int>(v);
    return true;
}

// The limits take in both signed and unsigned 16-bit numbers; -1 and 65535 are accepted and stay
// different values.
bool RcParser::intValue(int* out) { return valueIn(-32768, 65535, "value", out); }

bool RcParser::droppedValue() {
    if (!isPunct(",")) return true;
    take();
    std::int64_t v;
    // The value is still evaluated, so an unknown symbol in it is a failure even though the result
    // is not used.
    return value(&v);
}

bool RcParser::text(std::u16string* out) {
    if (!at(Tok::String)) return expected("a quoted text");
    *out = take().str;
    return true;
}

bool RcParser::rect(int* x, int* y, int* w, int* h) {
    // && runs the steps from left to right and stops at the first failure. Whatever follows the
    // height, such as a help id, is left to the caller.
    return intValue(x) && comma() && intValue(y) && comma() && intValue(w) && comma() &&
           intValue(h);
}

// ---- Resources and dialogs

bool RcParser::resourceStatement(RcScript* out) {
    const Token& nameTok = cur();
    if (nameTok.kind != Tok::Ident && nameTok.kind != Tok::Number && nameTok.kind != Tok::String)
        return expected("a resource name");
    // The id stays -1 for a quoted name or a name without a numeric value. Numbers keep their low
    // 16 bits, so 65537 becomes 1. A symbol with a value gives the id, and its spelling is still
    // kept as the name.
    int id = -1;
    std::string name = nameTok.kind == Tok::String ? ToUtf8(nameTok.str) : nameTok.text;
    if (nameTok.kind == Tok::Number) {
        id = static_cast<int>(nameTok.number & 0xFFFF);
    } else if (nameTok.kind == Tok::Ident) {
        if (const auto v = symbols_.statementValue(nameTok.text))
            id = static_cast<int>(*v & 0xFFFF);
    }
    take();
    if (cur().kind != Tok::Ident && cur().kind != Tok::Number) return expected("a resource type");
    const Token typeTok = take();
    const std::string type = typeTok.text;
    if (type == "DIALOG" || type == "DIALOGEX")
        return dialog(out, id, name, type == "DIALOGEX", nameTok.line);
    // These types are followed by a block, so the words before its BEGIN need no reading.
    static const char* const blockTypes[] = {
        "MENU",        "MENUEX",  "VERSIONINFO", "ACCELERATORS",      "DESIGNINFO",
        "TEXTINCLUDE", "TOOLBAR", "DLGINIT",     "AFX_DIALOG_LAYOUT", "STRINGTABLE"};
    for (const char* b : blockTypes)
        if (type == b) return skipToBlock();
    // A resource held in a file (ICON, BITMAP, RCDATA "file", ...) or
    // given inline as a block.
    const int line = typeTok.line;
    while (cur().kind == Tok::Ident && cur().line == line && !isBegin()) take();
    // The file name has to be on the line of the type. A string on a later line may be the quoted
    // name of the next resource and must not be consumed here.
    if (at(Tok::String) && cur().line == line) {
        take();
        return true;
    }
    // Unlike the file name, the block may begin on a later line.
    if (isBegin()) return skipToBlock();
    return fail(line, "resource " + name + " of type " + type + " has neither a file nor a block");
}

bool RcParser::dialog(RcScript* out, int id, const std::string& name, bool extended, int line) {
    RcDialog d;
    d.id = id;
    d.name = name;
    d.extended = extended;
    d.line = line;
    // These bits hold only when the dialog has no STYLE statement, which clears them first.
    d.style = 0x80000000u | 0x00800000u | 0x00080000u;  // WS_POPUP | WS_BORDER | WS_SYSMENU
    static const char* const memoryFlags[] = {"DISCARDABLE", "MOVEABLE", "FIXED",     "PURE",
                                              "IMPURE",      "PRELOAD",  "LOADONCALL"};
    // Passes over the list repeat until one finds nothing, so the flags may come in any order: for
    // PURE DISCARDABLE, the first pass takes PURE and the second DISCARDABLE.
    for (bool again = true; again;) {
        again = false;
        for (const char* f : memoryFlags)
            if (isWord(f)) {
                take();
                again = true;
            }
    }
    if (!rect(&d.x, &d.y, &d.width, &d.height)) return false;
    // Read only for DIALOGEX; in a DIALOG, a comma after the height fails later as "BEGIN
    // expected".
    if (extended && !droppedValue()) return false;  // help id
    if (!dialogOptions(&d)) return false;
    // dialogOptions succeeds only when it stands at a BEGIN, so no check is needed here.
    take();  // BEGIN
    while (!isEnd()) {
        if (at(Tok::End)) return fail(d.line, "dialog " + name + " not closed with END");
        RcControl c;
        if (!control(&c, extended)) return false;
        d.controls.push_back(std::move(c));
    }
    take();  // END
    // The dialog is added only once its END has been read, so a failure leaves no partial dialog
    // in the result.
    out->dialogs.push_back(std::move(d));
    return true;
}

// The statements between a dialog's rectangle and its BEGIN.
bool RcParser::dialogOptions(RcDialog* d) {
    bool styleGiven = false;
    bool captionGiven = false;
    while (!isBegin()) {
        const Token& k = cur();
        if (k.kind != Tok::Ident) return expected("BEGIN");
        const std::string w = take().text;
        if (w == "STYLE") {
            // STYLE replaces the default bits and any earlier STYLE, whereas EXSTYLE adds to the
            // bits already there.
            d->style = 0;
            if (!style(&d->style)) return false;
            styleGiven = true;
        } else if (w == "EXSTYLE") {
            if (!style(&d->exStyle)) return false;
        } else if (w == "CAPTION") {
            if (!text(&d->caption)) return false;
            captionGiven = true;
        } else if (w == "FONT") {
            if (!intValue(&d->fontSize) || !comma() || !text(&d->fontName)) return false;
            // DIALOGEX: weight, italic, character set may follow.
            for (int n = 0; n < 3 && isPunct(","); ++n)
                if (!droppedValue()) return false;
        } else if (w == "MENU" || w == "CLASS") {
            if (at(Tok::String) || at(Tok::Ident) || at(Tok::Number)) take();
            else return expected("a name after " + w);
        } else if (w == "LANGUAGE") {
            // Steps back onto LANGUAGE, because skipLine takes the line number from the token it
            // stands at.
            --i_;
            skipLine();
        } else if (w == "CHARACTERISTICS" || w == "VERSION") {
            std::int64_t v;
            if (!value(&v)) return false;
        } else {
            return fail(k.line, "unknown dialog statement " + w);
        }
    }
    // Applied after the loop, as the statements come in any order and STYLE would clear bits set
    // earlier. With only a caption, the default 0x80880000 becomes 0x80C80000; a given STYLE is
    // not changed for the caption. The font bit is added even to a given STYLE.
    if (captionGiven && !styleGiven) d->style |= 0x00C00000u;  // WS_CAPTION
    if (d->fontSize) d->style |= 0x40u;                        // DS_SETFONT
    return true;
}

}  // namespace standin::dialog
