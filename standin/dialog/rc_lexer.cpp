// Characters and tokens of a resource script.
#include "standin/dialog/rc_lexer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/files.h"
#include "standin/console.h"

namespace standin::dialog {

// Splits the text of a resource script into tokens. Characters are read through peek and get,
// which step over line joins, so the code that builds tokens does not see them. Only get moves the
// position and counts lines. next chooses the kind of token from its first characters and leaves
// numbers and strings to methods of their own; it does not skip white space, so a caller runs
// skipBlanks before it. A method that returns false has reported the reason, with a line, to the
// shared failure object.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Steps over joins that follow each other directly, with either LF or CR LF after the backslash. A
// backslash before anything else stays, since it may start an escape in a string.
std::size_t RcLexer::skipSplices(std::size_t p) const {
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

// Joins are skipped again before each counted character, so peek(1) finds the '/' of a "//" even
// when the two slashes are on different physical lines.
char RcLexer::peek(std::size_t ahead) const {
    std::size_t p = pos_;
    for (std::size_t i = 0;; ++i) {
        p = skipSplices(p);
        if (p >= s_.size()) return '\0';
        if (i == ahead) return s_[p];
        ++p;
    }
}

char RcLexer::get() {
    std::size_t p = skipSplices(pos_);
    // Line feeds inside the skipped joins are counted here, as the loop below does not return them
    // to the caller; otherwise line numbers in messages would fall behind after each join.
    for (std::size_t i = pos_; i < p; ++i)
        if (s_[i] == '\n') ++line_;
    pos_ = p;
    if (pos_ >= s_.size()) return '\0';
    const char c = s_[pos_++];
    if (c == '\n') ++line_;
    return c;
}

// A '\0' from peek may also be a zero byte in the text, so the position decides whether this is
// the end.
bool RcLexer::atEnd() const { return peek() == '\0' && skipSplices(pos_) >= s_.size(); }

void RcLexer::skipRestOfLine() {
    while (!atEnd() && peek() != '\n') get();
}

bool RcLexer::skipBlockComment() {
    const int start = line_;
    get();
    get();
    while (true) {
        if (atEnd()) return failure_.fail(start, "comment not closed");
        const char d = get();
        if (d == '*' && peek() == '/') {
            get();
            return true;
        }
    }
}

// lineStart is only ever set to true here; the caller has to clear it once it reads something on
// the line.
bool RcLexer::skipBlanks(bool* lineStart) {
    while (!atEnd()) {
        const char c = peek();
        if (c == '\n') {
            get();
            *lineStart = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            get();
        } else if (c == '/' && peek(1) == '/') {
            // Stops before the line feed, so the next round sees it and sets lineStart.
            skipRestOfLine();
        } else if (c == '/' && peek(1) == '*') {
            if (!skipBlockComment()) return false;
        } else {
            return true;
        }
    }
    return true;
}

// The text is appended to, so the caller must pass a fresh token.
bool RcLexer::next(Token* t) {
    t->line = line_;
    const char c = peek();
    // Tested before names, or the L of L"..." would be read as an identifier.
    if ((c == 'L' || c == 'l') && peek(1) == '"') {
        get();
        return string(t, true);
    }
    if (c == '"') return string(t, false);
    if (IsIdentifierStart(c)) {
        t->kind = Tok::Ident;
        while (IsIdentifierChar(peek())) t->text += get();
        return true;
    }
    // A sign is not part of a number: "-5" gives the punctuation '-' and then the number 5.
    if (std::isdigit(static_cast<unsigned char>(c))) return number(t);
    // Pairs come before single characters, or "||" would become two '|' tokens. A single '=' is in
    // neither list and fails.
    static const char* const twoChar[] = {"&&", "||", "==", "!="};
    for (const char* p : twoChar)
        if (c == p[0] && peek(1) == p[1]) {
            t->kind = Tok::Punct;
            t->text = p;
            get();
            get();
            return true;
        }
    if (std::strchr(",|(){}+-~&!*/<>", c)) {
        t->kind = Tok::Punct;
        t->text = std::string(1, get());
        return true;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    char buf[64];
    // Control and non-ASCII bytes are shown in hexadecimal, so the message stays printable.
    if (u < 0x20 || u >= 0x7F) std::snprintf(buf, sizeof buf, "unexpected byte 0x%02X", u);
    else std::snprintf(buf, sizeof buf, "unexpected character '%c'", c);
    return failure_.fail(line_, buf);
}

bool RcLexer::number(Token* t) {
    t->kind = Tok::Number;
    std::int64_t v = 0;
    // Only an 0x prefix changes the base; a leading zero does not mean octal, so 010 is 10.
    int base = 10;
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
        t->text += get();
        t->text += get();
        base = 16;
        if (!std::isxdigit(static_cast<unsigned char>(peek())))
            return failure_.fail(line_, "hexadecimal number without digits");
    }
    while (true) {
        const char c = peek();
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        t->text += get();
        // For 0x1F, v is 1 after the first digit and 1 * 16 + 15 = 31 after the second. Checking
        // the limit at each digit stops a long number before v can overflow.
        v = v * base + d;
        if (v > kMaxValue) return failure_.fail(t->line, "number too large: " + t->text);
    }
    while (peek() == 'L' || peek() == 'l' || peek() == 'U' || peek() == 'u') t->text += get();
    // Suffix letters are consumed by now, so a letter, digit or underscore here is an error: 12ab
    // fails as "malformed number: 12a".
    if (IsIdentifierChar(peek()))
        return failure_.fail(t->line, "malformed number: " + t->text + peek());
    t->number = v;
    return true;
}

// Bytes are gathered and converted together because one character may take several of them;
// converting byte by byte would break it.
void RcLexer::flush(std::string& bytes, std::u16string& out) const {
    if (bytes.empty()) return;
    out += utf8_ ? FromUtf8(bytes) : TvAnsiToWide(bytes);
    bytes.clear();
}

bool RcLexer::string(Token* t, bool wide) {
    t->kind = Tok::String;
    get();  // opening quote
    std::string bytes;
    std::u16string out;
    while (true) {
        // get and peek pass over joins, so a string may go on after a backslash at the line end,
        // but a bare line feed ends it with a failure.
        if (atEnd() || peek() == '\n')
            return failure_.fail(t->line, "string not closed on its line");
        const char c = get();
        if (c == '"') {
            if (peek() == '"') {  // "" is a quote inside the text
                get();
                bytes += '"';
                continue;
            }
            break;
        }
        if (c != '\\') {
            bytes += c;
            continue;
        }
        std::uint32_t code = 0;
        if (!escape(*t, wide, &code)) return false;
        // In a wide string the code is a finished UTF-16 unit. The bytes before it are converted
        // first to keep the order.
        if (wide) {
            flush(bytes, out);
            out += static_cast<char16_t>(code);
        } else {
            // In a narrow string the code is a byte that is converted with its neighbours: under
            // UTF-8, "\xC3\xA9" becomes the single character U+00E9.
            bytes += static_cast<char>(code);
        }
    }
    flush(bytes, out);
    t->str = std::move(out);
    return true;
}

// The escape after a backslash: a letter, \x with hexadecimal digits (two in
// a narrow string, four in a wide one) or up to three octal digits.
bool RcLexer::escape(const Token& t, bool wide, std::uint32_t* code) {
    const char e = get();
    switch (e) {
    case 'n': *code = '\n'; return true;
    case 't': *code = '\t'; return true;
    case 'r': *code = '\r'; return true;
    case 'a': *code = 7; return true;
    case 'b': *code = 8; return true;
    case 'f': *code = 12; return true;
    case 'v': *code = 11; return true;
    case '\\': *code = '\\'; return true;
    case '"': *code = '"'; return true;
    case '\'': *code = '\''; return true;
    case 'x':
    case 'X': {
        // Digits beyond the limit are ordinary text: the narrow "\x414" is 'A' followed by '4'.
        // The sum builds on *code, which the caller must have set to 0.
        const int maxDigits = wide ? 4 : 2;
        int n = 0;
        while (n < maxDigits && std::isxdigit(static_cast<unsigned char>(peek()))) {
            const char h = get();
            *code =
                *code * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(h))
                                                            ? h - '0'
                                                            : (std::tolower(h) - 'a' + 10));
            ++n;
        }
        if (n == 0) return failure_.fail(t.line, "\\x without hexadecimal digits");
        return true;
    }
    default: break;
    }
    if (e >= '0' && e <= '7') {
        *code = static_cast<std::uint32_t>(e - '0');
        // "\101" goes through 1, 8 and 65, which is 'A'. Three digits can reach 511, so a narrow
        // string keeps the low eight bits.
        for (int n = 1; n < 3 && peek() >= '0' && peek() <= '7'; ++n)
            *code = *code * 8 + static_cast<std::uint32_t>(get() - '0');
        if (!wide && *code > 0xFF) *code &= 0xFF;
        return true;
    }
    if (e == '\0' || e == '\n') return failure_.fail(t.line, "string not closed on its line");
    return failure_.fail(t.line, std::string("unknown escape \\") + e);
}

}  // namespace standin::dialog
