#pragma once
// The preprocessor of resource scripts: it runs the directives (#define,
// #undef, #if, #ifdef, #ifndef, #elif, #else, #endif, #pragma code_page,
// #include, #error, #line) and gives the tokens of the active lines, with
// the symbols the script defines.
#include <string_view>
#include <vector>

#include "standin/dialog/rc_lexer.h"
#include "standin/dialog/rc_symbols.h"
#include "standin/dialog/rc_token.h"

namespace standin::dialog {

class RcPreprocessor {
public:
    RcPreprocessor(std::string_view text, RcSymbols& symbols, RcFailure& failure)
        : lexer_(text, failure), symbols_(symbols), failure_(failure) {}

    // The tokens of the script, ended by a Tok::End token.
    bool run(std::vector<Token>* out);

private:
    struct Condition {
        bool parentActive;
        bool taken;  // a branch of this #if has been active
        bool active;
        bool sawElse;
    };

    bool active() const { return conditions_.empty() || conditions_.back().active; }
    bool directive();
    bool lineTokens(std::vector<Token>* out);
    bool condition(const std::string& name, const std::vector<Token>& toks, int line);
    bool openCondition(const std::string& name, const std::vector<Token>& toks, int line);
    bool nextBranch(const std::string& name, const std::vector<Token>& toks, int line);
    bool instruction(const std::string& name, const std::vector<Token>& toks, int line);
    bool define(const std::vector<Token>& toks, int line);
    // The whole rest of an #if or #elif as a truth value.
    bool conditionValue(const std::string& name, const std::vector<Token>& toks, int line,
                        bool* value);

    RcLexer lexer_;
    RcSymbols& symbols_;
    RcFailure& failure_;
    std::vector<Condition> conditions_;
    int conditionLine_ = 0;  // of the outermost open #if
};

}  // namespace standin::dialog
