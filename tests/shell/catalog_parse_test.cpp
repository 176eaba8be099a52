// Parsing catalog lines and replacing their escape sequences.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/catalog_parse.h"

namespace {

// The escape rule as it is stated: find the first sequence of the order that
// occurs anywhere, replace its leftmost occurrence, start again.
std::u16string ReplaceEscapesByRestarting(std::u16string text) {
    static const std::pair<char16_t, char16_t> kOrder[] = {
        {u'a', u'\a'}, {u'b', u'\b'},  {u'f', u'\f'}, {u'n', u'\n'},  {u'r', u'\r'}, {u't', u'\t'},
        {u'v', u'\v'}, {u'\'', u'\''}, {u'"', u'"'},  {u'\\', u'\\'}, {u'?', u'?'},
    };
    for (bool replaced = true; replaced;) {
        replaced = false;
        for (const auto& [second, replacement] : kOrder) {
            const std::size_t at = text.find(std::u16string{u'\\', second});
            if (at == std::u16string::npos) continue;
            text.replace(at, 2, 1, replacement);
            replaced = true;
            break;
        }
    }
    return text;
}

TEST(CatalogEscapes, SameResultAsTheRestartingRuleForEveryShortText) {
    // Every text of up to six characters over an alphabet holding the first
    // and last letters of the order, the self-replacing characters, the
    // backslash and an ordinary letter.
    const std::u16string alphabet = u"\\av'?\"x";
    std::u16string text;
    std::size_t compared = 0;
    for (std::size_t length = 0; length <= 6; ++length) {
        std::vector<std::size_t> digit(length, 0);
        for (;;) {
            text.resize(length);
            for (std::size_t i = 0; i < length; ++i) text[i] = alphabet[digit[i]];
            ASSERT_EQ(ReplaceEscapes(text), ReplaceEscapesByRestarting(text))
                << "text " << std::string(text.begin(), text.end());
            ++compared;
            // Counts up like an odometer: a digit reaching the alphabet's size returns to 0 and
            // carries into the next. When the carry runs off the end, all texts of this length are
            // done; for length 0 that is at once, after the empty text.
            std::size_t i = 0;
            while (i < length && ++digit[i] == alphabet.size()) digit[i++] = 0;
            if (i == length) break;
        }
    }
    // Seven characters and lengths 0 to 6 make 137,257 texts; stopping at length 5 would give only
    // 19,608.
    EXPECT_GT(compared, 100000u);
}

TEST(CatalogEscapes, Examples) {
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    // Three backslashes and a quote show the repetition: each pass turns the last backslash and
    // the quote into a quote, until the quote stands alone. An unknown sequence and a lone
    // backslash at the end stay as they are.
    const Case cases[] = {
        {u"\\a\\b\\f\\n\\r\\t\\v", u"\a\b\f\n\r\t\v"},
        {u"\\'\\\"\\?\\\\", u"'\"?\\"},
        {u"\\\\n", u"\\\n"},
        {u"\\\\\\\\", u"\\"},
        {u"\\\\\\\\\\\\\\\\\\\\x", u"\\x"},
        {u"\\\\\\'", u"'"},
        {u"\\q\\", u"\\q\\"},
        {u"no escapes", u"no escapes"},
    };
    for (const Case& t : cases)
        EXPECT_EQ(ReplaceEscapes(t.text), std::u16string(t.expected))
            << "text " << std::string(t.text, t.text + std::char_traits<char16_t>::length(t.text));
}

TEST(CatalogEscapes, LongRunOfBackslashesEndsAsOne) {
    const std::u16string run(2044, u'\\');
    EXPECT_EQ(ReplaceEscapes(run), u"\\");
    // The n comes before the backslash in the order, so the line feed is made first and the rest
    // shrinks to one backslash. The question mark comes after it, so the run shrinks first and its
    // last backslash then goes with the mark.
    EXPECT_EQ(ReplaceEscapes(run + u"n"), u"\\\n");
    EXPECT_EQ(ReplaceEscapes(run + u"?"), u"?");
}

TEST(CatalogLine, Parse) {
    struct Case {
        std::string line;
        // Empty when the line must give no entry; the text is then not compared.
        std::optional<std::int32_t> number;
        std::u16string text;
    };
    // Line ends are stripped from the end of the text but blanks before them stay, and bytes are
    // read as Windows-1252, so 0x80 is the euro sign. Numbers run from 1 to 2147483647.
    const Case cases[] = {
        {"1000 Import\n", 1000, u"Import"},
        {"  42\tText with \\t tab", 42, u"Text with \t tab"},
        {"7 a\\\\nb", 7, u"a\\\nb"},
        {"12abc", 12, u"abc"},
        {"0012 x", 12, u"x"},
        {"00000000000000000000000000000007 y", 7, u"y"},
        {"5", 5, u""},
        {"5\n", 5, u""},
        {"5 \t \r\n", 5, u""},
        {"3 trailing  \r\n", 3, u"trailing  "},
        {"3 text\r\r\n\n", 3, u"text"},
        {"3 in\rside\n", 3, u"in\rside"},
        {"\v\f 9 x", 9, u"x"},
        {"2147483647 largest", 2147483647, u"largest"},
        {"9 caf\xe9 \x80", 9, u"caf\u00e9 \u20ac"},
        {"4 ends in \\", 4, u"ends in \\"},
        {"0 zero", std::nullopt, u""},
        {"000 zeros", std::nullopt, u""},
        {"abc 12", std::nullopt, u""},
        {"", std::nullopt, u""},
        {"   \r\n", std::nullopt, u""},
        {"-5 minus", std::nullopt, u""},
        {"+5 plus", std::nullopt, u""},
        {"\xb2 superscript two", std::nullopt, u""},
        {"2147483648 beyond 32 bits", std::nullopt, u""},
        {"99999999999999999999 beyond 64 bits", std::nullopt, u""},
    };
    for (const Case& t : cases) {
        const std::optional<msgstr> entry = ParseCatalogLine(t.line);
        // Must stop the test on a mismatch, because the lines below read both values.
        ASSERT_EQ(entry.has_value(), t.number.has_value()) << "line " << t.line;
        if (!entry) continue;
        EXPECT_EQ(entry->number, *t.number) << "line " << t.line;
        EXPECT_EQ(entry->text, t.text) << "line " << t.line;
    }
}

}  // namespace
