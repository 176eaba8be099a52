// The type-checked formatter: numbers exactly as printf writes them, and
// every mismatch between format and arguments rendered visibly, reading no
// argument that was not passed.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "shell/format.h"

namespace {

// Each UTF-16 unit gives one char, so positions and lengths stay the same. Anything outside ASCII
// turns into '?', which lets results be compared with printf's bytes and formats be shown in
// failure messages.
std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// Chooses the C++ type in which a case's value is passed. Printf and Ours switch on it alike, so
// both formatters get the same type and value.
enum class C { Int, Long, LongLong, Unsigned, Double };

// One row of the number table. The type decides which value field is used: real for Double,
// integer for the others. The unused one is 0 in the rows.
struct NumberCase {
    const char* format;
    C type;
    long long integer;
    double real;
};

// Gives the expected text from the C library. Just one argument is passed, so the format must hold
// a single conversion; a second one would read an argument that is not there. The casts matter
// because printf takes the argument's size from the format: "%ld" needs a real long.
std::string Printf(const NumberCase& t) {
    // The longest result of the table is far shorter: 1e300 under "%f" takes 301 digits, the point
    // and 6 decimals, 308 characters.
    char buffer[8192];
    switch (t.type) {
    case C::Int: std::snprintf(buffer, sizeof buffer, t.format, static_cast<int>(t.integer)); break;
    case C::Long:
        std::snprintf(buffer, sizeof buffer, t.format, static_cast<long>(t.integer));
        break;
    case C::LongLong: std::snprintf(buffer, sizeof buffer, t.format, t.integer); break;
    case C::Unsigned:
        std::snprintf(buffer, sizeof buffer, t.format, static_cast<unsigned>(t.integer));
        break;
    case C::Double: std::snprintf(buffer, sizeof buffer, t.format, t.real); break;
    }
    return buffer;
}

// Widens byte by byte, which is enough for the ASCII formats of the table. The step through
// unsigned char keeps a byte above 127 from being sign-extended where char is signed.
std::u16string Wide(const char* s) {
    std::u16string out;
    for (; *s; ++s) out.push_back(static_cast<unsigned char>(*s));
    return out;
}

// The counterpart of Printf: the same casts, but each value goes in as a list of one argument,
// whose C++ type the formatter can check against the conversion.
std::string Ours(const NumberCase& t) {
    const std::u16string format = Wide(t.format);
    switch (t.type) {
    case C::Int: return Narrow(FormatText(format, {static_cast<int>(t.integer)}));
    case C::Long: return Narrow(FormatText(format, {static_cast<long>(t.integer)}));
    case C::LongLong: return Narrow(FormatText(format, {t.integer}));
    case C::Unsigned: return Narrow(FormatText(format, {static_cast<unsigned>(t.integer)}));
    case C::Double: return Narrow(FormatText(format, {t.real}));
    }
    // Each enumerator returns inside the switch, so this is reached only by a value outside the
    // enum.
    return {};
}

TEST(FormatText, NumbersAsPrintfWritesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // No row states its result, since printf supplies it. Some rows sit on edges: "%.0f" of 0.5
    // and 2.5 are exact ties and round to the even 0 and 2; "%hd" of 70000 keeps the low 16 bits,
    // 70000 - 65536 = 4464; "%hhd" of 300 gives 300 - 256 = 44; in "%08.3d" the precision cancels
    // the zero flag, so 7 becomes five spaces and 007.
    const NumberCase cases[] = {
        {"%d", C::Int, 0, 0},
        {"%d", C::Int, INT_MIN, 0},
        {"%i|%5d|", C::Int, -42, 0},
        {"%-6d|", C::Int, 42, 0},
        {"%06d", C::Int, -42, 0},
        {"%+d", C::Int, 7, 0},
        {"% d", C::Int, 7, 0},
        {"%+ d", C::Int, 7, 0},
        {"%.3d", C::Int, -7, 0},
        {"%8.3d|", C::Int, 7, 0},
        {"%08.3d|", C::Int, 7, 0},
        {"%.0d|", C::Int, 0, 0},
        {"%5.0d|", C::Int, 0, 0},
        {"%-08d|", C::Int, 5, 0},
        {"%u", C::Int, -1, 0},
        {"%u", C::Unsigned, 4000000000u, 0},
        {"%x %X", C::Int, 48879, 0},
        {"%x", C::Int, -1, 0},
        {"%#x|%#X", C::Int, 255, 0},
        {"%#x", C::Int, 0, 0},
        {"%#010x", C::Int, 255, 0},
        {"%o", C::Int, 8, 0},
        {"%#o", C::Int, 8, 0},
        {"%#o", C::Int, 0, 0},
        {"%#.0o", C::Int, 0, 0},
        {"%#.4o", C::Int, 8, 0},
        {"%hd", C::Int, 70000, 0},
        {"%hhd", C::Int, 300, 0},
        {"%hu", C::Int, -1, 0},
        {"%hhx", C::Int, -1, 0},
        {"%ld", C::Long, LONG_MIN, 0},
        {"%lx", C::Long, -1, 0},
        {"%llu", C::LongLong, -1, 0},
        {"%lld", C::LongLong, LLONG_MIN, 0},
        {"%c", C::Int, 'A', 0},
        {"%3c|%-3c|", C::Int, 'z', 0},
        {"%f", C::Double, 0, 0.0},
        {"%f", C::Double, 0, -0.0},
        {"%f", C::Double, 0, 1.5},
        {"%f", C::Double, 0, 123456.789},
        {"%f", C::Double, 0, 1e300},
        {"%f", C::Double, 0, 1e-300},
        {"%.0f", C::Double, 0, 0.5},
        {"%.0f", C::Double, 0, 2.5},
        {"%.0f", C::Double, 0, 1500.0},
        {"%.3f", C::Double, 0, 2.0005},
        {"%.3f", C::Double, 0, -12.3456},
        {"%10.2f|", C::Double, 0, 3.14159},
        {"%-10.2f|", C::Double, 0, 3.14159},
        {"%+f", C::Double, 0, 2.0},
        {"% f", C::Double, 0, 2.0},
        {"%010.3f", C::Double, 0, -3.14159},
        {"%#.0f", C::Double, 0, 3.0},
        {"%F", C::Double, 0, 1.25},
        {"%.20f", C::Double, 0, 0.1},
        {"%e", C::Double, 0, 0.0},
        {"%e", C::Double, 0, 123.456},
        {"%e", C::Double, 0, -1e-300},
        {"%.0e", C::Double, 0, 15.0},
        {"%#.0e", C::Double, 0, 15.0},
        {"%E", C::Double, 0, 6.02e23},
        {"%12.3e|", C::Double, 0, 1234.5},
        {"%+012.3e", C::Double, 0, 1234.5},
        {"%.15e", C::Double, 0, M_PI},
        {"%g", C::Double, 0, 0.0},
        {"%g", C::Double, 0, 100.0},
        {"%g", C::Double, 0, 0.0001},
        {"%g", C::Double, 0, 0.00001},
        {"%g", C::Double, 0, 123456.0},
        {"%g", C::Double, 0, 1234567.0},
        {"%g", C::Double, 0, 999999.5},
        {"%g", C::Double, 0, 1e-10},
        {"%G", C::Double, 0, 1e-10},
        {"%.0g", C::Double, 0, 0.5},
        {"%.1g", C::Double, 0, 95.0},
        {"%.3g", C::Double, 0, 1.0},
        {"%#g", C::Double, 0, 100.0},
        {"%#.3g", C::Double, 0, 1.0},
        {"%#g", C::Double, 0, 1e-10},
        {"%.20g", C::Double, 0, 0.1},
        {"%+g", C::Double, 0, -0.0},
        {"%g", C::Double, 0, 5e-324},
        {"%010g", C::Double, 0, -1.5},
        {"%a", C::Double, 0, 1.0},
        {"%a", C::Double, 0, 0.1},
        {"%a", C::Double, 0, -0.0},
        {"%a", C::Double, 0, 0.0},
        {"%A", C::Double, 0, 255.5},
        {"%.2a", C::Double, 0, 1.999},
        {"%.0a", C::Double, 0, 1.0},
        {"%#a", C::Double, 0, 1.0},
        {"%015a", C::Double, 0, -2.0},
        {"%a", C::Double, 0, DBL_MAX},
        {"%f|%e|%g|%a", C::Double, 0, inf},
        {"%F|%E|%G|%A", C::Double, 0, -inf},
        {"%+f|%5f|%-6e|", C::Double, 0, inf},
        {"%08f", C::Double, 0, inf},
        {"%f|%G", C::Double, 0, nan},
    };
    for (const NumberCase& t : cases) {
        // Formats with several conversions repeat the one argument for printf.
        const std::string format = t.format;
        // Counts percent signs, which equals the number of conversions as long as no row contains
        // a doubled sign.
        std::size_t conversions = 0;
        for (std::size_t i = 0; i < format.size(); ++i)
            if (format[i] == '%') ++conversions;
        std::string expected;
        std::string ours;
        if (conversions == 1) {
            expected = Printf(t);
            ours = Ours(t);
        } else {
            // Split at each conversion and compare piece by piece.
            std::size_t start = 0;
            // Each piece runs from one percent sign up to the next: "%i|%5d|" gives "%i|" and
            // "%5d|". The search starts at start + 1 to get past the sign that opens the piece.
            while (start < format.size()) {
                std::size_t next = format.find('%', start + 1);
                // Without a further sign the count is npos and the piece takes the rest of the
                // format.
                const std::string piece = format.substr(
                    start, next == std::string::npos ? std::string::npos : next - start);
                NumberCase one = t;
                // The row keeps only a pointer, so piece has to stay alive and unchanged until
                // both calls below are done.
                one.format = piece.c_str();
                expected += Printf(one);
                ours += Ours(one);
                start = next == std::string::npos ? format.size() : next;
            }
        }
        EXPECT_EQ(ours, expected) << "format " << t.format;
    }
}

// A conversion without a fitting argument comes out as it was written, and the argument remains
// for a later conversion. Arguments left over at the end are ignored.
TEST(FormatText, MismatchesAreShownAndReadNothing) {
    struct Case {
        const char16_t* format;
        // An initializer_list only refers to its elements. They live as long as the array of cases
        // because that array is initialised directly with braces; a copy of a Case does not carry
        // them along.
        std::initializer_list<FormatArg> args;
        const char16_t* expected;
    };
    // A typed null pointer, so that it is passed as a text argument; the expected result is an
    // empty text.
    const char16_t* nullText = nullptr;
    // Stars take their arguments from the same list. With {8, 1, 2.25}, "%*.*f" has width 8 and
    // precision 1; 2.25 is a tie and rounds to the even 2.2, padded with five spaces. A negative
    // width means left alignment, and a negative precision counts as none, hence six decimals. If
    // a star finds no integer, or no value is left after it, the whole conversion is shown: "%*d"
    // with {5} stays "%*d".
    const Case cases[] = {
        {u"plain text", {}, u"plain text"},
        {u"%d", {}, u"%d"},
        {u"%s and %s", {u"one"}, u"one and %s"},
        {u"%d %d %d", {1, 2}, u"1 2 %d"},
        {u"%d", {u"text"}, u"%d"},
        {u"%f", {1}, u"%f"},
        {u"%d", {1.5}, u"%d"},
        {u"%c", {2.0}, u"%c"},
        {u"%x", {u"x"}, u"%x"},
        // The argument that did not fit stays for the next conversion.
        {u"%s at %.1f", {2.5, u"P1"}, u"%s at 2.5"},
        {u"%d of %s", {u"P1", 3}, u"%d of P1"},
        {u"%n", {1}, u"%n"},
        {u"%5n|%ln|%hhn", {1}, u"%5n|%ln|%hhn"},
        {u"a%nb%d", {3}, u"a%nb3"},
        {u"%%", {}, u"%"},
        {u"100%%", {1}, u"100%"},
        {u"%%d", {1}, u"%d"},
        {u"%", {1}, u"%"},
        {u"abc%5", {1}, u"abc%5"},
        {u"%-", {1}, u"%-"},
        {u"%.3", {1}, u"%.3"},
        {u"%ll", {1}, u"%ll"},
        {u"%y%d", {1}, u"%y1"},
        {u"%5%", {1}, u"%5%"},
        {u"%zd", {1}, u"%zd"},
        {u"%*d|", {5, 42}, u"   42|"},
        {u"%-*d|", {4, 7}, u"7   |"},
        {u"%*d|", {-4, 7}, u"7   |"},
        {u"%.*f", {2, 3.14159}, u"3.14"},
        {u"%.*f", {-1, 1.5}, u"1.500000"},
        {u"%*.*f|", {8, 1, 2.25}, u"     2.2|"},
        {u"%*d %s", {u"x"}, u"%*d x"},
        {u"%*d", {5}, u"%*d"},
        {u"%.*s", {2.0, u"abc"}, u"%.*s"},
        {u"%s", {u""}, u""},
        {u"%s", {nullText}, u""},
        {u"[%s]", {u"Grüße €"}, u"[Grüße €]"},
        {u"%.2s|%5s|%-5s|", {u"abcdef", u"ab", u"ab"}, u"ab|   ab|ab   |"},
        {u"%ls %S %hs", {u"a", u"b", u"c"}, u"a b c"},
        {u"%s%s", {u"%d", u"%s"}, u"%d%s"},
        {u"%d", {1, 2, 3}, u"1"},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(FormatText(t.format, t.args), std::u16string(t.expected))
            << "format " << Narrow(t.format);
    }
}

// Width and precision are each cut to 4096, whether written in the format or passed for a star.
// This keeps a short format from asking for an enormous result.
TEST(FormatText, FieldSizesAreBounded) {
    struct Case {
        const char16_t* format;
        std::initializer_list<FormatArg> args;
        std::size_t length;
    };
    // The sums count the parts of the result: "1." and 4096 decimals give 2 + 4096; "%e" of
    // DBL_MAX adds "e+308", 5 more; -DBL_MAX under "%f" has a sign, 309 digits, a point and 4096
    // decimals. LLONG_MIN and INT_MIN are widths whose positive counterpart does not fit their own
    // type, and the first row's width is larger than 64 bits can hold.
    const Case cases[] = {
        {u"%999999999999999999999d", {1}, 4096},
        {u"%4096d", {1}, 4096},
        {u"%4097d", {1}, 4096},
        {u"%*d", {LLONG_MAX, 1}, 4096},
        {u"%*d", {LLONG_MIN, 1}, 4096},
        {u"%*s", {INT_MIN, u"x"}, 4096},
        {u"%.99999999f", {1.0}, 2 + 4096},
        {u"%.*f", {1000000, 0.5}, 2 + 4096},
        {u"%.99999999d", {1}, 4096},
        {u"%.99999e", {DBL_MAX}, 2 + 4096 + 5},
        {u"%.99999f", {-DBL_MAX}, 1 + 309 + 1 + 4096},
    };
    for (const Case& t : cases) {
        const std::u16string s = FormatText(t.format, t.args);
        // Only the length is compared, so alignment and digits are not checked here.
        EXPECT_EQ(s.size(), t.length) << "format " << Narrow(t.format);
    }
}

}  // namespace
