#pragma once
// Forms of two byte scans of the XML parser for processors with AVX2,
// chosen at run time: one test covers 32 bytes instead of 16.
#include <cstddef>
#include <cstdint>

namespace xmlscan {

// The bits of one window of 64 bytes that AttributeRunScanner reads.
struct AttributeBits {
    std::uint64_t quotes;    // double quotes
    std::uint64_t nameEnds;  // spaces and '='
    std::uint64_t stops;     // backslashes, '&' and the escape byte
};

// The forms of the scans: plain loops, SSE2 registers, AVX2 registers.
enum class ScanForm : std::uint8_t { Portable, Sse2, Avx2 };

// The widest form that this build and the processor run.
ScanForm BestScanForm();
// True when the processor runs the AVX2 forms below.
bool HasAvx2();
// The form that parsers started from now on use: the best one, unless a
// test or a benchmark chose a narrower one with ChooseScanForm.
ScanForm ChosenScanForm();
// Chooses the form of later parses (at most the best; for tests and
// benchmarks, which compare the forms). Not for use while a parse runs.
void ChooseScanForm(ScanForm form);

// The bits of windows (1 or 2) windows of 64 bytes from p, into bits;
// escape is the byte that stands for the escape character.
void AttributeBitsAvx2(const char* p, char escape, AttributeBits* bits, int windows);

// From p, the whole steps of 64 bytes that end before end, up to the first
// that holds a NUL or (unless anyBytes) a byte above 127: adds their line
// ends (as CountLineEnds counts them) to lineEnds and returns where they
// end. Reads nothing at or after end.
const char* ScanAsciiAvx2(const char* p, const char* end, std::size_t& lineEnds, bool anyBytes);

// WidenAscii for count of 32 or more.
void WidenAsciiAvx2(const char* in, std::size_t count, char16_t* out);

}  // namespace xmlscan
