#pragma once
// Reading host collections: the item count and one item by index.
#include <cstdint>

#include "host/automation.h"

// ItemCount of a collection; a failed call or an absent collection counts 0.
template <class Collection>
std::int32_t CountOf(const AutoRef<Collection>& collection) {
    std::int32_t count = 0;
    if (!collection) return 0;
    if (!HostSucceeded(collection->ItemCount(&count))) return 0;
    return count;
}

// ItemAt into out; false when the call fails or delivers nothing.
template <class Collection, class Item>
bool FetchItem(const AutoRef<Collection>& collection, std::int32_t index, AutoRef<Item>& out) {
    if (!collection) {
        out.reset();
        return false;
    }
    HostStatus s = collection->ItemAt(Variant::Int(index), out.put());
    if (!HostSucceeded(s)) out.reset();
    return static_cast<bool>(out);
}
