// The directives of resource scripts.
#include "standin/dialog/rc_preprocessor.h"

#include <cstdint>

#include "standin/dialog/rc_expression.h"

namespace standin::dialog {

namespace {

// Carries out the directives of a resource script and passes on the tokens of its active lines.
// run alternates between the lexer and directive, which gathers the rest of its line as tokens and
// sends it either to the conditionals or to the other instructions. Open conditionals form a stack
// whose top entry tells whether lines count at present. Because lines are handled in order, a
// #define or code page affects only what comes after it. The symbols live outside this class and
// are filled while it runs.
bool IsConditional(const std::string& name) {
    return name == "if" || name == "ifdef" || name == "ifndef" || name == "elif" ||
           name == "else" || name == "endif";
}

}  // namespace

bool RcPreprocessor::run(std::vector<Token>* out) {
    bool lineStart = true;
    while (true) {
        // Comments are skipped in inactive branches too, so a '#' inside a block comment that
        // starts there is not taken for a directive.
        if (!lexer_.skipBlanks(&lineStart)) return false;
        if (lexer_.atEnd()) break;  // also when a line join is all that is left
        // written gives the raw character, so a '#' reached through a line join does not start a
        // directive. It needs the end check above, since it reads at the position without testing
        // it.
        if (lexer_.written() == '#' && lineStart) {
            if (!directive()) return false;
            lineStart = true;
            continue;
        }
        // Something other than a directive follows, so a later '#' on the same line is no longer
        // at its start.
        lineStart = false;
        if (!active()) {
            // Lines of an inactive branch are skipped unread.
            lexer_.skipRestOfLine();
            continue;
        }
        Token t;
        if (!lexer_.next(&t)) return false;
        out->push_back(std::move(t));
    }
    // Reports the outermost open #if, even if an inner one is what lacks its #endif.
    if (!conditions_.empty()) return failure_.fail(conditionLine_, "#if without #endif");
    // The parser stops at this token and never moves past it, so the list must not go out without
    // it.
    Token end;
    end.line = lexer_.line();
    out->push_back(end);
    return true;
}

// The rest of the logical line as tokens (for directives).
bool RcPreprocessor::lineTokens(std::vector<Token>* out) {
    // Appends to the tokens already in out and stops before the line feed, which run needs to see
    // the next line start. Joined lines count as one line, and a block comment that spans lines
    // lets the directive go on after it.
    while (true) {
        while (!lexer_.atEnd() &&
               (lexer_.peek() == ' ' || lexer_.peek() == '\t' || lexer_.peek() == '\r'))
            lexer_.get();
        if (lexer_.atEnd() || lexer_.peek() == '\n') return true;
        if (lexer_.peek() == '/' && lexer_.peek(1) == '/') {
            lexer_.skipRestOfLine();
            return true;
        }
        if (lexer_.peek() == '/' && lexer_.peek(1) == '*') {
            if (!lexer_.skipBlockComment()) return false;
            continue;
        }
        Token t;
        // File names of #include may be in angle brackets.
        if (lexer_.peek() == '<' && !out->empty() && out->front().text == "include") {
            // In angle brackets the name is copied character by character, since a path need not
            // split into valid tokens. In other directives '<' remains an operator.
            t.kind = Tok::String;
            t.line = lexer_.line();
            lexer_.get();
            while (!lexer_.atEnd() && lexer_.peek() != '>' && lexer_.peek() != '\n')
                t.text += lexer_.get();
            if (lexer_.peek() != '>') return failure_.fail(t.line, "#include file name not closed");
            lexer_.get();
        } else if (!lexer_.next(&t)) {
            return false;
        }
        out->push_back(std::move(t));
    }
}

bool RcPreprocessor::directive() {
    const int line = lexer_.line();
    lexer_.get();  // '#'
    while (!lexer_.atEnd() && (lexer_.peek() == ' ' || lexer_.peek() == '\t')) lexer_.get();
    Token nameTok;
    nameTok.kind = Tok::Ident;
    nameTok.line = line;
    while (IsIdentifierChar(lexer_.peek())) nameTok.text += lexer_.get();
    const std::string name = nameTok.text;
    const bool conditional = IsConditional(name);
    // Conditionals are handled even in an inactive branch; otherwise an inner #endif would close
    // the outer #if.
    if (!active() && !conditional) {
        // Directives of an inactive branch are not read.
        lexer_.skipRestOfLine();
        return true;
    }
    // The name is token 0, so the arguments of a directive start at index 1.
    std::vector<Token> toks{nameTok};
    if (!lineTokens(&toks)) return false;
    if (name.empty()) {
        if (toks.size() == 1) return true;  // a lone '#'
        return failure_.fail(line, "directive name expected after '#'");
    }
    if (conditional) return condition(name, toks, line);
    return instruction(name, toks, line);
}

bool RcPreprocessor::condition(const std::string& name, const std::vector<Token>& toks, int line) {
    // Reached only with one of the six conditional names, so what remains after these two tests is
    // #endif.
    if (name == "if" || name == "ifdef" || name == "ifndef") return openCondition(name, toks, line);
    if (name == "elif" || name == "else") return nextBranch(name, toks, line);
    // #endif
    if (conditions_.empty()) return failure_.fail(line, "#endif without #if");
    conditions_.pop_back();
    return true;
}

bool RcPreprocessor::conditionValue(const std::string& name, const std::vector<Token>& toks,
                                    int line, bool* value) {
    std::size_t i = 1;
    std::int64_t v = 0;
    if (!EvaluateExpression(toks, &i, {symbols_, false, line, failure_}, &v)) return false;
    // The whole line must be used up: tokens left after a complete expression are an error, not
    // ignored.
    if (i != toks.size())
        return failure_.fail(line, "unexpected '" + toks[i].text + "' in #" + name);
    *value = v != 0;
    return true;
}

bool RcPreprocessor::openCondition(const std::string& name, const std::vector<Token>& toks,
                                   int line) {
    if (static_cast<int>(conditions_.size()) >= kMaxNesting)
        return failure_.fail(line, "#if nested too deeply");
    // Inside an inactive branch the condition is not evaluated and stays false, but an entry is
    // still pushed so that the matching #endif has one to remove.
    bool value = false;
    if (active()) {
        if (name == "if") {
            if (!conditionValue(name, toks, line, &value)) return false;
        } else {
            if (toks.size() != 2 || toks[1].kind != Tok::Ident)
                return failure_.fail(line, "#" + name + " needs one name");
            value = symbols_.defined(toks[1].text);
            if (name == "ifndef") value = !value;
        }
    }
    if (conditions_.empty()) conditionLine_ = line;
    // active() is evaluated before the new entry is on the stack, so it still describes the
    // enclosing branch.
    conditions_.push_back({active(), value, active() && value, false});
    return true;
}

bool RcPreprocessor::nextBranch(const std::string& name, const std::vector<Token>& toks, int line) {
    if (conditions_.empty()) return failure_.fail(line, "#" + name + " without #if");
    Condition& c = conditions_.back();
    if (c.sawElse) return failure_.fail(line, "#" + name + " after #else");
    bool value = true;
    // An #elif is evaluated only if it could become active, so after a taken branch its expression
    // may use anything. value then stays true, but c.taken or the inactive parent keeps the branch
    // off.
    if (name == "elif" && c.parentActive && !c.taken && !conditionValue(name, toks, line, &value))
        return false;
    if (name == "else") c.sawElse = true;
    // For #if 0, #elif 1, #else, the #elif becomes active and sets taken, and the #else then stays
    // inactive. taken must be updated after active, which depends on its earlier value.
    c.active = c.parentActive && !c.taken && value;
    c.taken = c.taken || c.active;
    return true;
}

bool RcPreprocessor::define(const std::vector<Token>& toks, int line) {
    if (toks.size() < 2 || toks[1].kind != Tok::Ident)
        return failure_.fail(line, "#define needs a name");
    // A function-like macro or a non-numeric value is defined but has no
    // value a dialog could use; a value that does not evaluate is no failure.
    std::optional<std::int64_t> value;
    // The value is computed now, so redefining a symbol used in it later does not change it.
    // Errors go to a scratch object to keep them out of the real report, and tokens left over also
    // mean no value.
    if (toks.size() > 2) {
        std::size_t i = 2;
        std::int64_t v = 0;
        RcError scratch;
        RcFailure trial(&scratch);
        if (EvaluateExpression(toks, &i, {symbols_, true, line, trial}, &v) && i == toks.size())
            value = v;
    }
    symbols_.define(toks[1].text, value);
    return true;
}

bool RcPreprocessor::instruction(const std::string& name, const std::vector<Token>& toks,
                                 int line) {
    if (name == "define") return define(toks, line);
    if (name == "undef") {
        if (toks.size() != 2 || toks[1].kind != Tok::Ident)
            return failure_.fail(line, "#undef needs one name");
        symbols_.undefine(toks[1].text);
        return true;
    }
    if (name == "pragma") {
        // #pragma code_page(65001) switches the strings to UTF-8.
        if (toks.size() >= 5 && toks[1].text == "code_page" && toks[2].text == "(") {
            if (toks[3].kind == Tok::Number) lexer_.setUtf8(toks[3].number == 65001);
            if (toks[3].text == "DEFAULT") lexer_.setUtf8(false);
        }
        return true;
    }
    if (name == "include") {
        // Included headers cannot be read here: the symbols a script
        // uses must be defined in the script itself.
        if (toks.size() != 2 || toks[1].kind != Tok::String)
            return failure_.fail(line, "#include needs a file name");
        return true;
    }
    // An #error in an inactive branch does not get here, because directive skips it.
    if (name == "error") return failure_.fail(line, "#error in the script");
    // Accepted but not applied: messages keep counting the lines of the text itself.
    if (name == "line") return true;
    return failure_.fail(line, "unknown directive #" + name);
}

}  // namespace standin::dialog
