#pragma once
// The expressions of a resource script's directives: numbers, names,
// defined(NAME) and defined NAME, unary ! ~ - +, binary * / + - < > == != &
// | && ||, parentheses. In #if an unknown name is 0; in the value of a
// #define (strict) it is refused, and defined() is an unknown name.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "standin/dialog/rc_symbols.h"
#include "standin/dialog/rc_token.h"

namespace standin::dialog {

struct RcExpressionContext {
    const RcSymbols& symbols;
    bool strict;
    int line;  // of the directive, for failures
    RcFailure& failure;
};

// Evaluates the expression that starts at tokens[*i] and moves *i past it.
bool EvaluateExpression(const std::vector<Token>& tokens, std::size_t* i,
                        const RcExpressionContext& context, std::int64_t* value);

}  // namespace standin::dialog
