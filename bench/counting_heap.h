#pragma once
// The benchmarks' count of the heap: every operator new and delete of the
// program goes through these, so a benchmark can tell the peak heap use of
// what it measures. Included by one source file of each benchmark program.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Bytes asked for and not yet given back, and the most of them since the
// last ResetPeak. The size is kept in a header before each block.
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* CountedAllocate(std::size_t size) {
    auto* block = static_cast<char*>(std::malloc(size + kHeader));
    if (!block) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    liveBytes += size;
    if (liveBytes > peakBytes) peakBytes = liveBytes;
    return block + kHeader;
}

void CountedFree(void* pointer) {
    if (!pointer) return;
    char* block = static_cast<char*>(pointer) - kHeader;
    liveBytes -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

// The peak above what was live when it was reset.
struct PeakScope {
    std::size_t base = liveBytes;
    PeakScope() { peakBytes = liveBytes; }
    std::size_t Peak() const { return peakBytes - base; }
};

}  // namespace

void* operator new(std::size_t size) {
    void* pointer = CountedAllocate(size);
    if (!pointer) throw std::bad_alloc();
    return pointer;
}

void operator delete(void* pointer) noexcept { CountedFree(pointer); }

void operator delete(void* pointer, std::size_t) noexcept { CountedFree(pointer); }
