#pragma once
// Character tests and scanning loops of the XML parser, for UTF-16 text
// and for text of 7-bit bytes. A scan looks for the first of a few
// characters and compares one register of characters at a time (8 code
// units or 16 bytes; 32 bytes with AVX2, where the processor has it).
// No scan reads outside the text it is given: a register is loaded only
// where the whole of it lies before the end, and the rest is read one
// character at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <string_view>

#include "xml/xml_scan_avx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xmlscan {

// Whitespace skipped between tokens: exactly these six characters.
inline bool IsSkipSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Whitespace for trimming and blank tests: the platform's wide class. The
// six characters above are in it in every locale and the printable ASCII
// characters are not, so only the others are asked of the platform.
inline bool IsWideSpace(char16_t c) {
    if (IsSkipSpace(c)) return true;
    if (c > u' ' && c < 0x7F) return false;
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

template <class Ch>
const Ch* SkipSpace(const Ch* p) {
    while (IsSkipSpace(static_cast<char16_t>(*p))) ++p;
    return p;
}

// The byte that stands for a character in a text of 7-bit characters: the
// character itself, or for one above 127 the byte 0x80, which such a text
// never holds.
inline char ByteFor(char16_t c) { return static_cast<char>(c > 0x7F ? 0x80 : c); }

// The SSE2 forms of a character type: a register holds eight UTF-16 code
// units or sixteen bytes (of 7-bit characters only, see ByteFor).
#if defined(__SSE2__)
template <class Ch>
struct Lanes;

template <>
struct Lanes<char16_t> {
    static constexpr std::ptrdiff_t kCount = 8;
    static __m128i Splat(char16_t c) { return _mm_set1_epi16(static_cast<short>(c)); }
    static __m128i Equal(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
    static __m128i Subtract(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
    // Space, or tab to carriage return: c - 9 is at most 4 as an unsigned number.
    static __m128i Blank(__m128i block) {
        const __m128i space = _mm_cmpeq_epi16(block, _mm_set1_epi16(u' '));
        const __m128i fromTab = _mm_sub_epi16(block, _mm_set1_epi16(u'\t'));
        return _mm_or_si128(space, _mm_cmpeq_epi16(_mm_subs_epu16(fromTab, _mm_set1_epi16(4)),
                                                   _mm_setzero_si128()));
    }
};

template <>
struct Lanes<char> {
    static constexpr std::ptrdiff_t kCount = 16;
    static __m128i Splat(char16_t c) { return _mm_set1_epi8(ByteFor(c)); }
    static __m128i Equal(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
    static __m128i Subtract(__m128i a, __m128i b) { return _mm_sub_epi8(a, b); }
    static __m128i Blank(__m128i block) {
        const __m128i space = _mm_cmpeq_epi8(block, _mm_set1_epi8(' '));
        const __m128i fromTab = _mm_sub_epi8(block, _mm_set1_epi8('\t'));
        return _mm_or_si128(
            space, _mm_cmpeq_epi8(_mm_subs_epu8(fromTab, _mm_set1_epi8(4)), _mm_setzero_si128()));
    }
};

// Thirty-two characters held in registers, and tests of them that give one
// bit per character, the first character in the lowest bit.
template <class Ch>
struct Window;

template <>
struct Window<char16_t> {
    explicit Window(const char16_t* p) {
        const auto* at = reinterpret_cast<const __m128i*>(p);
        for (int i = 0; i < 4; ++i) r[i] = _mm_loadu_si128(at + i);
    }
    // The first sixteen characters.
    template <class Test>
    std::uint32_t Low(Test test) const {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_packs_epi16(test(r[0]), test(r[1]))));
    }
    template <class Test>
    std::uint32_t All(Test test) const {
        const auto high =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(test(r[2]), test(r[3]))));
        return Low(test) | (high << 16);
    }
    __m128i r[4];
};

template <>
struct Window<char> {
    explicit Window(const char* p) {
        const auto* at = reinterpret_cast<const __m128i*>(p);
        r[0] = _mm_loadu_si128(at);
        r[1] = _mm_loadu_si128(at + 1);
    }
    template <class Test>
    std::uint32_t Low(Test test) const {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(test(r[0])));
    }
    template <class Test>
    std::uint32_t All(Test test) const {
        return Low(test) | (static_cast<std::uint32_t>(_mm_movemask_epi8(test(r[1]))) << 16);
    }
    __m128i r[2];
};

// One bit per character of the sixteen characters at p.
template <class Test>
std::uint32_t SixteenBits(const char16_t* p, Test test) {
    const auto* at = reinterpret_cast<const __m128i*>(p);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_packs_epi16(test(_mm_loadu_si128(at)), test(_mm_loadu_si128(at + 1)))));
}

template <class Test>
std::uint32_t SixteenBits(const char* p, Test test) {
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))));
}

// One bit per character of the eight UTF-16 code units at p.
template <class Test>
unsigned EightBits(const char16_t* p, Test test) {
    const __m128i hits = test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(hits, _mm_setzero_si128())));
}
#endif

// A set of N characters looked for together in text of characters Ch.
template <std::size_t N, class Ch = char16_t>
class Needles {
public:
    // simd: scan with registers (false: the plain loop, for tests).
    explicit Needles(const std::array<char16_t, N>& chars, bool simd = true)
        : chars_(chars), simd_(simd) {
#if defined(__SSE2__)
        for (std::size_t i = 0; i < N; ++i) wide_[i] = Lanes<Ch>::Splat(chars[i]);
#endif
    }

    bool Has(char16_t c) const {
        for (char16_t n : chars_)
            if (c == n) return true;
        return false;
    }

    // The first position in [p, end) holding one of the characters, or end.
    const Ch* Find(const Ch* p, const Ch* end) const {
#if defined(__SSE2__)
        // Sixteen characters a step, so that a name or value of up to
        // sixteen characters is found with one test.
        const auto matches = [this](__m128i block) { return Matches(block); };
        while (simd_ && end - p >= 16) {
            const std::uint32_t mask = SixteenBits(p, matches);
            if (mask) return p + __builtin_ctz(mask);
            p += 16;
        }
        // UTF-16 text: eight more at once (sixteen bytes were one step).
        if constexpr (Lanes<Ch>::kCount == 8) {
            if (simd_ && end - p >= 8) {
                const unsigned mask = EightBits(p, matches);
                if (mask) return p + __builtin_ctz(mask);
                p += 8;
            }
        }
#endif
        while (p < end && !Has(static_cast<char16_t>(*p))) ++p;
        return p;
    }

private:
#if defined(__SSE2__)
    __m128i Matches(__m128i block) const {
        __m128i hits = Lanes<Ch>::Equal(block, wide_[0]);
        for (std::size_t i = 1; i < N; ++i)
            hits = _mm_or_si128(hits, Lanes<Ch>::Equal(block, wide_[i]));
        return hits;
    }
#endif

    std::array<char16_t, N> chars_;
    bool simd_;
#if defined(__SSE2__)
    __m128i wide_[N];
#endif
};

#if defined(__SSE2__)
// The characters that the quick readings of attributes test for, each in
// every lane of a register.
template <class Ch>
struct AttributeChars {
    explicit AttributeChars(char16_t escapeChar)
        : space(Lanes<Ch>::Splat(u' ')),
          equals(Lanes<Ch>::Splat(u'=')),
          quote(Lanes<Ch>::Splat(u'"')),
          backslash(Lanes<Ch>::Splat(u'\\')),
          ampersand(Lanes<Ch>::Splat(u'&')),
          escape(Lanes<Ch>::Splat(escapeChar ? escapeChar : u'"')) {}

    // A backslash, '&' or the escape character: what a value read quickly
    // must not hold.
    __m128i Stops(__m128i block) const {
        return _mm_or_si128(
            _mm_or_si128(Lanes<Ch>::Equal(block, backslash), Lanes<Ch>::Equal(block, ampersand)),
            Lanes<Ch>::Equal(block, escape));
    }

    __m128i space, equals, quote, backslash, ampersand, escape;
};
#endif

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

template <class Ch = char16_t>
class QuotedAttributeScanner {
public:
    static constexpr std::ptrdiff_t kWindow = 32;

    explicit QuotedAttributeScanner(char16_t escapeChar)
#if defined(__SSE2__)
        : chars_(escapeChar)
#endif
    {
        (void)escapeChar;
    }

    // True with the lengths when the kWindow characters at p, all before
    // the end of the text, hold such an attribute.
    bool Scan(const Ch* p, QuotedAttribute& found) const {
#if defined(__SSE2__)
        // Only tests of the window decide, so that no character is read
        // again at a place found on the way.
        const Window<Ch> window(p);
        const auto equal = [](__m128i wanted) {
            return [wanted](__m128i block) { return Lanes<Ch>::Equal(block, wanted); };
        };
        const std::uint32_t spaces = window.Low(equal(chars_.space));
        const std::uint32_t equalSigns = window.Low(equal(chars_.equals));
        const std::uint32_t quotes = window.All(equal(chars_.quote));
        const std::uint32_t others =
            window.All([this](__m128i block) { return chars_.Stops(block); });
        const std::uint32_t nameEnds = spaces | equalSigns;
        // The name ends at an '=' within 16 characters, and a quote follows.
        if (!(nameEnds & equalSigns & (0u - nameEnds))) return false;
        const unsigned equals = static_cast<unsigned>(__builtin_ctz(nameEnds));
        const unsigned start = equals + 2;  // at most 17
        if (!((quotes >> (equals + 1)) & 1)) return false;
        // The value ends at a quote with nothing to decode before it.
        const std::uint32_t after = (quotes | others) >> start;
        if (!after) return false;
        const unsigned close = start + static_cast<unsigned>(__builtin_ctz(after));
        if (!((quotes >> close) & 1)) return false;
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
    AttributeChars<Ch> chars_;
#endif
};

// Attributes of the form name="value" read one after another from windows
// of 64 bytes of a text of 7-bit characters: the windows are tested once,
// and each attribute in them is then found from the tests' bits alone.
// The form is the one QuotedAttributeScanner reads (the name runs to the
// first space or '=', which must be '=' followed by a double quote, and
// the value to the next double quote with no backslash, '&' or escape
// character before it), and only spaces may stand between two attributes.
// Anything else is left to the reading of one attribute at a time.
class AttributeRunScanner {
public:
    static constexpr std::ptrdiff_t kWindow = 64;
    // The most attributes one Read finds in its two windows: each takes
    // three bytes at least (="").
    static constexpr std::size_t kMostAttributes = 2 * kWindow / 3 + 1;

    // avx2: use the processor's AVX2 (tests choose; it must have it).
    explicit AttributeRunScanner(char16_t escapeChar,
                                 bool avx2 = ChosenScanForm() == ScanForm::Avx2)
        :
#if defined(__SSE2__)
          chars_(escapeChar),
#endif
          escapeByte_(ByteFor(escapeChar ? escapeChar : u'"')),
          avx2_(avx2) {
    }

    // Reads attributes from p, where a name starts (neither a blank, '>'
    // nor '/'), with the kWindow bytes at p before the end of the text.
    // Calls found(name, nameLength, value, valueLength), offsets from p,
    // for each one read, and returns the offset after the last one (and
    // the spaces after it), or 0 when none was read.
    template <class Found>
    unsigned Read(const char* p, std::ptrdiff_t available, Found found) const {
#if defined(__SSE2__)
        // Two windows, both tested before either is read, so that the tests
        // of the second do not wait on the reading of the first; the second
        // is then joined to the first where the first runs out.
        const bool second = available >= 2 * kWindow;
        AttributeBits tested[2] = {{0, 0, 0}, {0, 0, 0}};
        Test(p, tested, second ? 2 : 1);
        AttributeBits bits = tested[0];
        const AttributeBits& next = tested[1];
        unsigned base = 0;  // of the window being read, from p
        bool joined = !second;
        const char* w = p;  // the window being read
        unsigned at = 0;    // the next name starts here, from w
        std::uint64_t quotes = bits.quotes;
        // The quotes pair up: each attribute takes the next two. Only the
        // tests of one attribute depend on the place of the one before.
        for (;;) {
            unsigned open = 64;
            unsigned close = 64;
            if (quotes) {
                open = static_cast<unsigned>(__builtin_ctzll(quotes));
                quotes &= quotes - 1;
                if (quotes) {
                    close = static_cast<unsigned>(__builtin_ctzll(quotes));
                    quotes &= quotes - 1;
                }
            }
            if (close > kWindow - 3) {
                // The window ends inside this attribute: go on in the two
                // windows joined from its name, once.
                if (joined || at == 0) return base + at;
                joined = true;
                base += at;
                w = p + base;
                bits = Join(bits, next, at);
                quotes = bits.quotes;
                at = 0;
                continue;
            }
            // The name runs from at to the '=' just before the opening
            // quote: the first space or '=' from at is that '='. The value
            // holds nothing to decode (stops are rare: most windows have
            // none).
            const unsigned equals = open - 1;
            if (open <= at || w[equals] != '=' || Lowest(bits.nameEnds >> at) != equals - at ||
                (bits.stops && Lowest(bits.stops >> (open + 1)) < close - open - 1))
                return base + at;
            found(base + at, equals - at, base + open + 1, close - open - 1);
            // The usual gap: one space, then the next name (not a blank,
            // '>' or '/'); any other is left to the caller.
            if (w[close + 1] != ' ') return base + close + 1;
            const char c = w[close + 2];
            if (c == ' ' || c == '>' || c == '/' || (c >= '\t' && c <= '\r'))
                return base + close + 1;
            at = close + 2;
        }
#else
        (void)p;
        (void)available;
        (void)found;
        return 0;
#endif
    }

private:
    // Place of the lowest bit set, 64 for none.
    static unsigned Lowest(std::uint64_t bits) {
        return bits ? static_cast<unsigned>(__builtin_ctzll(bits)) : 64;
    }

#if defined(__SSE2__)
    static std::uint64_t Bits(__m128i hits, int shift) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hits)))
               << shift;
    }

    void Test(const char* p, AttributeBits* bits, int windows) const {
        if (avx2_) {
            AttributeBitsAvx2(p, escapeByte_, bits, windows);
            return;
        }
        for (int w = 0; w < windows; ++w) bits[w] = Window(p + w * kWindow);
    }

    // The bits of the window that starts shift bytes (1 to 63) into the
    // first of two adjacent ones.
    static AttributeBits Join(const AttributeBits& first, const AttributeBits& second,
                              unsigned shift) {
        const auto join = [shift](std::uint64_t low, std::uint64_t high) {
            return (low >> shift) | (high << (64 - shift));
        };
        return {join(first.quotes, second.quotes), join(first.nameEnds, second.nameEnds),
                join(first.stops, second.stops)};
    }

    AttributeBits Window(const char* p) const {
        AttributeBits bits{0, 0, 0};
        for (int i = 0; i < kWindow / 16; ++i) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + i);
            const int shift = 16 * i;
            bits.quotes |= Bits(_mm_cmpeq_epi8(b, chars_.quote), shift);
            bits.nameEnds |= Bits(
                _mm_or_si128(_mm_cmpeq_epi8(b, chars_.space), _mm_cmpeq_epi8(b, chars_.equals)),
                shift);
            bits.stops |= Bits(chars_.Stops(b), shift);
        }
        return bits;
    }

    AttributeChars<char> chars_;
#endif
    char escapeByte_;
    bool avx2_;
};

// A text run of blanks up to the next '<', the usual run between tags:
// the length of the run when the 16 characters at p (all before the end
// of the text) hold a '<' with only the six blank characters before it,
// otherwise -1.
template <class Ch = char16_t>
class BlankRunScanner {
public:
    static constexpr std::ptrdiff_t kWindow = 16;

    int Scan(const Ch* p) const {
#if defined(__SSE2__)
        const __m128i lt = Lanes<Ch>::Splat(u'<');
        const std::uint32_t tags =
            SixteenBits(p, [lt](__m128i block) { return Lanes<Ch>::Equal(block, lt); });
        if (!tags) return -1;
        const unsigned length = static_cast<unsigned>(__builtin_ctz(tags));
        const std::uint32_t blanks =
            SixteenBits(p, [](__m128i block) { return Lanes<Ch>::Blank(block); });
        const std::uint32_t before = (1u << length) - 1;
        return (blanks & before) == before ? static_cast<int>(length) : -1;
#else
        (void)p;
        return -1;
#endif
    }
};

// Length of the NUL-terminated text. Read one character at a time: where
// the text ends is not known, and a register could reach past it.
inline std::size_t TextLength(const char16_t* text) {
    return std::char_traits<char16_t>::length(text);
}

// Number of line ends in [p, last): line feeds, and carriage returns not
// followed by a line feed. The character at last is read (the text's
// terminator at the latest).
template <class Ch>
std::size_t CountLineEnds(const Ch* p, const Ch* last, bool simd = true) {
    std::size_t count = 0;
#if defined(__SSE2__)
    if (simd && last - p >= 4 * Lanes<Ch>::kCount) {
        // The line ends are the line feeds and the carriage returns, less the
        // carriage returns that a line feed follows: those are found as line
        // feeds whose lane before holds a carriage return, the lane before
        // the first of a register being the last of the one before.
        const __m128i lf = Lanes<Ch>::Splat(u'\n');
        const __m128i cr = Lanes<Ch>::Splat(u'\r');
        const __m128i zero = _mm_setzero_si128();
        constexpr std::ptrdiff_t kStep = 4 * Lanes<Ch>::kCount;
        const auto before = [](__m128i returns, __m128i previous) {
            if constexpr (sizeof(Ch) == 1)
                return _mm_or_si128(_mm_slli_si128(returns, 1), _mm_srli_si128(previous, 15));
            else return _mm_or_si128(_mm_slli_si128(returns, 2), _mm_srli_si128(previous, 14));
        };
        const Ch* const first = p;
        __m128i previous = zero;  // no carriage return before the range counts
        while (last - p >= kStep) {
            // Each lane counts at most 4 line ends a step and at most 252 in
            // all before the lanes are added up (without a population count,
            // which the baseline processor lacks).
            __m128i lanes = zero;
            for (int step = 0; step < 63 && last - p >= kStep; ++step, p += kStep) {
                for (int k = 0; k < 4; ++k) {
                    const __m128i block = _mm_loadu_si128(
                        reinterpret_cast<const __m128i*>(p + k * Lanes<Ch>::kCount));
                    const __m128i feeds = Lanes<Ch>::Equal(block, lf);
                    const __m128i returns = Lanes<Ch>::Equal(block, cr);
                    const __m128i pairs = _mm_and_si128(feeds, before(returns, previous));
                    previous = returns;
                    // A match is -1: feeds and returns count up, pairs down.
                    lanes = Lanes<Ch>::Subtract(
                        Lanes<Ch>::Subtract(Lanes<Ch>::Subtract(lanes, feeds), returns),
                        Lanes<Ch>::Subtract(zero, pairs));
                }
            }
            // No lane is above 255, so adding up the bytes adds up the lanes.
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                     static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
        }
        // A carriage return at the end of the registers read, with its line
        // feed after them, was counted as a line end.
        if (p > first && p[-1] == '\r' && *p == '\n') --count;
    }
#else
    (void)simd;
#endif
    for (; p < last; ++p)
        if (*p == '\n' || (*p == '\r' && p[1] != '\n')) ++count;
    return count;
}

// What one pass over a text of 7-bit bytes finds: its length and its line
// ends (as CountLineEnds counts them).
struct AsciiText {
    std::size_t length = 0;
    std::size_t lineEnds = 0;
};

// The bytes [text, text + size) up to their first NUL, or nothing when a
// byte above 127 comes before it (unless anyBytes: then bytes above 127 are
// read as any other). Without a NUL among them the text is all size bytes.
// Reads nothing at or after text + size.
inline std::optional<AsciiText> ScanAsciiText(const char* text, std::size_t size,
                                              ScanForm form = ChosenScanForm(),
                                              bool anyBytes = false) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = begin + size;
    const unsigned char* p = begin;
    AsciiText found;
    if (form == ScanForm::Avx2) {
        p = reinterpret_cast<const unsigned char*>(ScanAsciiAvx2(reinterpret_cast<const char*>(p),
                                                                 reinterpret_cast<const char*>(end),
                                                                 found.lineEnds, anyBytes));
    }
#if defined(__SSE2__)
    if (form == ScanForm::Sse2) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        // The high bits of a byte above 127, or none when such bytes are read.
        const __m128i highBits = anyBytes ? zero : _mm_set1_epi8(static_cast<char>(0x80));
        bool stopped = false;
        while (!stopped) {
            // Each lane counts up to 4 line ends a step, at most 252 in all
            // before the lanes are added up.
            __m128i lanes = zero;
            for (int step = 0; step < 63; ++step, p += 64) {
                // A step reads the byte after it too, for a carriage return
                // at its end.
                if (end - p <= 64) {
                    stopped = true;
                    break;
                }
                const auto* at = reinterpret_cast<const __m128i*>(p);
                const __m128i b0 = _mm_loadu_si128(at);
                const __m128i b1 = _mm_loadu_si128(at + 1);
                const __m128i b2 = _mm_loadu_si128(at + 2);
                const __m128i b3 = _mm_loadu_si128(at + 3);
                // A byte above 127 shows in the high bits, a NUL in the
                // compares; a step with either is read one by one.
                const __m128i high = _mm_and_si128(
                    _mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3)), highBits);
                const __m128i nul =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b0, zero), _mm_cmpeq_epi8(b1, zero)),
                                 _mm_or_si128(_mm_cmpeq_epi8(b2, zero), _mm_cmpeq_epi8(b3, zero)));
                if (_mm_movemask_epi8(_mm_or_si128(high, nul)) != 0) {
                    stopped = true;
                    break;
                }
                // A line feed, or a carriage return that no line feed follows.
                const auto* next = reinterpret_cast<const __m128i*>(p + 1);
                const auto lineEnds = [&](__m128i block, int k) {
                    const __m128i after = _mm_loadu_si128(next + k);
                    return _mm_or_si128(
                        _mm_cmpeq_epi8(block, lf),
                        _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(block, cr)));
                };
                const __m128i ends = _mm_add_epi8(_mm_add_epi8(lineEnds(b0, 0), lineEnds(b1, 1)),
                                                  _mm_add_epi8(lineEnds(b2, 2), lineEnds(b3, 3)));
                lanes = _mm_sub_epi8(lanes, ends);  // a match is -1
            }
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            found.lineEnds += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                              static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
        }
    }
#endif
    for (; p < end && *p != 0; ++p) {
        if (*p > 127 && !anyBytes) return std::nullopt;
        found.lineEnds += *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'));
    }
    found.length = static_cast<std::size_t>(p - begin);
    return found;
}

// Where a tag name may end in the 16 bytes at p (before the end of the
// text): the first byte up to a space, '/' or '>', or 16 when none is
// there. The caller checks the byte found, as this also stops at control
// characters that do not end a name.
inline unsigned TagNameEndCandidate(const char* p) {
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(_mm_cmplt_epi8(block, _mm_set1_epi8(' ' + 1)),
                                       _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('/')),
                                                    _mm_cmpeq_epi8(block, _mm_set1_epi8('>'))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    return mask ? static_cast<unsigned>(__builtin_ctz(mask)) : 16;
#else
    (void)p;
    return 16;
#endif
}

// The usual blank run between tags of a text of bytes: a line end, an
// indent of spaces and then '<', all in the 16 bytes at p (before the end
// of the text). Gives the run's length (1 to 15) and the same run as a view
// of constant text, or 0 for any other run.
inline int IndentRun(const char* p, const char16_t*& view) {
#if defined(__SSE2__)
    static constexpr char kLineFeed[] = "\n               ";
    static constexpr char kCarriageReturn[] = "\r\n              ";
    static constexpr char16_t kLineFeedText[] = u"\n               ";
    static constexpr char16_t kCarriageReturnText[] = u"\r\n              ";
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto tags =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('<'))));
    if (!tags) return 0;
    const auto length = static_cast<unsigned>(__builtin_ctz(tags));
    const unsigned run = (1u << length) - 1;
    const auto asIndent = [block, run](const char* pattern) {
        const __m128i same =
            _mm_cmpeq_epi8(block, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern)));
        return (static_cast<unsigned>(_mm_movemask_epi8(same)) & run) == run;
    };
    if (length >= 1 && asIndent(kLineFeed)) {
        view = kLineFeedText;
        return static_cast<int>(length);
    }
    if (length >= 2 && asIndent(kCarriageReturn)) {
        view = kCarriageReturnText;
        return static_cast<int>(length);
    }
#else
    (void)p;
    (void)view;
#endif
    return 0;
}

// The 7-bit characters of [in, in + count) as UTF-16 code units. Reads and
// writes nothing outside the two ranges: a tail shorter than a block is
// widened as two pieces that overlap.
inline void WidenAscii(const char* in, std::size_t count, char16_t* out,
                       ScanForm form = ChosenScanForm()) {
    if (count >= 32 && form == ScanForm::Avx2) {
        WidenAsciiAvx2(in, count, out);
        return;
    }
#if defined(__SSE2__)
    if (form != ScanForm::Portable) {
        const __m128i zero = _mm_setzero_si128();
        const auto widen16 = [zero](const char* from, char16_t* to) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(block, zero));
        };
        const auto widen8 = [zero](const char* from, char16_t* to) {
            const __m128i block = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(block, zero));
        };
        if (count >= 16) {
            std::size_t i = 0;
            for (; i + 16 <= count; i += 16) widen16(in + i, out + i);
            if (i < count) widen16(in + count - 16, out + count - 16);
            return;
        }
        if (count >= 8) {
            widen8(in, out);
            widen8(in + count - 8, out + count - 8);
            return;
        }
    }
#endif
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(in[i]));
}

}  // namespace xmlscan
