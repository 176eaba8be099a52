/*
 * Tests and widens text 32 bytes at a time with AVX2, and picks at run time which form of the
 * scans applies. The vector functions check neither the processor nor, except for ScanAsciiAvx2,
 * how much input is readable, so a caller consults the chosen form first. That form is one
 * process-wide value, first set from the processor check and never above what it allows. Builds
 * without GNU C on x86-64 get stubs, and there the choice never reaches AVX2.
 */
#include "xml/xml_scan_avx2.h"

#include <algorithm>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// Enables AVX2 for single functions, so the rest of the file still runs on processors without it.
#define XMLSCAN_AVX2 __attribute__((target("avx2")))
#endif

namespace xmlscan {

#if defined(XMLSCAN_AVX2)

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

namespace {

// Bit i of the result stands for byte i of the 64. The casts to 32 bits matter: a match in byte 31
// makes the mask negative, and widening it directly would set all the upper bits.
XMLSCAN_AVX2 std::uint64_t Bits(__m256i low, __m256i high) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high)))
            << 32);
}

}  // namespace

XMLSCAN_AVX2 void AttributeBitsAvx2(const char* p, char escape, AttributeBits* bits, int windows) {
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i equals = _mm256_set1_epi8('=');
    const __m256i backslash = _mm256_set1_epi8('\\');
    const __m256i ampersand = _mm256_set1_epi8('&');
    const __m256i escapes = _mm256_set1_epi8(escape);
    // A lambda is a function of its own, so it needs the target attribute again.
    const auto nameEnd = [&](__m256i b) XMLSCAN_AVX2 {
        return _mm256_or_si256(_mm256_cmpeq_epi8(b, space), _mm256_cmpeq_epi8(b, equals));
    };
    const auto stop = [&](__m256i b) XMLSCAN_AVX2 {
        return _mm256_or_si256(
            _mm256_cmpeq_epi8(b, backslash),
            _mm256_or_si256(_mm256_cmpeq_epi8(b, ampersand), _mm256_cmpeq_epi8(b, escapes)));
    };
    for (int w = 0; w < windows; ++w) {
        // Steps in registers of 32 bytes: window 1 starts at register 2, byte 64.
        const auto* at = reinterpret_cast<const __m256i*>(p) + 2 * w;
        const __m256i b0 = _mm256_loadu_si256(at);
        const __m256i b1 = _mm256_loadu_si256(at + 1);
        bits[w] = {Bits(_mm256_cmpeq_epi8(b0, quote), _mm256_cmpeq_epi8(b1, quote)),
                   Bits(nameEnd(b0), nameEnd(b1)), Bits(stop(b0), stop(b1))};
    }
}

XMLSCAN_AVX2 const char* ScanAsciiAvx2(const char* p, const char* end, std::size_t& lineEnds,
                                       bool anyBytes) {
    const __m256i zero = _mm256_setzero_si256();
    // With a zero mask the test for high bytes never fires, while a NUL still stops the scan.
    const __m256i highBits = anyBytes ? zero : _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    // A line feed, or a carriage return that no line feed follows.
    const auto ends = [&](__m256i block, const char* after) XMLSCAN_AVX2 {
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(after));
        return _mm256_or_si256(
            _mm256_cmpeq_epi8(block, lf),
            _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(block, cr)));
    };
    for (bool stopped = false; !stopped;) {
        // Each lane counts up to 2 line ends a step, at most 254 in all
        // before the lanes are added up.
        __m256i lanes = zero;
        for (int step = 0; step < 127; ++step, p += 64) {
            // A step reads the byte after it too.
            if (end - p <= 64) {
                // With exactly 64 bytes left, the load at p + 33 would touch end itself, so the
                // caller must handle that tail.
                stopped = true;
                break;
            }
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p) + 1);
            const __m256i nul =
                _mm256_or_si256(_mm256_cmpeq_epi8(b0, zero), _mm256_cmpeq_epi8(b1, zero));
            const __m256i high = _mm256_and_si256(_mm256_or_si256(b0, b1), highBits);
            if (_mm256_movemask_epi8(_mm256_or_si256(high, nul)) != 0) {
                // Leaves before p advances or the lanes change, so this step is neither counted
                // nor skipped.
                stopped = true;
                break;
            }
            // A match is 0xFF, or -1, so subtracting the masks adds to the count.
            lanes = _mm256_sub_epi8(lanes, _mm256_add_epi8(ends(b0, p + 1), ends(b1, p + 33)));
        }
        // Adds the bytes in groups of eight into four 64-bit sums, which cannot overflow. This
        // also runs after a stop, to keep the steps already counted.
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        lineEnds +=
            static_cast<std::size_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                     _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
    }
    return p;
}

XMLSCAN_AVX2 void WidenAsciiAvx2(const char* in, std::size_t count, char16_t* out) {
    const auto widen16 = [](const char* from, char16_t* to) XMLSCAN_AVX2 {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_cvtepu8_epi16(block));
    };
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        widen16(in + i, out + i);
        widen16(in + i + 16, out + i + 16);
    }
    if (i + 16 <= count) {
        widen16(in + i, out + i);
        i += 16;
    }
    // The last block ends exactly at count and may overlap finished output. For count 50, i is 48
    // here and characters 34 to 49 are written, 34 to 47 again with the same values. A count below
    // 16 would reach before in.
    if (i < count) widen16(in + count - 16, out + count - 16);
}

#else

bool HasAvx2() { return false; }

void AttributeBitsAvx2(const char*, char, AttributeBits*, int) {}

// Returning p with lineEnds unchanged means that no step was taken.
const char* ScanAsciiAvx2(const char* p, const char*, std::size_t&, bool) { return p; }

void WidenAsciiAvx2(const char*, std::size_t, char16_t*) {}

#endif

namespace {

ScanForm& Chosen() {
    // Set on first use; later writes through the reference are not synchronized.
    static ScanForm form = BestScanForm();
    return form;
}

}  // namespace

ScanForm BestScanForm() {
    if (HasAvx2()) return ScanForm::Avx2;
#if defined(__SSE2__)
    return ScanForm::Sse2;
#else
    return ScanForm::Portable;
#endif
}

ScanForm ChosenScanForm() { return Chosen(); }

// Relies on ScanForm being declared from narrowest to widest: asking for Avx2 where Sse2 is best
// gives Sse2.
void ChooseScanForm(ScanForm form) { Chosen() = std::min(form, BestScanForm()); }

}  // namespace xmlscan
