// Widening of ANSI bytes in bulk: every byte of each single-byte page, and
// long texts that mix ASCII runs and other bytes across every block and
// piece boundary (a text large enough for huge pages too), give what each
// byte gives on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "standin/core/codepage.h"

namespace {

const std::uint32_t kSingleBytePages[] = {1252, 28591};

TEST(AnsiWidening, EveryByteOfEachSingleBytePage) {
    for (std::uint32_t page : kSingleBytePages) {
        std::string all;
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
        const std::u16string wide = standin::DecodeCodePage(all, page);
        ASSERT_EQ(wide.size(), 256u) << page;
        for (int b = 0; b < 256; ++b) {
            const bool ownValue = b < 0x80 || b >= 0xA0 || page == 28591;
            if (ownValue) {
                EXPECT_EQ(wide[b], static_cast<char16_t>(b)) << page << " byte " << b;
            }
            // Each character goes back to its byte.
            EXPECT_EQ(standin::EncodeCodePage(wide.substr(b, 1), page), all.substr(b, 1))
                << page << " byte " << b;
        }
    }
    EXPECT_EQ(standin::DecodeCodePage("\x80\x9F", 1252), u"\u20ac\u0178");
    EXPECT_EQ(standin::DecodeCodePage("", 1252), u"");
}

TEST(AnsiWidening, MixedTextsAgreeWithByteByByte) {
    std::mt19937 random(7);
    for (std::uint32_t page : kSingleBytePages) {
        for (std::size_t length :
             {1u, 15u, 16u, 17u, 31u, 33u, 4095u, 4096u, 4097u, 12345u, 2100000u}) {
            std::string bytes;
            while (bytes.size() < length) {
                // Runs of ASCII of random length, then a few other bytes.
                std::size_t run = random() % 40;
                for (std::size_t i = 0; i < run && bytes.size() < length; ++i)
                    bytes.push_back(static_cast<char>(0x20 + random() % 0x5F));
                std::size_t high = random() % 3;
                for (std::size_t i = 0; i < high && bytes.size() < length; ++i)
                    bytes.push_back(static_cast<char>(0x80 + random() % 0x80));
            }
            std::u16string expected;
            for (char b : bytes) expected += standin::DecodeCodePage(std::string(1, b), page);
            EXPECT_EQ(standin::DecodeCodePage(bytes, page), expected)
                << page << " length " << length;
        }
    }
}

}  // namespace
