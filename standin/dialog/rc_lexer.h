#pragma once
// The characters of a resource script as its preprocessor reads them: a
// backslash before a line end joins the lines, lines are counted (the
// joined ones too), and tokens are made of them. Strings are converted with
// the ANSI code page, or as UTF-8 once the script asks for it.
#include <cstddef>
#include <string_view>

#include "standin/dialog/rc_token.h"

namespace standin::dialog {

bool IsIdentifierStart(char c);
bool IsIdentifierChar(char c);

class RcLexer {
public:
    RcLexer(std::string_view text, RcFailure& failure) : s_(text), failure_(failure) {}

    int line() const { return line_; }
    // The next character as written (a line join is not skipped); only
    // when not at the end.
    char written() const { return s_[pos_]; }
    // True when nothing but line joins is left.
    bool atEnd() const;
    // The character `ahead` places on, '\0' past the end.
    char peek(std::size_t ahead = 0) const;
    // Consumes one character.
    char get();
    // Consumes the rest of the line, up to its line feed.
    void skipRestOfLine();
    // Consumes a comment "/* ... */" the lexer stands at; false when it is
    // not closed.
    bool skipBlockComment();
    // White space and comments; lineStart becomes true after a line feed.
    bool skipBlanks(bool* lineStart);
    // The token the lexer stands at: a name, number, string or punctuation.
    bool next(Token* t);
    // Strings after this are UTF-8 (#pragma code_page(65001)), or ANSI.
    void setUtf8(bool utf8) { utf8_ = utf8; }

private:
    std::size_t skipSplices(std::size_t p) const;
    bool number(Token* t);
    bool string(Token* t, bool wide);
    bool escape(const Token& t, bool wide, std::uint32_t* code);
    void flush(std::string& bytes, std::u16string& out) const;

    std::string_view s_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool utf8_ = false;
    RcFailure& failure_;
};

}  // namespace standin::dialog
