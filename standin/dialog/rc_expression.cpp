// Evaluation of the expressions of a resource script's directives.
#include "standin/dialog/rc_expression.h"

#include <string>

namespace standin::dialog {

namespace {

// A higher number binds tighter, so 1 + 2 * 3 is 7. 0 marks a token that is no binary operator,
// such as ")", and ends the expression there.
int Precedence(const std::string& op) {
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

// Computes while it parses, by precedence climbing: expr reads an operand through unary, then
// folds in operators while they bind tightly enough. All methods advance the same index *i.
class Evaluator {
public:
    Evaluator(const std::vector<Token>& tokens, const RcExpressionContext& context)
        : t_(tokens), c_(context) {}

    // Operators of precedence minPrec and above.
    bool expr(std::size_t* i, std::int64_t* v, int depth, int minPrec = 1) {
        if (depth > kMaxNesting) return fail("expression nested too deeply");
        if (!unary(i, v, depth)) return false;
        while (*i < t_.size() && t_[*i].kind == Tok::Punct) {
            const std::string op = t_[*i].text;
            const int p = Precedence(op);
            // *i still points at the operator, so an outer call with a lower minPrec can take it
            // up.
            if (p == 0 || p < minPrec) break;
            ++*i;
            std::int64_t r = 0;
            // p + 1 makes operators of equal rank group to the left: in 10 - 4 - 3 the right side
            // stops at the second minus, giving 6 - 3 = 3 and not 10 - 1.
            if (!expr(i, &r, depth + 1, p + 1)) return false;
            if (!apply(op, r, v)) return false;
            // Tested after each operator, so an intermediate value out of range fails even if a
            // later step would bring it back.
            if (OutOfRange(*v)) return fail("value out of range");
        }
        return true;
    }

private:
    bool fail(std::string reason) { return c_.failure.fail(c_.line, std::move(reason)); }

    // *v is the left operand and receives the result; comparisons and logical operators leave 0 or
    // 1.
    bool apply(const std::string& op, std::int64_t r, std::int64_t* v) {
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
            if (r == 0) return fail("division by zero");
            *v /= r;
        }
        return true;
    }

    bool unary(std::size_t* i, std::int64_t* v, int depth) {
        if (*i >= t_.size()) return fail("expression ends early");
        const Token& k = t_[*i];
        if (k.kind == Tok::Punct &&
            (k.text == "!" || k.text == "~" || k.text == "-" || k.text == "+")) {
            ++*i;
            // A chain such as !!!!1 recurses through unary alone and never reaches the check in
            // expr, so the depth is limited here as well.
            if (depth > kMaxNesting) return fail("expression nested too deeply");
            if (!unary(i, v, depth + 1)) return false;
            // ~ works on 32 bits and widens the result without a sign: ~0 is 4294967295, not -1.
            if (k.text == "!") *v = !*v;
            else if (k.text == "~") *v = static_cast<std::int64_t>(~static_cast<std::uint32_t>(*v));
            else if (k.text == "-") *v = -*v;
            return true;
        }
        if (k.kind == Tok::Punct && k.text == "(") {
            ++*i;
            // Starts again at the lowest precedence, so any operator may stand inside the
            // parentheses: (1 + 2) * 3 is 9.
            if (!expr(i, v, depth + 1)) return false;
            if (*i >= t_.size() || t_[*i].text != ")") return fail("')' expected");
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
            if (!c_.strict && k.text == "defined") return defined(i, v);
            return name(k, v);
        }
        return fail("unexpected '" + k.text + "' in expression");
    }

    // defined NAME or defined(NAME), after "defined".
    bool defined(std::size_t* i, std::int64_t* v) {
        // The parenthesis is optional, but once opened it must be closed. The name is only looked
        // up, never evaluated, so an unknown one is no error.
        const bool paren = *i < t_.size() && t_[*i].text == "(";
        if (paren) ++*i;
        if (*i >= t_.size() || t_[*i].kind != Tok::Ident) return fail("defined needs a name");
        *v = c_.symbols.defined(t_[*i].text);
        ++*i;
        if (paren) {
            if (*i >= t_.size() || t_[*i].text != ")") return fail("')' expected");
            ++*i;
        }
        return true;
    }

    bool name(const Token& k, std::int64_t* v) {
        // Tests whether there is a value, not what it is, so a name defined as 0 is still known in
        // strict mode.
        if (const auto value = c_.symbols.directiveValue(k.text)) {
            *v = *value;
            return true;
        }
        if (c_.strict) return fail("unknown symbol " + k.text);
        *v = 0;  // an undefined name is 0 in #if
        return true;
    }

    // Only references are held; both objects must outlive the evaluator, which lasts for a single
    // EvaluateExpression call.
    const std::vector<Token>& t_;
    const RcExpressionContext& c_;
};

}  // namespace

// Success does not mean that all tokens were used: for "1 2" it gives 1 and leaves *i at the 2, so
// a caller that wants the whole line must check *i. After a failure *value may hold a partial
// result.
bool EvaluateExpression(const std::vector<Token>& tokens, std::size_t* i,
                        const RcExpressionContext& context, std::int64_t* value) {
    return Evaluator(tokens, context).expr(i, value, 0);
}

}  // namespace standin::dialog
