#pragma once
// The parser of resource scripts: the statements after the preprocessor.
// Dialog templates (DIALOG and DIALOGEX) with their controls are read;
// other resources are skipped, whether held in a file or given as a block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "standin/dialog/rc_script.h"
#include "standin/dialog/rc_symbols.h"
#include "standin/dialog/rc_token.h"

namespace standin::dialog {

class RcParser {
public:
    RcParser(const std::vector<Token>& tokens, const RcSymbols& symbols, RcFailure& failure)
        : t_(tokens), symbols_(symbols), failure_(failure) {}

    bool run(RcScript* out);

private:
    // Tokens.
    const Token& cur() const { return t_[i_]; }
    bool at(Tok k) const { return cur().kind == k; }
    bool isWord(const char* w) const { return cur().kind == Tok::Ident && cur().text == w; }
    bool isPunct(const char* p) const { return cur().kind == Tok::Punct && cur().text == p; }
    bool isBegin() const { return isWord("BEGIN") || isPunct("{"); }
    bool isEnd() const { return isWord("END") || isPunct("}"); }
    const Token& take();
    bool fail(int line, std::string reason) { return failure_.fail(line, std::move(reason)); }
    bool expected(const std::string& what);
    bool comma();
    void skipLine();
    bool skipToBlock();

    // Values (rc_parser.cpp).
    bool value(std::int64_t* v, int depth = 0);
    bool term(std::int64_t* v, int depth);
    bool style(std::uint32_t* style);
    bool styleTerm(std::int64_t* v);
    // A value in lowest..highest; out of it, "<what> out of range: <value>".
    bool valueIn(std::int64_t lowest, std::int64_t highest, const char* what, int* out);
    bool intValue(int* out);
    // A value after a comma, read and dropped (help ids, font weights, ...);
    // nothing when no comma follows.
    bool droppedValue();
    bool text(std::u16string* out);
    bool rect(int* x, int* y, int* w, int* h);

    // Resources and dialogs (rc_parser.cpp).
    bool resourceStatement(RcScript* out);
    bool dialog(RcScript* out, int id, const std::string& name, bool extended, int line);
    bool dialogOptions(RcDialog* d);

    // Controls (rc_controls.cpp).
    bool controlId(int* id);
    bool control(RcControl* c, bool extended);

    const std::vector<Token>& t_;
    std::size_t i_ = 0;
    const RcSymbols& symbols_;
    RcFailure& failure_;
};

}  // namespace standin::dialog
