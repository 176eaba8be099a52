#pragma once
// Character tests and scanning loops of the XML parser. A scan looks for the
// first of a few characters and compares eight characters at a time where
// the processor allows it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cwctype>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XMLSCAN_HAS_ASAN 1
#endif
#endif
#ifndef XMLSCAN_HAS_ASAN
#define XMLSCAN_HAS_ASAN 0
#endif

namespace xmlscan {

// Whitespace skipped between tokens: exactly these six characters.
inline bool IsSkipSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Whitespace for trimming and blank tests: the platform's wide class. The
// six characters above are in it in every locale and the printable ASCII
// characters are not, so only the others are asked of the platform.
inline bool IsWideSpace(char16_t c)
{
    if (IsSkipSpace(c))
        return true;
    if (c > u' ' && c < 0x7F)
        return false;
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

inline const char16_t* SkipSpace(const char16_t* p)
{
    while (IsSkipSpace(*p))
        ++p;
    return p;
}

// A set of N characters looked for together.
template <std::size_t N>
class Needles {
public:
    explicit Needles(const std::array<char16_t, N>& chars) : chars_(chars)
    {
#if defined(__SSE2__)
        for (std::size_t i = 0; i < N; ++i)
            wide_[i] = _mm_set1_epi16(static_cast<short>(chars[i]));
#endif
    }

    bool Has(char16_t c) const
    {
        for (char16_t n : chars_)
            if (c == n)
                return true;
        return false;
    }

    // The first position in [p, end) holding one of the characters, or end.
    const char16_t* Find(const char16_t* p, const char16_t* end) const
    {
#if defined(__SSE2__)
        // Sixteen characters a step, so that a name or value of up to
        // sixteen characters is found with one test.
        while (end - p >= 16) {
            const unsigned mask = Matches(p) | (Matches(p + 8) << 16);
            if (mask)
                return p + (__builtin_ctz(mask) >> 1);
            p += 16;
        }
        if (end - p >= 8) {
            const unsigned mask = Matches(p);
            if (mask)
                return p + (__builtin_ctz(mask) >> 1);
            p += 8;
        }
#endif
        while (p < end && !Has(*p))
            ++p;
        return p;
    }

private:
#if defined(__SSE2__)
    // Two bits per character of the eight at p that is one of the set.
    unsigned Matches(const char16_t* p) const
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_cmpeq_epi16(block, wide_[0]);
        for (std::size_t i = 1; i < N; ++i)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wide_[i]));
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    }
#endif

    std::array<char16_t, N> chars_;
#if defined(__SSE2__)
    __m128i wide_[N];
#endif
};

// The common attribute form name="value" read from one window of 32
// characters, so that name and value are found with one round of tests:
// the name runs to the first blank or '=', which must be '=' followed by a
// double quote, and the value runs to the next double quote with no
// backslash, '&' or escape character before it. Anything else is left to
// the careful reading.
struct QuotedAttribute {
    std::uint32_t nameLength;   // the '=' is at p + nameLength
    std::uint32_t valueLength;  // the value starts at p + nameLength + 2
};

class QuotedAttributeScanner {
public:
    static constexpr std::ptrdiff_t kWindow = 32;

    explicit QuotedAttributeScanner(char16_t escapeChar)
    {
#if defined(__SSE2__)
        space_ = _mm_set1_epi16(u' ');
        equals_ = _mm_set1_epi16(u'=');
        quote_ = _mm_set1_epi16(u'"');
        backslash_ = _mm_set1_epi16(u'\\');
        ampersand_ = _mm_set1_epi16(u'&');
        escape_ = _mm_set1_epi16(static_cast<short>(escapeChar ? escapeChar : u'"'));
#else
        (void)escapeChar;
#endif
    }

    // True with the lengths when the kWindow characters at p, all before
    // the end of the text, hold such an attribute.
    bool Scan(const char16_t* p, QuotedAttribute& found) const
    {
#if defined(__SSE2__)
        const auto* at = reinterpret_cast<const __m128i*>(p);
        const __m128i b0 = _mm_loadu_si128(at);
        const __m128i b1 = _mm_loadu_si128(at + 1);
        const __m128i b2 = _mm_loadu_si128(at + 2);
        const __m128i b3 = _mm_loadu_si128(at + 3);
        // Only tests of the blocks decide, so that no character is read
        // again at a place found on the way.
        const std::uint32_t spaces = Mask(Equal(b0, space_), Equal(b1, space_));
        const std::uint32_t equalSigns = Mask(Equal(b0, equals_), Equal(b1, equals_));
        const std::uint32_t quotes =
            Mask(Equal(b0, quote_), Equal(b1, quote_)) | (Mask(Equal(b2, quote_), Equal(b3, quote_)) << 16);
        const std::uint32_t others =
            Mask(OtherStop(b0), OtherStop(b1)) | (Mask(OtherStop(b2), OtherStop(b3)) << 16);
        const std::uint32_t nameEnds = spaces | equalSigns;
        // The name ends at an '=' within 16 characters, and a quote follows.
        if (!(nameEnds & equalSigns & (0u - nameEnds)))
            return false;
        const unsigned equals = static_cast<unsigned>(__builtin_ctz(nameEnds));
        const unsigned start = equals + 2;  // at most 17
        if (!((quotes >> (equals + 1)) & 1))
            return false;
        // The value ends at a quote with nothing to decode before it.
        const std::uint32_t after = (quotes | others) >> start;
        if (!after)
            return false;
        const unsigned close = start + static_cast<unsigned>(__builtin_ctz(after));
        if (!((quotes >> close) & 1))
            return false;
        found.nameLength = equals;
        found.valueLength = close - start;
        return true;
#else
        (void)p;
        (void)found;
        return false;
#endif
    }

private:
#if defined(__SSE2__)
    static __m128i Equal(__m128i block, __m128i wanted) { return _mm_cmpeq_epi16(block, wanted); }
    __m128i OtherStop(__m128i block) const
    {
        const __m128i backslashOrAmpersand =
            _mm_or_si128(_mm_cmpeq_epi16(block, backslash_), _mm_cmpeq_epi16(block, ampersand_));
        return _mm_or_si128(backslashOrAmpersand, _mm_cmpeq_epi16(block, escape_));
    }
    // One bit per character of two blocks of tests.
    static std::uint32_t Mask(__m128i low, __m128i high)
    {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    }

    __m128i space_, equals_, quote_, backslash_, ampersand_, escape_;
#endif
};

// A text run of blanks up to the next '<', the usual run between tags:
// the length of the run when the 16 characters at p (all before the end
// of the text) hold a '<' with only the six blank characters before it,
// otherwise -1.
class BlankRunScanner {
public:
    static constexpr std::ptrdiff_t kWindow = 16;

    int Scan(const char16_t* p) const
    {
#if defined(__SSE2__)
        const auto* at = reinterpret_cast<const __m128i*>(p);
        const __m128i b0 = _mm_loadu_si128(at);
        const __m128i b1 = _mm_loadu_si128(at + 1);
        const __m128i lt = _mm_set1_epi16(u'<');
        const unsigned tags = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(b0, lt), _mm_cmpeq_epi16(b1, lt))));
        if (!tags)
            return -1;
        const unsigned length = static_cast<unsigned>(__builtin_ctz(tags));
        const unsigned blanks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(Blank(b0), Blank(b1))));
        const unsigned before = (1u << length) - 1;
        return (blanks & before) == before ? static_cast<int>(length) : -1;
#else
        (void)p;
        return -1;
#endif
    }

private:
#if defined(__SSE2__)
    // Space, or tab to carriage return: c - 9 is at most 4 as an unsigned number.
    static __m128i Blank(__m128i block)
    {
        const __m128i space = _mm_cmpeq_epi16(block, _mm_set1_epi16(u' '));
        const __m128i fromTab = _mm_sub_epi16(block, _mm_set1_epi16(u'\t'));
        const __m128i control =
            _mm_cmpeq_epi16(_mm_subs_epu16(fromTab, _mm_set1_epi16(4)), _mm_setzero_si128());
        return _mm_or_si128(space, control);
    }
#endif
};

// Length of the NUL-terminated text. Aligned blocks never reach into the
// next page, so reading past the terminator inside its block is safe; the address sanitizer, which
// checks each read against the allocation, gets the plain loop.
inline std::size_t TextLength(const char16_t* text)
{
    const char16_t* p = text;
#if defined(__SSE2__) && !defined(__SANITIZE_ADDRESS__) && !XMLSCAN_HAS_ASAN
    while (reinterpret_cast<std::uintptr_t>(p) % 16 != 0) {
        if (*p == 0)
            return static_cast<std::size_t>(p - text);
        ++p;
    }
    const __m128i zero = _mm_setzero_si128();
    // Four blocks a step while they lie in one page (a page holds a whole
    // number of 64-byte steps once p is aligned to 64 bytes).
    while (reinterpret_cast<std::uintptr_t>(p) % 64 != 0) {
        const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, zero)));
        if (mask)
            return static_cast<std::size_t>(p - text) + (__builtin_ctz(mask) >> 1);
        p += 8;
    }
    for (;; p += 32) {
        const auto* at = reinterpret_cast<const __m128i*>(p);
        const __m128i z0 = _mm_cmpeq_epi16(_mm_load_si128(at), zero);
        const __m128i z1 = _mm_cmpeq_epi16(_mm_load_si128(at + 1), zero);
        const __m128i z2 = _mm_cmpeq_epi16(_mm_load_si128(at + 2), zero);
        const __m128i z3 = _mm_cmpeq_epi16(_mm_load_si128(at + 3), zero);
        const __m128i any = _mm_or_si128(_mm_or_si128(z0, z1), _mm_or_si128(z2, z3));
        if (_mm_movemask_epi8(any) == 0)
            continue;
        const std::uint64_t low =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(z0, z1)));
        const std::uint64_t high =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(z2, z3)));
        return static_cast<std::size_t>(p - text) +
               static_cast<std::size_t>(__builtin_ctzll(low | (high << 16)));
    }
#else
    while (*p)
        ++p;
    return static_cast<std::size_t>(p - text);
#endif
}

// Number of line ends in [p, last): line feeds, and carriage returns not
// followed by a line feed. The character at last is read (the text's
// terminator at the latest).
inline std::size_t CountLineEnds(const char16_t* p, const char16_t* last)
{
    std::size_t count = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i zero = _mm_setzero_si128();
    while (last - p >= 8) {
        // Each lane counts up to 255 line ends, then the lanes are added up
        // (without a population count, which the baseline processor lacks).
        __m128i lanes = zero;
        for (int step = 0; step < 255 && last - p >= 8; ++step, p += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i loneCr =
                _mm_andnot_si128(_mm_cmpeq_epi16(next, lf), _mm_cmpeq_epi16(block, cr));
            const __m128i ends = _mm_or_si128(_mm_cmpeq_epi16(block, lf), loneCr);
            lanes = _mm_sub_epi16(lanes, ends);  // a match is -1
        }
        // No lane is above 255, so adding up the bytes adds up the lanes.
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; p < last; ++p)
        if (*p == u'\n' || (*p == u'\r' && p[1] != u'\n'))
            ++count;
    return count;
}

}  // namespace xmlscan
