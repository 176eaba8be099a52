#pragma once
// The sizes chosen during one session. Nothing the module does while it
// runs a command changes a parts list, so a request for the same kind and
// wanted dimensions in the same parts list, with the same catalog, gets the
// same answer: the search, tens of host calls, is made once per distinct
// request, and the depth range of a chosen size is read once per size.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "host/automation.h"
#include "host/civil.h"
#include "parts/level_check.h"
#include "parts/size_selection.h"

class PartCatalog;

class ChosenSizes {
public:
    // FindNearestSize's answer, kept only when the host handed a size over
    // (nothing can be placed without one): empty otherwise.
    std::optional<SizeChoice> Choose(const PartCatalog& catalog, SizeKind kind,
                                     std::span<const double> wanted, IPartsList* partsList);
    // The depth range of a size this object handed out, read through its
    // SizeData; nothing when that call fails.
    std::optional<DepthRange> DepthRangeOf(IPartSize* size);
    // Forgets every choice and gives up the references held.
    void Clear();

private:
    struct Key {
        const PartCatalog* catalog = nullptr;
        const IPartsList* partsList = nullptr;
        SizeKind kind{};
        // The wanted values' bit patterns, one per field a shape compares:
        // NaN and -0 are keys like any other.
        std::array<std::uint64_t, std::tuple_size_v<decltype(SizeShape::fieldNames)>> wanted{};
        bool operator<(const Key& o) const {
            return std::tie(catalog, partsList, kind, wanted) <
                   std::tie(o.catalog, o.partsList, o.kind, o.wanted);
        }
    };
    std::map<Key, std::optional<SizeChoice>> choices_;
    // The parts lists keyed on, held so that no other object takes their address.
    std::vector<AutoRef<IPartsList>> lists_;
    std::map<const IPartSize*, std::optional<DepthRange>> depths_;
};
