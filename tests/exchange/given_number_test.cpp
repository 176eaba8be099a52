// Whether a value of an exchange file holds a number: 0 read from a value
// that holds none must not pass for a position or level.
#include <gtest/gtest.h>

#include <limits>

#include "exchange/given_number.h"
#include "tests/exchange/scratch_files.h"

namespace {

TEST(GivenNumber, TellsNumbersFromTextWithoutOne) {
    struct {
        const char16_t* text;
        bool given;
        double value;
    } cases[] = {
        {u"12.5", true, 12.5}, {u"  -3", true, -3}, {u"+.5", true, 0.5},  {u".5x", true, 0.5},
        {u"0", true, 0},       {u"0.000", true, 0}, {u"1e2", true, 100},  {u"0x10", true, 16},
        {u"7 m", true, 7},     {u"", false, 0},     {u"   ", false, 0},   {u"abc", false, 0},
        {u".", false, 0},      {u"-", false, 0},    {u"+-1", false, 0},   {u"-.", false, 0},
        {u"inf", false, 0},    {u"nan", false, 0},  {u"1e999", false, 0}, {u"\u00b51", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(exchangetest::Narrow(c.text));
        double value = -1;
        EXPECT_EQ(ReadGivenNumber(c.text, value), c.given);
        if (c.given) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(GivenNumber, ANumberTooLargeForADoubleIsNotGiven) {
    double value = 0;
    EXPECT_FALSE(ReadGivenNumber(u"-1e400", value));
    EXPECT_EQ(value, -std::numeric_limits<double>::infinity());
}

}  // namespace
