// The host's conversions through a named code page, and its command-line
// prompts answered by the words after a command's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/editor.h"
#include "host/files.h"
#include "standin/core/command_words.h"

namespace {

TEST(CodePages, BytesOfEachPageAndBackAgain) {
    struct {
        std::uint32_t codePage;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {1252, "\x80\xDF", u"\u20ac\u00df"},
        {28591, "\xA4\xDF", u"\u00a4\u00df"},
        {28605, "\xA4\xA6\xBC\xDF", u"\u20ac\u0160\u0152\u00df"},
        {20127, "Az", u"Az"},
        {65001, "\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u20ac\U0001F600"},
        {1200, std::string("A\0\xAC\x20", 4), u"A\u20ac"},
        {1201, std::string("\0A\x20\xAC", 4), u"A\u20ac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_TRUE(TvIsValidCodePage(c.codePage));
        std::u16string text;
        ASSERT_EQ(TvMultiByteToWide(c.codePage, c.bytes, true, &text), TvCodePageOk);
        EXPECT_EQ(text, c.text);
        std::string bytes;
        bool lossy = true;
        ASSERT_EQ(TvWideToMultiByte(c.codePage, c.text, &bytes, &lossy), TvCodePageOk);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_FALSE(lossy);
    }
}

TEST(CodePages, UndefinedBytesAndMissingCharactersAreToldApart) {
    std::u16string text = u"untouched";
    EXPECT_EQ(TvMultiByteToWide(65001, "\xC3", true, &text), TvCodePageInvalidBytes);
    EXPECT_EQ(TvMultiByteToWide(20127, "\xC3", true, &text), TvCodePageInvalidBytes);
    EXPECT_EQ(TvMultiByteToWide(1200, "A", true, &text), TvCodePageInvalidBytes);
    EXPECT_EQ(text, u"untouched");
    EXPECT_EQ(TvMultiByteToWide(65001, "a\xC3", false, &text), TvCodePageOk);
    EXPECT_EQ(text, u"a\ufffd");
    EXPECT_EQ(TvMultiByteToWide(866, "a", false, &text), TvCodePageUnknown);
    EXPECT_FALSE(TvIsValidCodePage(866));
    std::string bytes;
    bool lossy = false;
    EXPECT_EQ(TvWideToMultiByte(1252, u"\u03a9", &bytes, &lossy), TvCodePageOk);
    EXPECT_EQ(bytes, "?");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(TvWideToMultiByte(28605, u"\u00a4", &bytes, &lossy),
              TvCodePageOk);  // replaced by the euro sign there
    EXPECT_TRUE(lossy);
}

TEST(CommandPrompts, WordsAnswerInOrderAndKeywordsMatchByPrefix) {
    const std::vector<std::u16string> networks = {u"Site Drainage", u"Northfield Estate",
                                                  u"North Spur"};
    struct {
        const char16_t* word;
        int status;
        const char16_t* keyword;
    } cases[] = {
        {u"northfield estate", kRtNorm, u"Northfield Estate"},
        {u"Site", kRtNorm, u"Site Drainage"},
        {u"Northf", kRtNorm, u"Northfield Estate"},
        {u"North", kRtError, u""},  // two keywords begin so
        {u"Elsewhere", kRtError, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word)));
        standin::SetCommandWords({c.word});
        std::u16string answer;
        EXPECT_EQ(tvedGetKeyword(u"Network", networks, &answer), c.status);
        EXPECT_EQ(answer, c.keyword);
    }
    standin::SetCommandWords({u"out file.xml", u"next"});
    std::u16string text;
    EXPECT_EQ(tvedGetString(0, u"File", &text), kRtNorm);
    EXPECT_EQ(text, u"out");
    EXPECT_EQ(standin::CommandWordsTaken(), 1u);
    EXPECT_EQ(standin::TakeUnusedCommandWords(), std::vector<std::u16string>{u"next"});
    // No words left and no driver to ask: the prompt is cancelled.
    EXPECT_EQ(tvedGetString(1, u"File", &text), kRtCan);
    EXPECT_EQ(text, u"out");
}

}  // namespace
