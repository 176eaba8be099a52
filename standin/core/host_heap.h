#pragma once
// Counters of the host heap (tvHeapAlloc / tvHeapFree), so that tests can
// see whether objects were made on the host's heap and freed again.
#include <cstddef>

namespace standin {

// Blocks allocated and not yet freed.
std::size_t HostHeapLiveBlocks();

}  // namespace standin
