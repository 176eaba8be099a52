// The parser's scanning loops against plain character-by-character
// versions: every start alignment and stop position, random texts, and the
// window readers' refusals.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "xml/xml_scan.h"

namespace {

using namespace xmlscan;

// Random text over a small alphabet that holds every character the loops
// look for, so that stops are frequent and at every position.
std::u16string RandomText(std::mt19937& random, std::size_t length) {
    // The closing zero of the literal counts in std::size, so one is taken off below; no text ever
    // holds a terminator inside. The last two characters need more than 7 bits.
    static const char16_t alphabet[] = u"ab= \"'\\&<>/\t\r\n\v\f-\u00e9\u2003";
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(alphabet[random() % (std::size(alphabet) - 1)]);
    return text;
}

// Characters other than zero stand before the start and after the terminator, so a loop that reads
// whole blocks must disregard both sides. With start 3 and length 5 the buffer has 78 characters
// and its zero at index 8.
TEST(XmlScan, TextLengthAtEveryAlignmentAndLength) {
    for (std::size_t start = 0; start < 40; ++start) {
        for (std::size_t length = 0; length < 150; ++length) {
            std::u16string buffer(start + length + 70, u'x');
            buffer[start + length] = 0;
            EXPECT_EQ(TextLength(buffer.data() + start), length) << start << " " << length;
        }
    }
}

// Each text is searched from every position, its end included: there the range is empty and Find
// must give back the end pointer.
TEST(XmlScan, FindAgreesWithAPlainSearch) {
    std::mt19937 random(11);
    const Needles<4> needles({u'"', u'\\', u'&', u'\u2003'});
    for (int round = 0; round < 2000; ++round) {
        const std::u16string text = RandomText(random, random() % 60);
        for (std::size_t from = 0; from <= text.size(); ++from) {
            // Without a needle ahead this runs to text.size(), so a search that finds nothing has
            // to return its end, not null.
            std::size_t expected = from;
            while (expected < text.size() && !needles.Has(text[expected])) ++expected;
            const char16_t* found = needles.Find(text.data() + from, text.data() + text.size());
            ASSERT_EQ(static_cast<std::size_t>(found - text.data()), expected)
                << round << " " << from;
        }
    }
}

// The range may end between the two characters of a pair. For "\r\n" cut after the carriage return
// the count is 0, as the character just past the range is a line feed; with both inside it is 1.
// CountLineEnds therefore needs a readable character at its end pointer, which c_str() gives even
// at the end of the text.
TEST(XmlScan, LineEndsAgreeWithAPlainCount) {
    std::mt19937 random(12);
    for (int round = 0; round < 300; ++round) {
        const std::u16string text = RandomText(random, random() % 300);
        std::string bytes;
        // Each wide character becomes exactly one byte, and none that is replaced is a line end,
        // so one expected count serves both forms at the same offsets.
        for (char16_t c : text) bytes.push_back(c < 0x80 ? static_cast<char>(c) : 'x');
        for (std::size_t from : {0, 1, 7}) {
            if (from > text.size()) continue;
            // Holds the line ends between from and last. It is raised only after the comparisons,
            // so the character at last counts from the next turn on.
            std::size_t expected = 0;
            for (std::size_t last = from; last <= text.size(); ++last) {
                ASSERT_EQ(CountLineEnds(text.c_str() + from, text.c_str() + last), expected)
                    << round << " " << from << " " << last;
                ASSERT_EQ(CountLineEnds(bytes.c_str() + from, bytes.c_str() + last), expected)
                    << round << " " << from << " " << last;
                if (last < text.size() &&
                    (text[last] == u'\n' ||
                     (text[last] == u'\r' && text.c_str()[last + 1] != u'\n')))
                    ++expected;
            }
        }
    }
}

// Long texts dense with line ends, so that the counts held per lane reach
// their limit and are added up more than once.
TEST(XmlScan, LineEndsOfLongTextsAgreeWithAPlainCount) {
    std::mt19937 random(13);
    // In "\r\r\n" the first carriage return stands alone and the second belongs to the line feed:
    // two line ends in three characters.
    const std::u16string patterns[] = {u"\n", u"\r\n", u"\r", u"\r\r\n", u"a\n"};
    for (const std::u16string& pattern : patterns) {
        for (std::size_t length : {2039u, 2040u, 2041u, 2047u, 2048u, 4100u, 9000u}) {
            std::u16string text;
            while (text.size() < length) text += pattern;
            // The cut can split a pair. "\r\n" repeated to 2039 characters ends in a carriage
            // return followed by the terminator, which counts by itself: 1019 pairs and one more
            // make 1020.
            text.resize(length);
            std::size_t expected = 0;
            for (std::size_t i = 0; i < text.size(); ++i)
                if (text[i] == u'\n' || (text[i] == u'\r' && text.c_str()[i + 1] != u'\n'))
                    ++expected;
            EXPECT_EQ(CountLineEnds(text.c_str(), text.c_str() + text.size()), expected)
                << text.size() << " " << pattern.size();
            // The same from a place inside the text, so that blocks are not aligned.
            const std::size_t from = random() % 7;
            // Counted afresh and not derived from the whole count. A start on the line feed of a
            // pair still counts that line feed, since a pair is counted at its second character.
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
    // The name has to end within the first 16 characters and the closing quote has to lie within
    // the first 32, both counted from p. The caller must keep 32 characters readable. An equals
    // sign at once is accepted as a name of length 0.
    std::size_t equals = 0;
    while (equals < 16 && p[equals] != u' ' && p[equals] != u'=') ++equals;
    if (equals == 16 || p[equals] != u'=' || p[equals + 1] != u'"') return false;
    // In a="xy" the equals sign is at 1 and the closing quote at 5, so the value has 5 - 1 - 2 = 2
    // characters. With a name of one character the longest value accepted has 28.
    std::size_t close = equals + 2;
    while (close < 32 && p[close] != u'"' && p[close] != u'\\' && p[close] != u'&' &&
           p[close] != escape)
        ++close;
    // A backslash, an ampersand or the escape before the closing quote refuses the attribute, as
    // does a quote beyond the window; found is left untouched then.
    if (close == 32 || p[close] != u'"') return false;
    found = {static_cast<std::uint32_t>(equals), static_cast<std::uint32_t>(close - equals - 2)};
    return true;
}

TEST(XmlScan, QuotedAttributeAgreesWithAPlainReading) {
    std::mt19937 random(13);
    // The backslash is a stop in any case, 0 stands for no further stop, and the hyphen adds one
    // that the random texts do contain.
    const char16_t escapes[] = {u'\\', 0, u'-'};
    int accepted = 0;
    for (char16_t escape : escapes) {
        const QuotedAttributeScanner scanner(escape);
        for (int round = 0; round < 20000; ++round) {
            // name="value" with random parts, then noise.
            std::u16string text = RandomText(random, random() % 12);
            // One text in four gets a space between the equals sign and the quote, a form that the
            // plain reading refuses.
            text += random() % 4 ? u"=\"" : u"= \"";
            text += RandomText(random, random() % 20);
            text += u'"';
            // The 40 characters of noise keep the whole window of 32 inside the text, however
            // short the random parts turn out.
            text += RandomText(random, 40);
            for (char16_t& c : text)
                if (c == u'\'' && random() % 2) c = u'z';
            QuotedAttribute expected{};
            QuotedAttribute found{};
            // The plain reading has no value for "no escape". It is given the quote instead, which
            // ends its loop anyway and so adds no stop.
            const bool plain = PlainQuotedAttribute(text.data(), escape ? escape : u'"', expected);
            ASSERT_EQ(scanner.Scan(text.data(), found), plain) << round;
            if (plain) {
                ++accepted;
                EXPECT_EQ(found.nameLength, expected.nameLength) << round;
                EXPECT_EQ(found.valueLength, expected.valueLength) << round;
            }
        }
    }
    // Lengths are compared only for accepted texts; without this floor the test could pass with
    // nearly every text refused.
    EXPECT_GT(accepted, 100);
}

TEST(XmlScan, BlankRunAgreesWithAPlainReading) {
    std::mt19937 random(14);
    const BlankRunScanner scanner;
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::u16string text;
        // Up to 17 blanks, so that runs also fill or pass the 16 characters that the scanner looks
        // at.
        const std::size_t blanks = random() % 18;
        for (std::size_t i = 0; i < blanks; ++i)
            text.push_back(u" \t\n\v\f\r\u2003x\b\x0e"[random() % (random() % 4 ? 6 : 10)]);
        text += RandomText(random, 20);
        // The result is the index of the tag's '<', which is also the length of the run: "\n  <"
        // gives 3 and a '<' at once gives 0. It stays -1 when another character comes first or 16
        // blanks pass without a '<'.
        int expected = -1;
        for (std::size_t i = 0; i < 16; ++i) {
            if (text[i] == u'<') {
                expected = static_cast<int>(i);
                break;
            }
            if (!IsSkipSpace(text[i])) break;
        }
        ASSERT_EQ(scanner.Scan(text.data()), expected) << round;
        // A run of length 0 counts as accepted too, since only -1 is a refusal.
        accepted += expected >= 0;
    }
    EXPECT_GT(accepted, 100);
}

// Random text of 7-bit characters over the same kind of alphabet.
std::string RandomBytes(std::mt19937& random, std::size_t length) {
    static const char alphabet[] = "ab= \"'\\&<>/\t\r\n\v\f-";
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(alphabet[random() % (sizeof alphabet - 1)]);
    return text;
}

std::u16string Widened(const std::string& bytes) {
    // Right for 7-bit text only: where char is signed, a byte above 127 would widen from a
    // negative number.
    return std::u16string(bytes.begin(), bytes.end());
}

// The forms for bytes give what the forms for UTF-16 give on the same text
// widened; those are checked against plain readings above.
TEST(XmlScan, ByteFormsAgreeWithTheWideForms) {
    std::mt19937 random(21);
    const Needles<4> wideNeedles({u'"', u'\\', u'&', u'\u2003'});
    // The last needle does not fit in a byte. The byte form has to take it and still stop at the
    // other three only.
    const Needles<4, char> byteNeedles({u'"', u'\\', u'&', u'\u2003'});
    const QuotedAttributeScanner<> wideQuoted(u'\\');
    const QuotedAttributeScanner<char> byteQuoted(u'\\');
    const BlankRunScanner<> wideBlanks;
    const BlankRunScanner<char> byteBlanks;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = RandomBytes(random, 80);
        // Plain random bytes seldom form an attribute or an indent, so some are planted. Three
        // characters replace three, which keeps the length at 80.
        if (round % 2) bytes.replace(random() % 20, 3, "a=\"");
        if (round % 3 == 0) bytes.replace(0, 3, "\n  ");
        const std::u16string wide = Widened(bytes);
        // Starts end at 39, which leaves at least 41 characters of the 80 for the windows read
        // from p and w.
        for (std::size_t from = 0; from < 40; ++from) {
            const char* p = bytes.data() + from;
            const char16_t* w = wide.data() + from;
            ASSERT_EQ(byteNeedles.Find(p, bytes.data() + bytes.size()) - bytes.data(),
                      wideNeedles.Find(w, wide.data() + wide.size()) - wide.data());
            QuotedAttribute a{}, b{};
            const bool quoted = wideQuoted.Scan(w, a);
            ASSERT_EQ(byteQuoted.Scan(p, b), quoted) << round << " " << from;
            if (quoted) {
                ASSERT_TRUE(a.nameLength == b.nameLength && a.valueLength == b.valueLength);
            }
            ASSERT_EQ(byteBlanks.Scan(p), wideBlanks.Scan(w)) << round << " " << from;
            ASSERT_EQ(CountLineEnds(p, bytes.data() + bytes.size()),
                      CountLineEnds(w, wide.data() + wide.size()));
        }
    }
}

// The attribute name="value" at p read one character at a time, as the
// careful reading takes the usual form, with no limit on its length.
bool PlainAttributeAt(const char* p, char escape, unsigned& nameLength, unsigned& valueLength) {
    // Both loops stop at the terminator, so an attribute that is never closed is refused and not
    // read past its text. An escape of 0 is again replaced by the quote, which adds no stop.
    unsigned equals = 0;
    while (p[equals] && p[equals] != ' ' && p[equals] != '=') ++equals;
    if (p[equals] != '=' || p[equals + 1] != '"') return false;
    unsigned close = equals + 2;
    while (p[close] && p[close] != '"' && p[close] != '\\' && p[close] != '&' &&
           p[close] != (escape ? escape : '"'))
        ++close;
    if (p[close] != '"') return false;
    nameLength = equals;
    valueLength = close - equals - 2;
    return true;
}

// Every attribute that a run reports is the one that the careful reading
// takes at its place, the next starts one space after it, and the form
// with AVX2 reports what the form without it does.
TEST(XmlScan, AttributeRunsAreQuotedAttributesOneSpaceApart) {
    std::mt19937 random(22);
    struct Found {
        unsigned name, nameLength, value, valueLength;
        bool operator==(const Found&) const = default;
    };
    const char escapes[] = {'\\', 0, '-'};
    int runs = 0;
    for (char escape : escapes) {
        const AttributeRunScanner plain(static_cast<char16_t>(escape), false);
        // Where HasAvx2 says no, both scanners are built alike and the comparison between them
        // holds by itself.
        const AttributeRunScanner avx2(static_cast<char16_t>(escape), HasAvx2());
        for (int round = 0; round < 4000; ++round) {
            // Attributes of random lengths, now and then broken.
            std::string text;
            while (text.size() < 200) {
                // Names have 1 to 9 characters and values 0 to 29, so an attribute takes from 4 to
                // 41 characters and falls across block borders at changing places.
                text += std::string(1 + random() % 9, 'n');
                text += "=\"" + std::string(random() % 30, 'v') + "\"";
                text += random() % 8 ? " " : random() % 2 ? "  " : "/>";
                // Overwrites any character written so far, so a run can break in a name, in a
                // value or at a quote as well as between attributes.
                if (random() % 12 == 0) text[random() % text.size()] = "\\&'\"= \t>"[random() % 8];
            }
            // The text has at least 264 characters with this tail, so 64 stay readable beyond the
            // larger of the two limits below.
            text += std::string(64, ' ');
            for (std::ptrdiff_t available : {std::ptrdiff_t(64), std::ptrdiff_t(200)}) {
                std::vector<Found> a, b;
                const auto collect = [](std::vector<Found>& to) {
                    return [&to](unsigned n, unsigned nl, unsigned v, unsigned vl) {
                        to.push_back({n, nl, v, vl});
                    };
                };
                const unsigned done = plain.Read(text.data(), available, collect(a));
                ASSERT_EQ(avx2.Read(text.data(), available, collect(b)), done);
                ASSERT_EQ(a, b);
                ASSERT_LE(done, static_cast<unsigned>(available));
                unsigned next = 0;
                for (const Found& f : a) {
                    ASSERT_EQ(f.name, next) << round;
                    unsigned nameLength = 0, valueLength = 0;
                    ASSERT_TRUE(
                        PlainAttributeAt(text.data() + f.name, escape, nameLength, valueLength))
                        << round;
                    ASSERT_EQ(f.nameLength, nameLength);
                    ASSERT_EQ(f.value, f.name + nameLength + 2);
                    ASSERT_EQ(f.valueLength, valueLength);
                    // Past the value come its quote and one space. For n="vv" at 0 the value
                    // starts at 3 with length 2, and the next attribute has to start at 7.
                    next = f.value + f.valueLength + 2;
                    ++runs;
                }
                if (!a.empty()) {
                    // The part reported as done must reach past the last closing quote, 6 in the
                    // example above; whether it takes in the space after it is left open.
                    ASSERT_GE(done, a.back().value + a.back().valueLength + 1);
                }
            }
        }
    }
    EXPECT_GT(runs, 10000);
}

// The one pass over a text of bytes: length, line feeds and carriage
// returns, or nothing for a byte above 127, at every alignment and with
// and without AVX2.
TEST(XmlScan, AsciiScanAgreesWithAPlainReading) {
    std::mt19937 random(23);
    // Static, so bytes of earlier rounds remain behind this round's terminator, some of them above
    // 127; they must not change the result. The highest index written is 1062, so a zero always
    // follows and the plain loops end.
    alignas(64) static char buffer[1200];
    for (int round = 0; round < 400; ++round) {
        const std::size_t start = random() % 64;
        const std::size_t length = random() % 1000;
        for (std::size_t i = 0; i < length; ++i) buffer[start + i] = "ab\n<\r "[random() % 6];
        buffer[start + length] = 0;
        // The place may be that of the terminator. The high byte then lies just outside the
        // shorter of the two ranges tried below, and the scan has to refuse the text all the same.
        if (round % 4 == 1)
            buffer[start + random() % (length + 1)] = static_cast<char>(0x80 + random() % 128);
        // An early zero ends the text there, and what follows it must not be counted.
        if (round % 4 == 2) buffer[start + random() % (length + 1)] = 0;
        std::optional<AsciiText> expected = AsciiText{};
        for (const char* c = buffer + start;; ++c) {
            if (*c == 0) break;
            if (static_cast<unsigned char>(*c) > 127) {
                expected.reset();
                break;
            }
            expected->length++;
            expected->lineEnds += *c == '\n' || (*c == '\r' && c[1] != '\n');
        }
        // The plain counts below run up to the first zero whatever the bytes are, as the last
        // argument of true asks of the scan.
        for (ScanForm form : {ScanForm::Portable, ScanForm::Sse2, BestScanForm()}) {
            // Bytes above 127 read as any other.
            std::size_t end = 0;
            std::size_t lineEnds = 0;
            for (const char* c = buffer + start; *c; ++c, ++end)
                lineEnds += *c == '\n' || (*c == '\r' && c[1] != '\n');
            const std::optional<AsciiText> any =
                ScanAsciiText(buffer + start, length + 1, form, true);
            ASSERT_TRUE(any.has_value()) << round;
            EXPECT_EQ(any->length, end) << round;
            EXPECT_EQ(any->lineEnds, lineEnds) << round;
            // With the terminator in the range, and without it.
            for (std::size_t size : {length + 1, length}) {
                // The length expected is the same for both sizes, the distance to the zero.
                const std::optional<AsciiText> found = ScanAsciiText(buffer + start, size, form);
                ASSERT_EQ(found.has_value(), expected.has_value()) << round;
                if (!found) continue;
                EXPECT_EQ(found->length, expected->length) << round;
                EXPECT_EQ(found->lineEnds, expected->lineEnds) << round;
            }
        }
    }
}

TEST(XmlScan, WideningAsciiWritesExactlyTheRange) {
    std::mt19937 random(24);
    for (ScanForm form : {ScanForm::Portable, ScanForm::Sse2, BestScanForm()}) {
        for (std::size_t count = 0; count <= 100; ++count) {
            std::string bytes = RandomBytes(random, count);
            // RandomBytes never yields '#', so a character written before or after the range shows
            // up in one of the two margins of four. A count of 0 must leave all eight as they are.
            std::u16string out(count + 8, u'#');
            WidenAscii(bytes.data(), count, out.data() + 4, form);
            EXPECT_EQ(out.substr(4, count), Widened(bytes)) << count;
            EXPECT_EQ(out.substr(0, 4), u"####");
            EXPECT_EQ(out.substr(4 + count), u"####");
        }
    }
}

TEST(XmlScan, IndentRunsAreALineEndSpacesAndATag) {
    struct Case {
        const char* text;
        // Length of the line end and the spaces before the tag, 1 + 4 = 5 in the first case; 0
        // means that the text is refused.
        int length;
        // The view is of wide characters while the text is bytes, so it cannot point into the text
        // and is compared by content.
        const char16_t* view;
    };
    const Case cases[] = {
        {"\n    <a>            ", 5, u"\n    "},
        {"\r\n  <a>            ", 4, u"\r\n  "},
        {"\n<a>                ", 1, u"\n"},
        {"\n              x<a> ", 0, nullptr},  // not only spaces
        {"\n               <a> ", 0, nullptr},  // '<' beyond the 16 bytes
        {" \n   <a>            ", 0, nullptr},  // starts with a space
        {"\n \t  <a>           ", 0, nullptr},  // a tab
        {"<a>                 ", 0, nullptr},   // no run at all
        {"\r   <a>             ", 0, nullptr},  // a lone carriage return
    };
    for (const Case& c : cases) {
        const char16_t* view = nullptr;
        ASSERT_EQ(IndentRun(c.text, view), c.length) << c.text;
        if (c.length) {
            EXPECT_EQ(std::u16string_view(view, static_cast<std::size_t>(c.length)), c.view);
        }
    }
}

}  // namespace
