#include "parts/drawing_index.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "parts/collection_reads.h"

namespace {

// Cells are 25 tolerances wide: the coordinates within the tolerance of a
// value mostly lie in one cell and at most in two (three where rounding
// falls so), so a lookup touches few cells, and items this close together
// are rare (the candidates of a cell are tested before any is read).
constexpr double kCellWidth = 25 * kPlanTolerance;
// From this magnitude on doubles are integers two or more apart, so only
// the same value lies within the tolerance: such a coordinate is its own
// cell, numbered by its bits beyond every grid number (|v| / kCellWidth
// stays below 2^55 under the limit, and the bits of |v| are at least 2^62).
constexpr double kExactFrom = 9007199254740992.0;  // 2^53

// The cell number of a coordinate; nothing for infinities and NaN, which
// match no coordinate.
std::optional<std::int64_t> CellNumber(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    if (std::fabs(v) < kExactFrom) return static_cast<std::int64_t>(std::floor(v / kCellWidth));
    const auto bits = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(std::fabs(v)));
    return v < 0 ? -bits : bits;
}

std::optional<GridCell> CellOf(PlanPoint p) {
    std::optional<std::int64_t> x = CellNumber(p.x);
    std::optional<std::int64_t> y = CellNumber(p.y);
    if (!x || !y) return std::nullopt;
    return GridCell{*x, *y};
}

// The range of cell numbers that can hold a coordinate c within the
// tolerance t of v. A match, fabs(c - v) < t in doubles, means that c lies
// strictly between v - t and v + t (rounding is monotonic and t is a
// double), so c is at least the double nearest to v - t and at most the one
// nearest to v + t; division and floor being monotonic too, its cell lies
// between the cells of those two doubles. No margin is needed. From 2^53
// on v - t and v + t round to v itself, so the range is v's own cell.
bool CellRange(double v, std::int64_t& low, std::int64_t& high) {
    std::optional<std::int64_t> lo = CellNumber(v - kPlanTolerance);
    std::optional<std::int64_t> hi = CellNumber(v + kPlanTolerance);
    if (!lo || !hi || *hi < *lo || *hi > *lo + 2) return false;
    low = *lo;
    high = *hi;
    return true;
}

// Cells near one or two points: at most three a side each.
struct NearCells {
    std::array<GridCell, 18> cells;
    std::size_t count = 0;
    const GridCell* begin() const { return cells.data(); }
    const GridCell* end() const { return cells.data() + count; }
};

// The cells within the tolerance of p, added to near unless there.
void AddCellsNear(PlanPoint p, NearCells& near) {
    std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!CellRange(p.x, x0, x1) || !CellRange(p.y, y0, y1)) return;
    for (std::int64_t x = x0; x <= x1; ++x)
        for (std::int64_t y = y0; y <= y1; ++y)
            if (std::find(near.begin(), near.end(), GridCell{x, y}) == near.end())
                near.cells[near.count++] = {x, y};
}

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

std::size_t NameHash(const std::u16string& name) { return std::hash<std::u16string>{}(name); }

}  // namespace

std::size_t GridCellHash::operator()(const GridCell& c) const noexcept {
    const std::uint64_t x = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    const std::uint64_t y = static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(Mix(x ^ (y >> 29) ^ (y << 35)));
}

std::size_t CellPairHash::operator()(const CellPair& c) const noexcept {
    const std::uint64_t s = GridCellHash{}(c.start);
    const std::uint64_t e = GridCellHash{}(c.end);
    return static_cast<std::size_t>(Mix(s ^ (e * 0x94D049BB133111EBull)));
}

void KeyBucket::Insert(WalkKey key) {
    if (more_.empty()) {
        if (one_ == kNone || one_ == key) {
            one_ = key;
            return;
        }
        more_.push_back(one_);
        one_ = kNone;
    }
    auto it = std::lower_bound(more_.begin(), more_.end(), key);
    if (it == more_.end() || *it != key) more_.insert(it, key);
}

void KeyBucket::Erase(WalkKey key) {
    if (more_.empty()) {
        if (one_ == key) one_ = kNone;
        return;
    }
    auto it = std::lower_bound(more_.begin(), more_.end(), key);
    if (it != more_.end() && *it == key) more_.erase(it);
}

WalkKey KeyBucket::AtOrAfter(WalkKey key) const {
    if (more_.empty()) return one_ >= key ? one_ : kNone;
    auto it = std::lower_bound(more_.begin(), more_.end(), key);
    return it == more_.end() ? kNone : *it;
}

std::optional<std::uint32_t> Candidates::Next() {
    WalkKey best = end_;
    for (std::size_t i = 0; i < bucketCount_; ++i)
        best = std::min(best, buckets_[i]->AtOrAfter(next_));
    for (const KeyBucket* bucket : moreBuckets_) best = std::min(best, bucket->AtOrAfter(next_));
    if (loose_) {
        auto it = loose_->lower_bound(next_);
        if (it != loose_->end() && *it < best) best = *it;
    }
    if (best >= end_) return std::nullopt;
    next_ = best + 1;
    return (*ids_)[best >> 32][best & 0xFFFFFFFFu];
}

void Candidates::AddBucket(const KeyBucket* bucket) {
    if (bucketCount_ < buckets_.size()) buckets_[bucketCount_++] = bucket;
    else moreBuckets_.push_back(bucket);
}

void Candidates::SkipNetwork(std::uint32_t network) {
    const WalkKey after = (static_cast<WalkKey>(network) + 1) << 32;
    if (after > next_) next_ = after;
}

template <class Item>
WalkKey ItemTable<Item>::KeyOf(std::uint32_t id) const {
    return (static_cast<WalkKey>(items_[id].network) << 32) | items_[id].slot;
}

template <class Item>
std::uint32_t ItemTable<Item>::Add(std::uint32_t network, std::uint32_t slot, AutoRef<Item> ref) {
    const std::uint32_t id = AddToRead(network, slot, std::move(ref));
    looseNames_.insert(KeyOf(id));
    loosePoints_.insert(KeyOf(id));
    return id;
}

template <class Item>
std::uint32_t ItemTable<Item>::AddToRead(std::uint32_t network, std::uint32_t slot,
                                         AutoRef<Item> ref) {
    const auto id = static_cast<std::uint32_t>(items_.size());
    Entry entry;
    entry.network = network;
    entry.slot = slot;
    items_.push_back(std::move(entry));
    if (ids_.size() <= network) ids_.resize(network + 1);
    std::vector<std::uint32_t>& slots = ids_[network];
    if (slots.size() <= slot) slots.resize(slot + 1, id);
    slots[slot] = id;
    SetRef(id, std::move(ref));
    return id;
}

template <class Item>
void ItemTable<Item>::SetRef(std::uint32_t id, AutoRef<Item> ref) {
    // The address has to be taken before the move below. A null reference gets no entry in
    // byObject_, so IdOf cannot find the item until a later SetRef supplies one.
    if (ref) byObject_[ref.get()] = id;
    items_[id].ref = std::move(ref);
}

template <class Item>
void ItemTable<Item>::SetName(std::uint32_t id, std::optional<std::u16string> name) {
    Entry& entry = items_[id];
    const WalkKey key = KeyOf(id);
    if (entry.name && name && *entry.name == *name) return;
    if (entry.name) byName_[NameHash(*entry.name)].Erase(key);
    else looseNames_.erase(key);
    if (name) byName_[NameHash(*name)].Insert(key);
    else looseNames_.insert(key);
    entry.name = std::move(name);
}

template <class Item>
void ItemTable<Item>::File(std::uint32_t id, const std::optional<CellPair>& cells) {
    Entry& entry = items_[id];
    if (entry.filedAt == cells) return;
    const WalkKey key = KeyOf(id);
    if (entry.filedAt) byCell_[*entry.filedAt].Erase(key);
    if (cells) {
        byCell_[*cells].Insert(key);
        starts_.insert(cells->start);
    }
    entry.filedAt = cells;
}

template <class Item>
void ItemTable<Item>::SetPoints(std::uint32_t id, std::optional<PlanPoint> start,
                                std::optional<PlanPoint> end) {
    Entry& entry = items_[id];
    entry.start = start;
    entry.end = end;
    const WalkKey key = KeyOf(id);
    if (!start || (needsEnd_ && !end)) {
        // Not known: a candidate of every lookup. It may stay filed where
        // it was; the lookups give it once.
        loosePoints_.insert(key);
        return;
    }
    loosePoints_.erase(key);
    // A known position with an infinite or NaN coordinate matches nothing
    // and is filed nowhere.
    std::optional<CellPair> cells;
    const std::optional<GridCell> s = CellOf(*start);
    const std::optional<GridCell> e = needsEnd_ ? CellOf(*end) : std::optional(GridCell{});
    if (s && e) cells = CellPair{*s, *e};
    File(id, cells);
}

template <class Item>
void ItemTable<Item>::Forget(std::uint32_t id) {
    SetName(id, std::nullopt);
    SetPoints(id, std::nullopt, std::nullopt);
}

template <class Item>
std::optional<std::uint32_t> ItemTable<Item>::IdOf(const void* object) const {
    auto it = byObject_.find(object);
    if (it == byObject_.end()) return std::nullopt;
    return it->second;
}

template <class Item>
Candidates ItemTable<Item>::Start(const std::set<WalkKey>& loose) const {
    Candidates c;
    c.ids_ = &ids_;
    c.loose_ = &loose;
    return c;
}

template <class Item>
Candidates ItemTable<Item>::NameCandidates(const std::u16string& name,
                                           std::optional<std::uint32_t> network) const {
    Candidates c = Start(looseNames_);
    if (auto it = byName_.find(NameHash(name)); it != byName_.end()) c.AddBucket(&it->second);
    if (network) {
        c.next_ = static_cast<WalkKey>(*network) << 32;
        c.end_ = (static_cast<WalkKey>(*network) + 1) << 32;
    }
    return c;
}

template <class Item>
Candidates ItemTable<Item>::PointCandidates(PlanPoint p) const {
    Candidates c = Start(loosePoints_);
    NearCells cells;
    AddCellsNear(p, cells);
    for (GridCell cell : cells)
        if (auto it = byCell_.find({cell, {}}); it != byCell_.end()) c.AddBucket(&it->second);
    return c;
}

template <class Item>
Candidates ItemTable<Item>::EndCandidates(PlanPoint a, PlanPoint b) const {
    // Each end of a pipe found lies near a or near b.
    Candidates c = Start(loosePoints_);
    NearCells cells;
    AddCellsNear(a, cells);
    AddCellsNear(b, cells);
    for (GridCell s : cells) {
        if (!starts_.contains(s)) continue;
        for (GridCell e : cells)
            if (auto it = byCell_.find({s, e}); it != byCell_.end()) c.AddBucket(&it->second);
    }
    return c;
}

// The member templates are defined in this source file, so these instantiations are what other
// sources link against. A table of another item type needs its own line here.
template class ItemTable<IStructure>;
template class ItemTable<IPipe>;

namespace {

// A network with its collections and their counts; false when any of them
// cannot be had.
bool ReadNetwork(INetworkCollection* networks, std::int32_t index, IndexedNetwork& n) {
    HostStatus s = networks->ItemAt(Variant::Int(index), n.network.put());
    if (!HostSucceeded(s) || !n.network) return false;
    AutoString name;
    // An unreadable name does not fail the network; it stays absent, and IndexedNetworkNamed then
    // leaves the search to the walk.
    if (HostSucceeded(n.network->NetworkName(&name))) n.name = std::move(name);
    if (!HostSucceeded(n.network->NetworkPipes(n.pipes.put())) || !n.pipes) return false;
    if (!HostSucceeded(n.network->NetworkStructures(n.structures.put())) || !n.structures)
        return false;
    return HostSucceeded(n.pipes->ItemCount(&n.pipeCount)) &&
           HostSucceeded(n.structures->ItemCount(&n.structureCount));
}

// Every item of one collection of every network into the table, each read
// with the given reads.
template <class Item, class Pick, class Reads>
void FillTable(DrawingIndex& index, ItemTable<Item>& table, const Pick& pick, const Reads& reads) {
    for (std::uint32_t k = 0; k < index.networks.size(); ++k) {
        IndexedNetwork& n = index.networks[k];
        const auto& [collection, count] = pick(n);
        for (std::int32_t i = 0; i < count; ++i) {
            AutoRef<Item> item;
            FetchItem(collection, i, item);
            const auto slot = static_cast<std::uint32_t>(i);
            if (!item) {
                table.Add(k, slot, std::move(item));
                continue;
            }
            // The reads set the name and the points, known or not.
            reads(table, table.AddToRead(k, slot, std::move(item)));
        }
    }
}

}  // namespace

bool BuildNetworkTable(INetworkCollection* networks, std::int32_t count, DrawingIndex& index) {
    index.Clear();
    if (!networks) return false;
    // The networks are gathered in a local vector, so a failure halfway leaves the index empty,
    // not partly filled. A negative count gives an empty vector and no turns of the loop.
    std::vector<IndexedNetwork> read(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t k = 0; k < count; ++k)
        if (!ReadNetwork(networks, k, read[static_cast<std::size_t>(k)])) return false;
    index.networks = std::move(read);
    index.networksBuilt = true;
    return true;
}

void BuildStructureTable(DrawingIndex& index) {
    // False: a structure's single point in start is enough to place it on the grid.
    index.structures.emplace(false);
    FillTable(
        index, *index.structures,
        [](IndexedNetwork& n) {
            return std::pair{n.structures, n.structureCount};
        },
        [](StructureTable& t, std::uint32_t id) {
            ReadStructureName(t, id);
            ReadStructurePosition(t, id);
        });
}

void BuildPipeTable(DrawingIndex& index) {
    // True: a pipe is placed on the grid when both its ends are known, though its cell comes from
    // the start alone.
    index.pipes.emplace(true);
    FillTable(
        index, *index.pipes,
        [](IndexedNetwork& n) {
            return std::pair{n.pipes, n.pipeCount};
        },
        [](PipeTable& t, std::uint32_t id) {
            ReadPipeName(t, id);
            ReadPipeEnds(t, id);
        });
}

bool ReadStructureName(StructureTable& table, std::uint32_t id) {
    IStructure* structure = table.at(id).ref.get();
    AutoString name;
    const bool read = structure && HostSucceeded(structure->StructureName(&name));
    // A failed read stores an absent name, which replaces the old one and makes the item loose.
    table.SetName(id, read ? std::optional(std::move(name)) : std::nullopt);
    return read;
}

bool ReadStructurePosition(StructureTable& table, std::uint32_t id) {
    IStructure* structure = table.at(id).ref.get();
    AutoRef<IPoint> position;
    PlanPoint at;
    const bool read = structure && HostSucceeded(structure->StructurePosition(position.put())) &&
                      position && ReadPlanPoint(position.get(), at);
    // The point is stored only after the whole chain of reads succeeded; otherwise the old
    // position is dropped.
    table.SetPoints(id, read ? std::optional(at) : std::nullopt, std::nullopt);
    return read;
}

bool ReadPipeName(PipeTable& table, std::uint32_t id) {
    IPipe* pipe = table.at(id).ref.get();
    AutoString name;
    const bool read = pipe && HostSucceeded(pipe->PipeName(&name));
    table.SetName(id, read ? std::optional(std::move(name)) : std::nullopt);
    return read;
}

namespace {

// One end of a pipe, read as the walk reads it.
template <class Get>
std::optional<PlanPoint> ReadEnd(const Get& get) {
    AutoRef<IPoint> point;
    PlanPoint at;
    if (HostSucceeded(get(point.put())) && point && ReadPlanPoint(point.get(), at)) return at;
    return std::nullopt;
}

}  // namespace

bool ReadPipeEnds(PipeTable& table, std::uint32_t id) {
    IPipe* pipe = table.at(id).ref.get();
    if (!pipe) {
        table.SetPoints(id, std::nullopt, std::nullopt);
        return false;
    }
    const std::optional<PlanPoint> start =
        ReadEnd([&](IPoint** p) { return pipe->PipeStartPoint(p); });
    const std::optional<PlanPoint> end = ReadEnd([&](IPoint** p) { return pipe->PipeEndPoint(p); });
    // One readable end is stored even if the other failed, but the result is then false and the
    // pipe stays loose.
    table.SetPoints(id, start, end);
    return start && end;
}
