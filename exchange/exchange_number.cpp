/*
 * Turns the wide text of exchange files into numbers and trims names. Both number readers first
 * copy the ASCII start of the text into a narrow buffer, then let std::from_chars parse it, which
 * ignores the locale. Signs, the hexadecimal prefix and out-of-range values are handled around
 * that call, because from_chars treats them differently from strtod and atoi. Text without a
 * number gives 0, so a caller cannot tell it from a written zero.
 */
#include "exchange/exchange_number.h"

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <limits>
#include <string>

namespace {

bool IsCSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// The ASCII characters after the leading whitespace, up to the first
// character that no number can contain (anything outside ASCII), as narrow
// text. Short text, as numbers are, is kept without a heap allocation.
class NarrowNumberText {
public:
    explicit NarrowNumberText(std::u16string_view text) {
        std::size_t i = 0;
        while (i < text.size() && IsCSpace(text[i])) ++i;
        // A NUL ends the number as it ends a C string.
        std::size_t end = i;
        while (end < text.size() && text[end] != 0 && text[end] <= 0x7F) ++end;
        const std::size_t length = end - i;
        char* out = small_;
        if (length > sizeof small_) {
            large_.resize(length);
            out = large_.data();
        }
        for (std::size_t k = 0; k < length; ++k) out[k] = static_cast<char>(text[i + k]);
        view_ = std::string_view(out, length);
    }
    // view_ points into this object's own small_ or large_, so a copied view would still refer to
    // the source's buffer.
    NarrowNumberText(const NarrowNumberText&) = delete;
    NarrowNumberText& operator=(const NarrowNumberText&) = delete;

    std::string_view view() const { return view_; }

private:
    char small_[64];
    std::string large_;
    std::string_view view_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// For decimal text that std::from_chars found out of range: whether its
// magnitude is too large (rather than too small) for a double.
bool Overflows(std::string_view digits) {
    long long scale = 0;  // decimal exponent of the first non-zero digit, plus one
    bool seenNonZero = false;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < digits.size(); ++i) {
        char c = digits[i];
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (!IsDigit(c)) break;
        if (!seenNonZero && c == '0') {
            if (afterPoint) --scale;
            continue;
        }
        seenNonZero = true;
        if (!afterPoint) ++scale;
    }
    if (i + 1 < digits.size() && (digits[i] == 'e' || digits[i] == 'E')) {
        std::string_view exponentText = digits.substr(i + 1);
        // from_chars accepts a leading minus but no plus.
        if (exponentText[0] == '+') exponentText.remove_prefix(1);
        long long exponent = 0;
        const std::errc ec = std::from_chars(exponentText.data(),
                                             exponentText.data() + exponentText.size(), exponent)
                                 .ec;
        // from_chars leaves exponent at 0 when it does not fit, so a huge value of the right sign
        // stands in. The clamp below keeps the sum with scale from overflowing.
        if (ec == std::errc::result_out_of_range)
            exponent = exponentText[0] == '-' ? -1'000'000'000 : 1'000'000'000;
        exponent = std::clamp(exponent, -1'000'000'000LL, 1'000'000'000LL);
        scale += exponent;
    }
    // The sign is enough, as out-of-range values lie far from 1: 1e400 gives 1 + 400 = 401, too
    // large, and 0.001e-400 gives -2 - 400 = -402, too small.
    return scale > 0;
}

}  // namespace

double ReadNumber(std::u16string_view text) {
    const NarrowNumberText narrow(text);
    std::string_view s = narrow.view();
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // A second sign is refused here, because from_chars would accept the minus in "+-5".
    if (s.empty() || s[0] == '+' || s[0] == '-') return 0;
    double value = 0;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        std::string_view hex = s.substr(2);
        auto [end, ec] =
            std::from_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
        // With no hexadecimal digit after the prefix, as in "0xg", the decimal read below takes
        // just the "0".
        if (end != hex.data()) {
            if (ec == std::errc::result_out_of_range)
                value = std::numeric_limits<double>::infinity();
            return negative ? -value : value;
        }
    }
    auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return 0;
    // from_chars leaves value unchanged when out of range, and end marks where the number stops,
    // so Overflows sees only its characters. "-1e400" becomes minus infinity; callers that need a
    // finite number must check.
    if (ec == std::errc::result_out_of_range)
        value = Overflows(s.substr(0, static_cast<std::size_t>(end - s.data())))
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    return negative ? -value : value;
}

// "12abc" gives 12, while "2147483648" does not fit a 32-bit int and gives 0 rather than a clipped
// value.
int ReadInteger(std::u16string_view text) {
    const NarrowNumberText narrow(text);
    std::string_view s = narrow.view();
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-') return 0;
    }
    int value = 0;
    return std::from_chars(s.data(), s.data() + s.size(), value).ec == std::errc() ? value : 0;
}

// Inner whitespace stays, and blank text gives an empty string. What counts as space follows
// iswspace and so the C locale in force, unlike IsCSpace.
std::u16string TrimSpace(std::u16string_view text) {
    auto space = [](char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && space(text[first])) ++first;
    while (last > first && space(text[last - 1])) --last;
    return std::u16string(text.substr(first, last - first));
}
