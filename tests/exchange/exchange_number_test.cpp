// Numbers of exchange files: '.' as the decimal point in every locale,
// strtod's prefixes, 0 for text without a number.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "exchange/exchange_number.h"

namespace {

struct NumberCase {
    const char16_t* text;
    double value;
};

// The longest leading part that forms a number counts and the rest is ignored: "1e" gives 1
// because an exponent without digits is not taken, and "0x" gives 0 from its first digit alone.
// Too large a value becomes infinity, too small a one 0.
const NumberCase kNumbers[] = {
    {u"12", 12},
    {u"  46.150\n", 46.15},
    {u"\t-0.5", -0.5},
    {u"+2", 2},
    {u".5", 0.5},
    {u"5.", 5},
    {u"1.5e3", 1500},
    {u"1.5E-2", 0.015},
    {u"1e", 1},
    {u"2e+", 2},
    {u"0x1A", 26},
    {u"0x1p3", 8},
    {u"0x", 0},
    {u"3,25", 3},
    {u"7.25m", 7.25},
    {u"1.2.3", 1.2},
    {u"", 0},
    {u"   ", 0},
    {u"abc", 0},
    {u".", 0},
    {u"-", 0},
    {u"+-2", 0},
    {u"--2", 0},
    {u"- 2", 0},
    {u"\u00a012", 0},  // a no-break space is not skipped
    {u"12\u00e9", 12},
    {u"1e400", HUGE_VAL},
    {u"-1e400", -HUGE_VAL},
    {u"1e-400", 0},
    {u"0."
     u"00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     u"0000000000"
     u"00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     u"0000000000"
     u"00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     u"0000000000"
     u"00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     u"0000000001",
     0},
    {u"1e-99999999999999999999999", 0},
    {u"1e99999999999999999999999", HUGE_VAL},
};

void ExpectNumbers() {
    for (const NumberCase& c : kNumbers) {
        std::u16string text = c.text;
        std::string shown(text.begin(), text.end());
        EXPECT_EQ(ReadNumber(text), c.value) << shown;
    }
    // NaN is unequal to itself, so it cannot be a row of the table, which compares with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(ReadNumber(u"nan")));
    EXPECT_EQ(ReadNumber(u"-inf"), -HUGE_VAL);
}

TEST(ExchangeNumber, ReadsLikeStrtodInTheCLocale) { ExpectNumbers(); }

TEST(ExchangeNumber, IgnoresACommaLocale) {
    const char* found = nullptr;
    // Locale names differ between systems, so several spellings are tried and the first that
    // setlocale accepts stays active for the checks below.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR"})
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    ExpectNumbers();
    // The locale belongs to the whole process, so it is set back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, "C");
}

// Reading stops at the first character that cannot belong to a decimal integer, so "1.9" and "1e1"
// both give 1. A value outside the range of int gives 0 and is not clamped to the largest int.
TEST(ExchangeNumber, Integers) {
    struct {
        const char16_t* text;
        int value;
    } cases[] = {
        {u"12", 12}, {u" 10\n", 10}, {u"+16", 16}, {u"-3", -3},         {u"1.9", 1},
        {u"1e1", 1}, {u"x", 0},      {u"", 0},     {u"99999999999", 0}, {u"+-1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadInteger(c.text), c.value)
            << std::string(c.text, c.text + std::u16string(c.text).size());
}

TEST(ExchangeNumber, TrimSpace) {
    EXPECT_EQ(TrimSpace(u" \t a b \r\n"), u"a b");
    EXPECT_EQ(TrimSpace(u"   "), u"");
    EXPECT_EQ(TrimSpace(u""), u"");
}

}  // namespace
