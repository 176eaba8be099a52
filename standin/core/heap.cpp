// The host heap: plain allocation with counters.
#include <atomic>
#include <cstdlib>
#include <new>

#include "host/rx.h"
#include "standin/core/host_heap.h"

namespace {
std::atomic<std::size_t> liveBlocks{0};
}  // namespace

void* tvHeapAlloc(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();  // as operator new does: the framework's out-of-memory error
    ++liveBlocks;
    return p;
}

void tvHeapFree(void* p) {
    if (!p) return;
    --liveBlocks;
    std::free(p);
}

namespace standin {
std::size_t HostHeapLiveBlocks() { return liveBlocks.load(); }
}  // namespace standin
