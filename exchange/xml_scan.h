#pragma once
// Character tests and scanning loops of the XML parser. A scan looks for the
// first of a few characters and compares eight characters at a time where
// the processor allows it.
#include <array>
#include <cstddef>
#include <cwctype>

#if defined(__SSE2__)
#include <emmintrin.h>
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
        while (end - p >= 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i hits = _mm_cmpeq_epi16(block, wide_[0]);
            for (std::size_t i = 1; i < N; ++i)
                hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wide_[i]));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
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
    std::array<char16_t, N> chars_;
#if defined(__SSE2__)
    __m128i wide_[N];
#endif
};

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
