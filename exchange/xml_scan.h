#pragma once
// Character tests and scanning loops of the XML parser. A scan looks for the
// first of a few characters and compares eight characters at a time where
// the processor allows it.
#include <array>
#include <cstddef>
#include <cwctype>

#include <cstdint>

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

// Length of the NUL-terminated text. Aligned blocks of eight characters
// never reach into the next page, so reading past the terminator inside
// its block is safe; the address sanitizer, which checks each read against
// the allocation, gets the plain loop.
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
    for (;; p += 8) {
        const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, zero)));
        if (mask)
            return static_cast<std::size_t>(p - text) + (__builtin_ctz(mask) >> 1);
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
    while (last - p >= 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi16(next, lf), _mm_cmpeq_epi16(block, cr));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi16(block, lf), loneCr);
        count += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(ends)))) / 2;
        p += 8;
    }
#endif
    for (; p < last; ++p)
        if (*p == u'\n' || (*p == u'\r' && p[1] != u'\n'))
            ++count;
    return count;
}

}  // namespace xmlscan
