// The type-checked printf-style formatter.
//
// A conversion is %[flags][width][.precision][length]conversion with flags
// from "-+ #0", width and precision as digits or '*' (taken from the next
// argument, which must be an Integer; a negative width means '-' and its
// size, a negative precision means none), length h hh l ll L (accepted with
// any conversion; they only narrow integers as printf does). Width and
// precision are capped at kMaxField so that no catalog text can ask for
// huge output.
//
// A conversion whose argument is missing or of another kind, an unknown or
// incomplete conversion, and every %n are copied to the output as they stand
// and consume no argument: the argument that did not fit stays for the next
// conversion. Arguments left over are ignored.
//
// Each conversion is first read into a directive, which takes only the '*'
// field sizes; then the argument it would take is checked against it; only
// then is it written.
#include "shell/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace {

constexpr int kMaxField = 4096;

enum class Length { None, Char, Short, Long, LongLong, LongDouble };

struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // none
    Length length = Length::None;
    char16_t conversion = 0;
};

bool IsIntegerConversion(char16_t c) {
    return c == u'd' || c == u'i' || c == u'u' || c == u'o' || c == u'x' || c == u'X' || c == u'c';
}

bool IsRealConversion(char16_t c) {
    return c == u'f' || c == u'F' || c == u'e' || c == u'E' || c == u'g' || c == u'G' ||
           c == u'a' || c == u'A';
}

bool IsTextConversion(char16_t c) { return c == u's' || c == u'S'; }

FormatArg::Kind KindOf(char16_t conversion) {
    if (IsRealConversion(conversion)) return FormatArg::Kind::Real;
    if (IsTextConversion(conversion)) return FormatArg::Kind::Text;
    return FormatArg::Kind::Integer;
}

int Capped(long long v) { return static_cast<int>(std::min<long long>(v, kMaxField)); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void AppendAscii(std::u16string& out, std::string_view text) {
    for (char c : text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

// Pads body to the width: spaces on the left, on the right for '-', or zeros
// between prefix and body when zeroPad.
void AppendPadded(std::u16string& out, std::string_view prefix, std::string_view body,
                  const Directive& directive, bool zeroPad) {
    const std::size_t length = prefix.size() + body.size();
    const std::size_t fill =
        directive.width > 0 && static_cast<std::size_t>(directive.width) > length
            ? directive.width - length
            : 0;
    if (directive.left) {
        AppendAscii(out, prefix);
        AppendAscii(out, body);
        out.append(fill, u' ');
    } else if (zeroPad) {
        AppendAscii(out, prefix);
        out.append(fill, u'0');
        AppendAscii(out, body);
    } else {
        out.append(fill, u' ');
        AppendAscii(out, prefix);
        AppendAscii(out, body);
    }
}

std::string Digits(unsigned long long v, int base) {
    std::array<char, 72> buffer;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, base);
    return std::string(buffer.data(), result.ptr);
}

// Pads text with spaces to the width: on the left, or on the right for '-'.
void AppendFilled(std::u16string& out, const Directive& directive, std::u16string_view text) {
    const std::size_t fill =
        directive.width > 0 && static_cast<std::size_t>(directive.width) > text.size()
            ? directive.width - text.size()
            : 0;
    if (!directive.left) out.append(fill, u' ');
    out += text;
    if (directive.left) out.append(fill, u' ');
}

// The digits' value of an integer conversion, narrowed by its length as
// printf narrows; negative is set for a signed conversion of a value below 0.
unsigned long long IntegerMagnitude(const Directive& directive, long long value, bool* negative) {
    const char16_t c = directive.conversion;
    *negative = false;
    if (c == u'd' || c == u'i') {
        long long v = value;
        if (directive.length == Length::Char) v = static_cast<signed char>(value);
        else if (directive.length == Length::Short) v = static_cast<short>(value);
        *negative = v < 0;
        return *negative ? 0ull - static_cast<unsigned long long>(v)
                         : static_cast<unsigned long long>(v);
    }
    switch (directive.length) {
    case Length::Char: return static_cast<unsigned char>(value);
    case Length::Short: return static_cast<unsigned short>(value);
    case Length::None:
        // An int or unsigned argument reads as unsigned int, as printf does.
        return value >= INT32_MIN && value <= static_cast<long long>(UINT32_MAX)
                   ? static_cast<std::uint32_t>(value)
                   : static_cast<unsigned long long>(value);
    default: return static_cast<unsigned long long>(value);
    }
}

void FormatInteger(std::u16string& out, const Directive& directive, long long value) {
    const char16_t c = directive.conversion;
    if (c == u'c') {
        const char16_t one = static_cast<char16_t>(value & 0xFFFF);
        AppendFilled(out, directive, std::u16string_view(&one, 1));
        return;
    }

    bool negative = false;
    const unsigned long long magnitude = IntegerMagnitude(directive, value, &negative);
    const int base = c == u'o' ? 8 : (c == u'x' || c == u'X') ? 16 : 10;
    std::string digits = Digits(magnitude, base);
    if (c == u'X') std::transform(digits.begin(), digits.end(), digits.begin(), Upper);
    if (directive.precision == 0 && magnitude == 0) digits.clear();
    if (directive.precision > 0 && digits.size() < static_cast<std::size_t>(directive.precision))
        digits.insert(0, directive.precision - digits.size(), '0');

    std::string prefix;
    if (c == u'd' || c == u'i') {
        if (negative) prefix = "-";
        else if (directive.plus) prefix = "+";
        else if (directive.space) prefix = " ";
    } else if (directive.alternate) {
        if (c == u'o' && (digits.empty() || digits[0] != '0')) digits.insert(0, 1, '0');
        if (c == u'x' && magnitude != 0) prefix = "0x";
        if (c == u'X' && magnitude != 0) prefix = "0X";
    }
    AppendPadded(out, prefix, digits, directive, directive.zero && directive.precision < 0);
}

// Decimal exponent of a scientific number text ("1.5e+03" gives 3).
int ExponentOf(std::string_view scientific) {
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    if (e == std::string_view::npos) return 0;
    std::size_t i = e + 1;
    if (i < scientific.size() && scientific[i] == '+') ++i;
    std::from_chars(scientific.data() + i, scientific.data() + scientific.size(), exponent);
    return exponent;
}

// Removes trailing zeros of the fraction and a decimal point left alone.
void StripFractionZeros(std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return;
    const std::size_t exponent = text.find('e');
    const std::size_t end = exponent == std::string::npos ? text.size() : exponent;
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0') --last;
    if (last == point + 1) --last;
    text.erase(last, end - last);
}

// Ensures a decimal point before the exponent marker (or at the end).
void EnsurePoint(std::string& text, char exponentMarker) {
    if (text.find('.') != std::string::npos) return;
    const std::size_t marker = text.find(exponentMarker);
    text.insert(marker == std::string::npos ? text.size() : marker, 1, '.');
}

std::string ToChars(double v, std::chars_format format, int precision) {
    // Fixed notation of the largest double with the largest precision fits.
    char buffer[kMaxField + 400];
    char* const end = buffer + sizeof buffer;
    auto result = precision < 0 ? std::to_chars(buffer, end, v, format)
                                : std::to_chars(buffer, end, v, format, precision);
    if (result.ec != std::errc()) return std::string();
    return std::string(buffer, result.ptr);
}

void FormatReal(std::u16string& out, const Directive& directive, double value) {
    const char16_t c = directive.conversion;
    const bool upper = c == u'F' || c == u'E' || c == u'G' || c == u'A';
    const char lower = static_cast<char>(upper ? c - u'A' + u'a' : c);

    std::string prefix;
    if (std::signbit(value)) prefix = "-";
    else if (directive.plus) prefix = "+";
    else if (directive.space) prefix = " ";
    const double a = std::fabs(value);

    std::string body;
    const bool finite = std::isfinite(value);
    if (!finite) {
        body = std::isnan(value) ? "nan" : "inf";
    } else if (lower == 'f') {
        body =
            ToChars(a, std::chars_format::fixed, directive.precision < 0 ? 6 : directive.precision);
        if (directive.alternate) EnsurePoint(body, 'e');
    } else if (lower == 'e') {
        body = ToChars(a, std::chars_format::scientific,
                       directive.precision < 0 ? 6 : directive.precision);
        if (directive.alternate) EnsurePoint(body, 'e');
    } else if (lower == 'g') {
        const int p = directive.precision < 0    ? 6
                      : directive.precision == 0 ? 1
                                                 : directive.precision;
        const std::string scientific = ToChars(a, std::chars_format::scientific, p - 1);
        const int x = ExponentOf(scientific);
        body = p > x && x >= -4 ? ToChars(a, std::chars_format::fixed, p - 1 - x) : scientific;
        if (directive.alternate) EnsurePoint(body, 'e');
        else StripFractionZeros(body);
    } else {
        prefix += "0x";
        body = ToChars(a, std::chars_format::hex, directive.precision);
        if (directive.alternate) EnsurePoint(body, 'p');
    }
    if (upper) {
        std::transform(prefix.begin(), prefix.end(), prefix.begin(), Upper);
        std::transform(body.begin(), body.end(), body.begin(), Upper);
    }
    AppendPadded(out, prefix, body, directive, directive.zero && finite);
}

void FormatTextArg(std::u16string& out, const Directive& directive, std::u16string_view text) {
    if (directive.precision >= 0 && text.size() > static_cast<std::size_t>(directive.precision))
        text = text.substr(0, directive.precision);
    AppendFilled(out, directive, text);
}

// Digits at format[i...] as a field size, capped; i is moved past them.
int ReadField(std::u16string_view format, std::size_t& i) {
    long long v = 0;
    for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i)
        v = std::min<long long>(v * 10 + (format[i] - u'0'), kMaxField);
    return static_cast<int>(v);
}

// The arguments that '*' fields take, in order from the first one that no
// conversion has used yet.
struct StarArguments {
    std::span<const FormatArg> args;
    std::size_t next = 0;

    // The next argument as a field size; false (v untouched, nothing taken)
    // when it is missing or not an Integer.
    bool Take(long long* v) {
        if (next >= args.size() || args[next].kind() != FormatArg::Kind::Integer) return false;
        *v = args[next++].integer();
        return true;
    }
};

void ReadFlags(std::u16string_view format, std::size_t& i, Directive& directive) {
    for (; i < format.size(); ++i) {
        switch (format[i]) {
        case u'-': directive.left = true; break;
        case u'+': directive.plus = true; break;
        case u' ': directive.space = true; break;
        case u'#': directive.alternate = true; break;
        case u'0': directive.zero = true; break;
        default: return;
        }
    }
}

// Digits or '*'; a negative '*' width means '-' and its size. False when a
// '*' found no Integer argument (the width is then 0).
bool ReadWidth(std::u16string_view format, std::size_t& i, StarArguments& stars,
               Directive& directive) {
    if (i >= format.size() || format[i] != u'*') {
        directive.width = ReadField(format, i);
        return true;
    }
    ++i;
    long long w = 0;
    const bool taken = stars.Take(&w);
    if (w < 0) {
        directive.left = true;
        directive.width = w == LLONG_MIN ? kMaxField : Capped(-w);
    } else {
        directive.width = Capped(w);
    }
    return taken;
}

// '.' followed by digits or '*'; a negative '*' precision means none. False
// when a '*' found no Integer argument.
bool ReadPrecision(std::u16string_view format, std::size_t& i, StarArguments& stars,
                   Directive& directive) {
    if (i >= format.size() || format[i] != u'.') return true;
    ++i;
    if (i >= format.size() || format[i] != u'*') {
        directive.precision = ReadField(format, i);
        return true;
    }
    ++i;
    long long p = 0;
    const bool taken = stars.Take(&p);
    directive.precision = p < 0 ? -1 : Capped(p);
    return taken;
}

void ReadLength(std::u16string_view format, std::size_t& i, Directive& directive) {
    if (i >= format.size()) return;
    const char16_t c = format[i];
    if (c == u'h' || c == u'l') {
        const bool twice = i + 1 < format.size() && format[i + 1] == c;
        directive.length = c == u'h' ? (twice ? Length::Char : Length::Short)
                                     : (twice ? Length::LongLong : Length::Long);
        i += twice ? 2 : 1;
    } else if (c == u'L') {
        directive.length = Length::LongDouble;
        ++i;
    }
}

// A conversion as read from the format, before any argument is written.
struct ParsedConversion {
    Directive directive;
    bool complete = false;     // false: the format ends inside the conversion
    std::size_t end = 0;       // index after the conversion character
    bool starsFilled = true;   // every '*' field found its Integer argument
    std::size_t argument = 0;  // index of the argument the conversion would take
};

// Reads the conversion that starts with the '%' at format[start]; its '*'
// fields take arguments from nextArg on.
ParsedConversion ParseConversion(std::u16string_view format, std::size_t start,
                                 std::span<const FormatArg> args, std::size_t nextArg) {
    ParsedConversion parsed;
    StarArguments stars{args, nextArg};
    std::size_t i = start + 1;
    ReadFlags(format, i, parsed.directive);
    const bool widthFilled = ReadWidth(format, i, stars, parsed.directive);
    const bool precisionFilled = ReadPrecision(format, i, stars, parsed.directive);
    ReadLength(format, i, parsed.directive);
    parsed.starsFilled = widthFilled && precisionFilled;
    parsed.argument = stars.next;
    if (i >= format.size()) return parsed;
    parsed.directive.conversion = format[i];
    parsed.end = i + 1;
    parsed.complete = true;
    return parsed;
}

// The argument a complete conversion writes: null when the conversion is
// unknown (%n included), a '*' went without its argument, or the argument
// is missing or of another kind.
const FormatArg* MatchingArgument(const ParsedConversion& parsed, std::span<const FormatArg> args) {
    const char16_t c = parsed.directive.conversion;
    const bool known = IsIntegerConversion(c) || IsRealConversion(c) || IsTextConversion(c);
    if (!known || !parsed.starsFilled || parsed.argument >= args.size()) return nullptr;
    const FormatArg& arg = args[parsed.argument];
    return arg.kind() == KindOf(c) ? &arg : nullptr;
}

// Writes a conversion whose argument matched it.
void WriteConversion(std::u16string& out, const Directive& directive, const FormatArg& arg) {
    switch (arg.kind()) {
    case FormatArg::Kind::Integer: FormatInteger(out, directive, arg.integer()); break;
    case FormatArg::Kind::Real: FormatReal(out, directive, arg.real()); break;
    case FormatArg::Kind::Text: FormatTextArg(out, directive, arg.text()); break;
    }
}

}  // namespace

std::u16string FormatText(std::u16string_view format, std::span<const FormatArg> argv) {
    std::size_t nextArg = 0;
    std::u16string out;
    out.reserve(format.size());
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != u'%') {
            out.push_back(format[i++]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out.push_back(u'%');
            i += 2;
            continue;
        }
        const ParsedConversion parsed = ParseConversion(format, i, argv, nextArg);
        if (!parsed.complete) {
            // Cut off at the end of the format: shown as it stands.
            out.append(format.substr(i));
            break;
        }
        if (const FormatArg* arg = MatchingArgument(parsed, argv)) {
            WriteConversion(out, parsed.directive, *arg);
            nextArg = parsed.argument + 1;
        } else {
            // Shown as it stands; its argument stays for the next conversion.
            out.append(format.substr(i, parsed.end - i));
        }
        i = parsed.end;
    }
    return out;
}
