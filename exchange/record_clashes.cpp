/*
 * Finds records that share a position, a pair of ends or a name with an earlier record.
 * FirstAtPosition maps each structure to the earliest one at its place, using a grid so that not
 * every pair has to be compared. Both the structure check and the pipe check read that map, so
 * pipes between different records at the same places count as joining the same ends. FindClashes
 * adds the structures named again and sorts the whole list by line.
 */
#include "exchange/record_clashes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace {

// Each coordinate is compared on its own, and the relation does not chain: with equal northings,
// eastings 0, 0.006 and 0.012 match as neighbours, but the first and third do not.
bool SamePosition(const QlStruct& a, const QlStruct& b) {
    return std::fabs(a.easting - b.easting) < kSamePositionTolerance &&
           std::fabs(a.northing - b.northing) < kSamePositionTolerance;
}

bool HasPosition(const QlStruct& s) { return s.given.easting && s.given.northing; }

// A square of the tolerance's size: two positions that are one lie in the
// same or in neighbouring cells.
using Cell = std::pair<std::int64_t, std::int64_t>;

std::int64_t CellIndex(double coordinate) {
    // A double outside the range of int64 has no defined conversion, hence the clamp before the
    // cast. The limit also leaves room for the steps of one cell either way in FirstAtPosition.
    constexpr double kLimit = 4.0e18;  // inside int64; positions beyond share the outermost cells
    return static_cast<std::int64_t>(
        std::clamp(std::floor(coordinate / kSamePositionTolerance), -kLimit, kLimit));
}

struct CellHash {
    std::size_t operator()(const Cell& c) const {
        return std::hash<std::int64_t>()(c.first) * 0x9E3779B97F4A7C15ull ^
               std::hash<std::int64_t>()(c.second);
    }
};

// For every structure, the first structure at its position: itself unless
// an earlier one stands there.
std::unordered_map<const QlStruct*, const QlStruct*> FirstAtPosition(const QlStructArray& structs) {
    std::unordered_map<Cell, std::vector<const QlStruct*>, CellHash> cells;
    // The rank of each structure in the array, needed to compare matches found in different cells.
    std::unordered_map<const QlStruct*, int> order;
    std::unordered_map<const QlStruct*, const QlStruct*> first;
    for (const auto& record : structs) {
        const QlStruct* s = record.get();
        order.emplace(s, static_cast<int>(order.size()));
        // Structures without a position get an entry too, because the callers look up with at(),
        // which throws for a missing key. The ends of pipes must therefore be structures of this
        // same array.
        first.emplace(s, s);
        if (!HasPosition(*s)) continue;
        const Cell cell{CellIndex(s->easting), CellIndex(s->northing)};
        // Close positions can fall on two sides of a cell border: 0.009 and 0.011 lie in cells 0
        // and 1. Hence the search through all nine cells.
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto it = cells.find({cell.first + dx, cell.second + dy});
                if (it == cells.end()) continue;
                // Each cell lists its structures in file order: the first match is its earliest.
                auto match =
                    std::find_if(it->second.begin(), it->second.end(),
                                 [&](const QlStruct* other) { return SamePosition(*other, *s); });
                if (match != it->second.end() && order[*match] < order[first[s]]) first[s] = *match;
            }
        }
        // Added only after the search, so that a structure meets earlier ones and not itself.
        cells[cell].push_back(s);
    }
    return first;
}

void AddPositionClashes(const QlStructArray& structs,
                        const std::unordered_map<const QlStruct*, const QlStruct*>& first,
                        std::vector<QlClash>& clashes) {
    for (const auto& s : structs) {
        const QlStruct* earlier = first.at(s.get());
        if (earlier != s.get())
            clashes.push_back(
                {QlClashKind::StructurePosition, s->name, s->line, earlier->name, earlier->line});
    }
}

struct PairHash {
    std::size_t operator()(const std::pair<const QlStruct*, const QlStruct*>& p) const {
        return std::hash<const void*>()(p.first) * 31 ^ std::hash<const void*>()(p.second);
    }
};

void AddPipeClashes(const QlPipeArray& pipes,
                    const std::unordered_map<const QlStruct*, const QlStruct*>& first,
                    std::vector<QlClash>& clashes) {
    std::unordered_map<std::pair<const QlStruct*, const QlStruct*>, const QlPipe*, PairHash> byEnds;
    std::unordered_map<std::u16string, const QlPipe*> byName;
    for (const auto& p : pipes) {
        if (!p->usStruct || !p->dsStruct) continue;
        // Each end is replaced by the earliest structure at its position before the ends are
        // compared.
        const QlStruct* a = first.at(p->usStruct);
        const QlStruct* b = first.at(p->dsStruct);
        if (HasPosition(*a) && HasPosition(*b) && a != b) {
            // minmax puts the two pointers in a fixed order, so a pipe from a to b and one from b
            // to a share a key.
            auto [it, added] = byEnds.emplace(std::minmax(a, b), p.get());
            if (!added) {
                clashes.push_back(
                    {QlClashKind::PipeEnds, p->name, p->line, it->second->name, it->second->line});
                // The name of such a pipe is not entered in byName, so later pipes are not
                // compared with it by name.
                continue;
            }
        }
        auto [it, added] = byName.emplace(p->name, p.get());
        if (!added)
            clashes.push_back(
                {QlClashKind::PipeNumber, p->name, p->line, it->second->name, it->second->line});
    }
}

}  // namespace

std::vector<QlClash> FindClashes(const ExchangeModel& model) {
    std::vector<QlClash> clashes;
    const auto first = FirstAtPosition(model.structs);
    AddPositionClashes(model.structs, first, clashes);
    AddPipeClashes(model.pipes, first, clashes);
    // A repeated name counts only while the model still holds a structure of that name.
    for (const QlClash& c : model.repeatedStructs)
        if (model.structs.FindStruct(c.item)) clashes.push_back(c);
    // File order of the later record; records whose line is unknown come last.
    std::stable_sort(clashes.begin(), clashes.end(), [](const QlClash& a, const QlClash& b) {
        const unsigned la = a.line > 0 ? unsigned(a.line) : ~0u;
        const unsigned lb = b.line > 0 ? unsigned(b.line) : ~0u;
        return la < lb;
    });
    return clashes;
}
