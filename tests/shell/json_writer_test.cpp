// The JSON writer: escaping of every character JSON restricts, UTF-16 to
// UTF-8 with unpaired surrogates replaced, numbers that read back exactly,
// the layout of nested values, and calls that do not fit the structure.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/json_writer.h"

namespace {

using json = nlohmann::json;

// Writes one string as the whole document and returns it with the writer's final line feed. The
// check is EXPECT because ASSERT cannot be used in a function that returns a value; after a
// failure the text is still returned.
std::string StringValue(std::u16string_view text) {
    JsonWriter w;
    w.String(text);
    EXPECT_TRUE(w.Complete());
    return w.Text();
}

TEST(JsonWriterTest, StringsAreEscapedAndConvertedToUtf8) {
    struct Case {
        const char* desc;
        std::u16string text;
        std::string written;  // without the final line feed
    };
    const Case cases[] = {
        {"plain", u"MH1", "\"MH1\""},
        {"empty", u"", "\"\""},
        {"quote and backslash", u"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"short escapes", u"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"other control characters", std::u16string(u"\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {"NUL inside", std::u16string(u"a\0b", 3), "\"a\\u0000b\""},
        {"slash and DEL stay", u"a/b\x7f", "\"a/b\x7f\""},
        {"Latin-1 and Greek", u"\u00e9\u03a9", "\"\xc3\xa9\xce\xa9\""},
        {"three bytes", u"\u20ac", "\"\xe2\x82\xac\""},
        {"surrogate pair", u"\U0001F600", "\"\xf0\x9f\x98\x80\""},
        {"lone high surrogate", std::u16string(1, char16_t(0xD800)) + u"x", "\"\xef\xbf\xbdx\""},
        {"lone low surrogate", std::u16string(1, char16_t(0xDC00)), "\"\xef\xbf\xbd\""},
        {"high surrogate at the end", u"x" + std::u16string(1, char16_t(0xDBFF)),
         "\"x\xef\xbf\xbd\""},
    };
    for (const Case& c : cases) {
        const std::string text = StringValue(c.text);
        EXPECT_EQ(text, c.written + "\n") << c.desc;
        // With exceptions turned off the parser returns a discarded value, so a bad text fails
        // under its case's description instead of throwing out of the loop.
        const json parsed = json::parse(text, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << c.desc;
        EXPECT_EQ(parsed.get<std::string>(), json::parse(c.written).get<std::string>()) << c.desc;
    }
}

TEST(JsonWriterTest, NumbersReadBackExactlyWhateverTheLocale) {
    // A locale with a decimal comma, where one is installed.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the buffer the pointer refers to.
    const std::string saved = previous ? previous : "C";
    // Returns null and changes nothing where this locale is not installed; the values are then
    // checked under the current one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const double values[] = {
        0,         -0.0,      1200,   0.1,    -9.35,
        1e-300,    1.5e300,   8.1875, 102.08, std::numeric_limits<double>::max(),
        1.0 / 3.0, 12345678.9};
    for (double v : values) {
        JsonWriter w;
        w.Number(v);
        ASSERT_TRUE(w.Complete()) << v;
        // A single number has no separators, so a comma here could only be the locale's decimal
        // mark, as in 0,1 for 0.1.
        EXPECT_EQ(w.Text().find(','), std::string::npos) << w.Text();
        const json parsed = json::parse(w.Text(), nullptr, false);
        ASSERT_TRUE(parsed.is_number()) << w.Text();
        // Compared without tolerance: enough digits must be written for the parser to arrive at
        // the same double.
        EXPECT_EQ(parsed.get<double>(), v) << w.Text();
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// JSON has no notation for NaN or the infinities. The writer puts null in their place and counts
// the call as a proper value, so the text is still complete.
TEST(JsonWriterTest, NumbersJsonCannotHoldAreNull) {
    for (double v : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        JsonWriter w;
        w.Number(v);
        EXPECT_TRUE(w.Complete());
        EXPECT_EQ(w.Text(), "null\n");
    }
    JsonWriter w;
    // The magnitude of this value is one more than the largest int64_t, so it cannot be negated
    // within the type before its digits are written.
    w.Integer(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(w.Text(), "-9223372036854775808\n");
}

TEST(JsonWriterTest, NestedValuesAreIndentedByTwoSpaces) {
    JsonWriter w;
    w.BeginObject();
    w.Key(u"version");
    w.Integer(1);
    w.Key(u"items");
    // The array is itself the value of "items". Its elements take no keys and stand at four
    // spaces, two for each of the two open containers.
    w.BeginArray();
    w.BeginObject();
    w.Key(u"exact");
    w.Bool(false);
    w.Key(u"size");
    w.Null();
    w.EndObject();
    w.Number(2.5);
    w.EndArray();
    w.Key(u"empty object");
    // A container ended with nothing in it stays on the line of its key, as {} or [].
    w.BeginObject();
    w.EndObject();
    w.Key(u"empty array");
    w.BeginArray();
    w.EndArray();
    w.EndObject();

    ASSERT_TRUE(w.Complete());
    EXPECT_EQ(w.Text(),
              "{\n"
              "  \"version\": 1,\n"
              "  \"items\": [\n"
              "    {\n"
              "      \"exact\": false,\n"
              "      \"size\": null\n"
              "    },\n"
              "    2.5\n"
              "  ],\n"
              "  \"empty object\": {},\n"
              "  \"empty array\": []\n"
              "}\n");
    EXPECT_FALSE(json::parse(w.Text(), nullptr, false).is_discarded());
}

// A call that does not fit adds nothing to the text, yet Complete() stays false even if later
// calls close the structure properly. The first and last cases contain no wrong call: they are
// incomplete because no top-level value was finished.
TEST(JsonWriterTest, CallsThatDoNotFitAreLeftOutAndMarkTheTextIncomplete) {
    struct Case {
        const char* desc;
        void (*calls)(JsonWriter&);
        std::string text;
    };
    const Case cases[] = {
        {"nothing written", [](JsonWriter&) {}, ""},
        {"value without its key",
         [](JsonWriter& w) {
             w.BeginObject();
             w.Integer(1);
             w.EndObject();
         },
         "{}\n"},
        {"key outside an object",
         [](JsonWriter& w) {
             w.BeginArray();
             w.Key(u"k");
             w.EndArray();
         },
         "[]\n"},
        {"two keys in a row",
         [](JsonWriter& w) {
             w.BeginObject();
             w.Key(u"a");
             // The second key is dropped and "a" stays pending, so the 1 that follows belongs to
             // "a".
             w.Key(u"b");
             w.Integer(1);
             w.EndObject();
         },
         "{\n  \"a\": 1\n}\n"},
        {"end of the wrong kind",
         [](JsonWriter& w) {
             w.BeginArray();
             // Leaves the array open, which is why the EndArray after it still closes it.
             w.EndObject();
             w.EndArray();
         },
         "[]\n"},
        {"second top-level value",
         [](JsonWriter& w) {
             w.Integer(1);
             w.Integer(2);
         },
         "1\n"},
        {"container left open",
         [](JsonWriter& w) {
             // The line break before the bracket and the final line feed come with EndArray, so
             // the expected text stops right after the 1.
             w.BeginArray();
             w.Integer(1);
         },
         "[\n  1"},
    };
    for (const Case& c : cases) {
        JsonWriter w;
        c.calls(w);
        EXPECT_FALSE(w.Complete()) << c.desc;
        EXPECT_EQ(w.Text(), c.text) << c.desc;
    }
}

TEST(JsonWriterTest, Utf8FromUtf16ReplacesOnlyUnpairedSurrogates) {
    EXPECT_EQ(Utf8FromUtf16(u"a\u00e9\U0001F600"), "a\xc3\xa9\xf0\x9f\x98\x80");
    // Low half before high half: neither completes a pair, so each is replaced separately and two
    // U+FFFD come out.
    const std::u16string reversedPair = {char16_t(0xDE00), char16_t(0xD83D)};
    EXPECT_EQ(Utf8FromUtf16(reversedPair), "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(Utf8FromUtf16(u""), "");
}

}  // namespace
