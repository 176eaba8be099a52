#pragma once
// What the readers of a resource script pass on: tokens, the limits they
// keep to, and the first failure with its line.
#include <cstdint>
#include <string>
#include <utility>

#include "standin/dialog/rc_script.h"

namespace standin::dialog {

enum class Tok { Ident, Number, String, Punct, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier, punctuation, or the number as written
    std::int64_t number = 0;
    std::u16string str;  // string value
    int line = 0;
};

constexpr int kMaxNesting = 64;  // parentheses and #if levels
constexpr std::int64_t kMaxValue = 0xFFFFFFFFLL;

// True when an intermediate value of an expression left the range the
// readers compute in.
inline bool OutOfRange(std::int64_t v) { return v > (1LL << 40) || v < -(1LL << 40); }

// The first failure of a reading pass; later ones do not replace it.
class RcFailure {
public:
    explicit RcFailure(RcError* error) : error_(error) {}
    // Records the failure (unless one is recorded) and returns false.
    bool fail(int line, std::string reason) {
        if (!failed_) {
            error_->line = line;
            error_->reason = std::move(reason);
        }
        failed_ = true;
        return false;
    }
    bool failed() const { return failed_; }

private:
    RcError* error_;
    bool failed_ = false;
};

}  // namespace standin::dialog
