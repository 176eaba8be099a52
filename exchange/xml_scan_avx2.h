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

// True when the processor runs the forms below.
bool HasAvx2();

// The bits of windows (1 or 2) windows of 64 bytes from p, into bits;
// escape is the byte that stands for the escape character.
void AttributeBitsAvx2(const char* p, char escape, AttributeBits* bits, int windows);

// From p, aligned to 64 bytes, the bytes before the first 64 that hold a
// NUL or a byte above 127: adds their line feeds to lineFeeds and tells
// whether they hold a carriage return; returns where they end.
const char* ScanAsciiAvx2(const char* p, std::size_t& lineFeeds, bool& carriageReturns);

// WidenAscii for count of 32 or more.
void WidenAsciiAvx2(const char* in, std::size_t count, char16_t* out);

}  // namespace xmlscan
