// The parser's scanning loops against plain character-by-character
// versions: every start alignment and stop position, random texts, and the
// window readers' refusals.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "exchange/xml_scan.h"

namespace {

using namespace xmlscan;

// Random text over a small alphabet that holds every character the loops
// look for, so that stops are frequent and at every position.
std::u16string RandomText(std::mt19937& random, std::size_t length) {
    static const char16_t alphabet[] = u"ab= \"'\\&<>/\t\r\n\v\f-\u00e9\u2003";
    std::u16string text;
    // std::size counts the literal's terminating zero too, so one is taken off. A text therefore
    // holds no zero of its own, and the only one is its terminator.
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(alphabet[random() % (std::size(alphabet) - 1)]);
    return text;
}

// The start moves by one character at a time, so the scan begins at varying distances from an
// alignment boundary, and the zero falls at each offset from 0 to 149 after it.
TEST(XmlScan, TextLengthAtEveryAlignmentAndLength) {
    for (std::size_t start = 0; start < 40; ++start) {
        for (std::size_t length = 0; length < 150; ++length) {
            // The x characters go on behind the zero, so a scan that misses it returns too large a
            // length. With start 3 and length 5 the buffer has 78 characters, the zero is at index
            // 8 and 69 x follow.
            std::u16string buffer(start + length + 70, u'x');
            buffer[start + length] = 0;
            EXPECT_EQ(TextLength(buffer.data() + start), length) << start << " " << length;
        }
    }
}

TEST(XmlScan, FindAgreesWithAPlainSearch) {
    std::mt19937 random(11);
    // The expected index below comes from Has on this same object, so the test holds Find and Has
    // to one another. One needle lies outside ASCII.
    const Needles<4> needles({u'"', u'\\', u'&', u'\u2003'});
    for (int round = 0; round < 2000; ++round) {
        const std::u16string text = RandomText(random, random() % 60);
        // Going up to text.size() includes the empty range. There, as in a range without a needle,
        // Find has to return the end pointer.
        for (std::size_t from = 0; from <= text.size(); ++from) {
            std::size_t expected = from;
            while (expected < text.size() && !needles.Has(text[expected])) ++expected;
            const char16_t* found = needles.Find(text.data() + from, text.data() + text.size());
            ASSERT_EQ(static_cast<std::size_t>(found - text.data()), expected)
                << round << " " << from;
        }
    }
}

TEST(XmlScan, LineEndsAgreeWithAPlainCount) {
    std::mt19937 random(12);
    for (int round = 0; round < 500; ++round) {
        const std::u16string text = RandomText(random, random() % 100);
        // The range may end between \r and \n. The \r still looks at the character behind the
        // range, so "a\r\nb" counts 0 line ends up to index 2 and 1 up to index 3.
        for (std::size_t last = 0; last <= text.size(); ++last) {
            std::size_t expected = 0;
            for (std::size_t i = 0; i < last; ++i)
                if (text[i] == u'\n' || (text[i] == u'\r' && text.c_str()[i + 1] != u'\n'))
                    ++expected;
            ASSERT_EQ(CountLineEnds(text.c_str(), text.c_str() + last), expected)
                << round << " " << last;
        }
    }
}

// Long texts dense with line ends, so that the counts held per lane reach
// their limit and are added up more than once.
TEST(XmlScan, LineEndsOfLongTextsAgreeWithAPlainCount) {
    std::mt19937 random(13);
    const std::u16string patterns[] = {u"\n", u"\r\n", u"\r", u"\r\r\n", u"a\n"};
    for (const std::u16string& pattern : patterns) {
        for (std::size_t length : {2039u, 2040u, 2041u, 2047u, 2048u, 4100u, 9000u}) {
            std::u16string text;
            while (text.size() < length) text += pattern;
            // The cut can split a pair. For "\r\n", 2039 characters are 1019 pairs and a lone \r,
            // which counts because the terminator follows it: 1020, the same as for 2040
            // characters.
            text.resize(length);
            std::size_t expected = 0;
            for (std::size_t i = 0; i < text.size(); ++i)
                if (text[i] == u'\n' || (text[i] == u'\r' && text.c_str()[i + 1] != u'\n'))
                    ++expected;
            EXPECT_EQ(CountLineEnds(text.c_str(), text.c_str() + text.size()), expected)
                << text.size() << " " << pattern.size();
            // The same from a place inside the text, so that blocks are not aligned.
            const std::size_t from = random() % 7;
            // Starting on the \n of a pair still counts that line end, since the pair is counted
            // at its \n and not at its \r.
            std::size_t fromFrom = 0;
            for (std::size_t i = from; i < text.size(); ++i)
                if (text[i] == u'\n' || (text[i] == u'\r' && text.c_str()[i + 1] != u'\n'))
                    ++fromFrom;
            EXPECT_EQ(CountLineEnds(text.c_str() + from, text.c_str() + text.size()), fromFrom);
        }
    }
}

// What the window reader must find, worked out one character at a time.
bool PlainQuotedAttribute(const char16_t* p, char16_t escape, QuotedAttribute& found) {
    std::size_t equals = 0;
    while (equals < 16 && p[equals] != u' ' && p[equals] != u'=') ++equals;
    // Both a ="x" and a= "x" are refused: the first stops at the space, the second has no quote
    // right after the equals sign. The name may have at most 15 characters, and may be empty.
    if (equals == 16 || p[equals] != u'=' || p[equals + 1] != u'"') return false;
    std::size_t close = equals + 2;
    while (close < 32 && p[close] != u'"' && p[close] != u'\\' && p[close] != u'&' &&
           p[close] != escape)
        ++close;
    if (close == 32 || p[close] != u'"') return false;
    // For ab="cde" equals is 2 and close is 7, which gives a name length of 2 and a value length
    // of 7 - 2 - 2 = 3.
    found = {static_cast<std::uint32_t>(equals), static_cast<std::uint32_t>(close - equals - 2)};
    return true;
}

TEST(XmlScan, QuotedAttributeAgreesWithAPlainReading) {
    std::mt19937 random(13);
    const char16_t escapes[] = {u'\\', 0, u'-'};
    int accepted = 0;
    for (char16_t escape : escapes) {
        const QuotedAttributeScanner scanner(escape);
        for (int round = 0; round < 20000; ++round) {
            // name="value" with random parts, then noise.
            std::u16string text = RandomText(random, random() % 12);
            text += random() % 4 ? u"=\"" : u"= \"";
            // The parts reach past the window: 11 name characters and 19 value characters put the
            // closing quote at index 32, one beyond the last place where it is accepted.
            text += RandomText(random, random() % 20);
            text += u'"';
            // The noise makes the text at least 43 characters long, so a window of 32 never runs
            // off its end.
            text += RandomText(random, 40);
            for (char16_t& c : text)
                if (c == u'\'' && random() % 2) c = u'z';
            QuotedAttribute expected{};
            QuotedAttribute found{};
            // For escape 0 the plain version gets the quote, at which it stops anyway, so no
            // further character refuses a value.
            const bool plain = PlainQuotedAttribute(text.data(), escape ? escape : u'"', expected);
            ASSERT_EQ(scanner.Scan(text.data(), found), plain) << round;
            if (plain) {
                ++accepted;
                EXPECT_EQ(found.nameLength, expected.nameLength) << round;
                EXPECT_EQ(found.valueLength, expected.valueLength) << round;
            }
        }
    }
    // Guards against a run in which nearly all texts are refused and the lengths are hardly ever
    // compared.
    EXPECT_GT(accepted, 100);
}

TEST(XmlScan, BlankRunAgreesWithAPlainReading) {
    std::mt19937 random(14);
    const BlankRunScanner scanner;
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::u16string text;
        // Up to 17 blanks, so that some runs fill the 16 characters looked at and the result must
        // be -1 even if a < follows.
        const std::size_t blanks = random() % 18;
        // Three draws in four take one of the first six characters, all ASCII white space, to get
        // long runs. The others may also take the wide space, an x, or \b and \x0e, the codes just
        // below \t and just above \r.
        for (std::size_t i = 0; i < blanks; ++i)
            text.push_back(u" \t\n\v\f\r\u2003x\b\x0e"[random() % (random() % 4 ? 6 : 10)]);
        text += RandomText(random, 20);
        int expected = -1;
        // The result is the index of the first < when only skipped characters precede it, so a <
        // at the very start gives 0, which counts as accepted.
        for (std::size_t i = 0; i < 16; ++i) {
            if (text[i] == u'<') {
                expected = static_cast<int>(i);
                break;
            }
            if (!IsSkipSpace(text[i])) break;
        }
        ASSERT_EQ(scanner.Scan(text.data()), expected) << round;
        accepted += expected >= 0;
    }
    EXPECT_GT(accepted, 100);
}

}  // namespace
