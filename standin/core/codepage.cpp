// Code-page conversion between bytes and wide text.
#include "standin/core/codepage.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/files.h"
#include "standin/console.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace standin {
namespace {

// Windows-1252 in 0x80-0x9F; the five bytes it leaves undefined map to the
// control characters of the same value, as the system's conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character of every byte of a single-byte code page.
struct ByteTable {
    char16_t map[256];
};

constexpr ByteTable MakeTable(bool cp1252) {
    ByteTable table{};
    for (int b = 0; b < 256; ++b)
        table.map[b] =
            cp1252 && b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
    return table;
}

constexpr ByteTable kCp1252 = MakeTable(true);
constexpr ByteTable kLatin1 = MakeTable(false);

// ISO 8859-15 is ISO 8859-1 with eight characters replaced.
struct ByteChange {
    unsigned char byte;
    char16_t character;
};
constexpr ByteChange kLatin9Changes[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

constexpr ByteTable MakeLatin9() {
    ByteTable table = MakeTable(false);
    for (const ByteChange& change : kLatin9Changes) table.map[change.byte] = change.character;
    return table;
}

constexpr ByteTable kLatin9 = MakeLatin9();

// Widens count bytes through the table into out. Runs of ASCII bytes, which every
// supported page maps to themselves, are widened sixteen at a time where
// the processor allows it.
void Widen(const unsigned char* in, std::size_t count, const ByteTable& table, char16_t* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(block) != 0) {
            for (std::size_t k = i; k < i + 16; ++k) out[k] = table.map[in[k]];
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(block, zero));
    }
#endif
    for (; i < count; ++i) out[i] = table.map[in[i]];
}

// Characters widened into the stack buffer at a time.
constexpr std::size_t kWidenBlock = 2048;

// Asks the system to back the whole huge pages inside a large block, not
// yet touched, with huge pages: a text of tens of megabytes then costs a
// few page faults instead of thousands. Only advice; nothing changes when
// the system declines.
void AdviseLargePages(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHuge - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

std::uint32_t InitialCodePage() {
    const char* env = std::getenv("TELVANE_CODEPAGE");
    if (!env || !*env) return 1252;
    char* end = nullptr;
    unsigned long value = std::strtoul(env, &end, 10);
    if (end && *end == '\0' && value <= 0xFFFFFFFFul &&
        IsSupportedCodePage(static_cast<std::uint32_t>(value)))
        return static_cast<std::uint32_t>(value);
    std::string line = std::string("telvane: TELVANE_CODEPAGE=") + env +
                       " is not supported (1252, 28591, 28605, 65001); using 1252\n";
    ConsoleError(line);
    return 1252;
}

std::atomic<std::uint32_t>& Current() {
    static std::atomic<std::uint32_t> current{InitialCodePage()};
    return current;
}

}  // namespace

bool IsSupportedCodePage(std::uint32_t codePage) {
    return codePage == 1252 || codePage == 28591 || codePage == 28605 || codePage == 65001;
}

bool IsConvertibleCodePage(std::uint32_t codePage) {
    return IsSupportedCodePage(codePage) || codePage == 20127 || codePage == 1200 ||
           codePage == 1201;
}

bool SetAnsiCodePage(std::uint32_t codePage) {
    if (!IsSupportedCodePage(codePage)) return false;
    Current() = codePage;
    return true;
}

std::u16string DecodeCodePage(std::string_view bytes, std::uint32_t codePage) {
    if (codePage == 65001) return FromUtf8(bytes);
    const ByteTable& table = codePage == 1252 ? kCp1252 : codePage == 28605 ? kLatin9 : kLatin1;
    // The result is sized once and filled block by block from a buffer
    // that stays in the cache, so that its memory is written once (not
    // cleared first and then written).
    std::u16string out;
    out.reserve(bytes.size());
    AdviseLargePages(out.data(), bytes.size() * sizeof(char16_t));
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t block[kWidenBlock];
    for (std::size_t at = 0; at < bytes.size(); at += kWidenBlock) {
        const std::size_t count = std::min(kWidenBlock, bytes.size() - at);
        Widen(in + at, count, table, block);
        out.append(block, count);
    }
    return out;
}

std::string EncodeCodePage(std::u16string_view text, std::uint32_t codePage) {
    if (codePage == 65001) {
        // Lone surrogates cannot be held by UTF-8.
        std::u16string clean(text);
        for (std::size_t i = 0; i < clean.size(); ++i) {
            char16_t c = clean[i];
            bool high = c >= 0xD800 && c <= 0xDBFF;
            bool low = c >= 0xDC00 && c <= 0xDFFF;
            if (high && i + 1 < clean.size() && clean[i + 1] >= 0xDC00 && clean[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            if (high || low) clean[i] = u'?';
        }
        return ToUtf8(clean);
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        char b = '?';
        if (codePage == 28605 && c >= 0x80) {
            bool changed = false;
            for (const ByteChange& change : kLatin9Changes) {
                if (change.character == c) b = static_cast<char>(change.byte);
                if (change.byte == c) changed = true;
            }
            if (c <= 0xFF && !changed) b = static_cast<char>(c);
        } else if (c < 0x80 || (c <= 0xFF && (codePage == 28591 || c >= 0xA0))) {
            b = static_cast<char>(c);
        } else if (codePage == 1252) {
            for (int k = 0; k < 32; ++k)
                if (kCp1252High[k] == c) {
                    b = static_cast<char>(0x80 + k);
                    break;
                }
        }
        // A surrogate pair is one character: one '?'.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        out += b;
    }
    return out;
}

}  // namespace standin

namespace standin {
namespace {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF).
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const int len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<std::size_t>(len) > text.size()) return false;
        char32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len; ++k) {
            const auto t = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000) ||
            c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        out += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    if (bytes.size() % 2 != 0) out += char16_t(0xFFFD);
    return out;
}

std::string EncodeUtf16(std::u16string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

}  // namespace
}  // namespace standin

bool TvIsValidCodePage(std::uint32_t codePage) { return standin::IsConvertibleCodePage(codePage); }

int TvMultiByteToWide(std::uint32_t codePage, std::string_view bytes, bool strict,
                      std::u16string* text) {
    if (!standin::IsConvertibleCodePage(codePage)) return TvCodePageUnknown;
    if (codePage == 1200 || codePage == 1201) {
        if (strict && bytes.size() % 2 != 0) return TvCodePageInvalidBytes;
        *text = standin::DecodeUtf16(bytes, codePage == 1201);
        return TvCodePageOk;
    }
    if (codePage == 20127) {
        std::u16string out(bytes.size(), u'\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b >= 0x80 && strict) return TvCodePageInvalidBytes;
            out[i] = b >= 0x80 ? char16_t(0xFFFD) : char16_t(b);
        }
        *text = std::move(out);
        return TvCodePageOk;
    }
    if (codePage == 65001 && strict && !standin::IsValidUtf8(bytes)) return TvCodePageInvalidBytes;
    *text = standin::DecodeCodePage(bytes, codePage);
    return TvCodePageOk;
}

int TvWideToMultiByte(std::uint32_t codePage, std::u16string_view text, std::string* bytes,
                      bool* lossy) {
    if (!standin::IsConvertibleCodePage(codePage)) return TvCodePageUnknown;
    if (codePage == 1200 || codePage == 1201) {
        *bytes = standin::EncodeUtf16(text, codePage == 1201);
        if (lossy) *lossy = false;
        return TvCodePageOk;
    }
    std::string out;
    if (codePage == 20127) {
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            out += c < 0x80 ? static_cast<char>(c) : '?';
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF)
                ++i;
        }
    } else {
        out = standin::EncodeCodePage(text, codePage);
    }
    // A '?' that the text does not hold at the same place marks a loss; the
    // conversion keeps one byte per character except for UTF-8 and pairs.
    if (lossy) {
        std::u16string back;
        TvMultiByteToWide(codePage, out, false, &back);
        *lossy = back != text;
    }
    *bytes = std::move(out);
    return TvCodePageOk;
}

std::uint32_t TvAnsiCodePage() { return standin::Current().load(); }

std::u16string TvAnsiToWide(std::string_view bytes) {
    return standin::DecodeCodePage(bytes, TvAnsiCodePage());
}

std::string TvWideToAnsi(std::u16string_view text) {
    return standin::EncodeCodePage(text, TvAnsiCodePage());
}
