/*
 * Remembers the results of the size search and the depth readings, failed ones included, so that a
 * repeated request is answered from memory. Clear has to be called before either is worked out
 * afresh.
 */
#include "parts/chosen_sizes.h"

#include <algorithm>
#include <bit>
#include <utility>

std::optional<SizeChoice> ChosenSizes::Choose(const PartCatalog& catalog, SizeKind kind,
                                              std::span<const double> wanted,
                                              IPartsList* partsList) {
    const SizeShape* row = SizeShapeOf(kind);
    // Requests the search refuses at once need no memory.
    if (!row || wanted.size() < row->fieldCount || !partsList) return std::nullopt;
    Key key{&catalog, partsList, kind, {}};
    // Bit patterns make the key exact: 0.0 and -0.0 count as different requests, and a NaN can
    // find itself again.
    for (std::size_t i = 0; i < row->fieldCount; ++i)
        key.wanted[i] = std::bit_cast<std::uint64_t>(wanted[i]);
    if (auto it = choices_.find(key); it != choices_.end()) return it->second;

    std::optional<SizeChoice> choice = FindNearestSize(catalog, kind, wanted, partsList);
    if (choice && !choice->size) choice.reset();
    const bool listKnown = std::any_of(lists_.begin(), lists_.end(),
                                       [&](const auto& held) { return held.get() == partsList; });
    // The key holds just the list's address; sharing ownership keeps that address from being
    // reused for another list while choices remain.
    if (!listKnown) lists_.push_back(AutoRef<IPartsList>::Share(partsList));
    choices_.emplace(key, choice);
    return choice;
}

std::optional<DepthRange> ChosenSizes::DepthRangeOf(IPartSize* size) {
    if (!size) return std::nullopt;
    if (auto it = depths_.find(size); it != depths_.end()) return it->second;
    std::optional<DepthRange> range;
    AutoRef<IPartDataRecord> data;
    if (HostSucceeded(size->SizeData(data.put()))) range = ReadDepthRange(data.get());
    depths_.emplace(size, range);
    return range;
}

void ChosenSizes::Clear() {
    choices_.clear();
    depths_.clear();
    lists_.clear();
}
