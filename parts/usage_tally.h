#pragma once
// The drawing's network and style names with, per name, how many model
// items were matched to drawing items of that network or style.
#include <cstdint>
#include <string>
#include <vector>

struct UsageTally {
    std::vector<std::u16string> networkNames;
    std::vector<std::u16string> pipeStyleNames;
    std::vector<std::u16string> structStyleNames;
    // One counter per entry of the name list, in the same order.
    std::vector<std::int32_t> networkPipeHits;    // networkNames
    std::vector<std::int32_t> networkStructHits;  // networkNames
    std::vector<std::int32_t> pipeStyleHits;      // pipeStyleNames
    std::vector<std::int32_t> structStyleHits;    // structStyleNames
};
