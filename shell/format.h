#pragma once
// The one formatter for catalog texts used as formats. Each printf
// conversion is checked against the argument actually passed: a conversion
// without an argument, or with an argument of another kind, is rendered as
// its own text and reads nothing; %n is never honoured; %% is a percent sign.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

class FormatArg {
public:
    enum class Kind { Integer, Real, Text };
    FormatArg(int v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(long v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(long long v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(double v) : kind_(Kind::Real), real_(v) {}
    FormatArg(const char16_t* v) : kind_(Kind::Text), text_(v ? v : u"") {}
    FormatArg(const std::u16string& v) : kind_(Kind::Text), text_(v) {}
    FormatArg(std::u16string_view v) : kind_(Kind::Text), text_(v) {}

    Kind kind() const { return kind_; }
    long long integer() const { return integer_; }
    double real() const { return real_; }
    std::u16string_view text() const { return text_; }

private:
    Kind kind_;
    long long integer_ = 0;
    double real_ = 0;
    std::u16string_view text_;
};

// Fills format with args, printf-style ('.' as the decimal point in every
// locale). Integer conversions: d i u o x X c; real: f F e E g G a A;
// wide text: s ls S.
std::u16string FormatText(std::u16string_view format, std::span<const FormatArg> args);
inline std::u16string FormatText(std::u16string_view format,
                                 std::initializer_list<FormatArg> args) {
    return FormatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}
