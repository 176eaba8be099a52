/*
 * Builds and keeps the tables that narrow a search of the drawing down to a few items.
 * BuildNetworkTable has to succeed first; the two table builders then walk the networks it read,
 * add one entry per collection slot and pass names and points to SetName and SetPoints, which file
 * the id under its text or grid cell. An id that cannot be filed goes into a loose set and joins
 * the candidates of every search. Old filings stay when a value changes, so a candidate may no
 * longer fit and the caller has to test it.
 */
#include "parts/drawing_index.h"

#include <algorithm>
#include <cmath>

#include "parts/collection_reads.h"

namespace {

// Coordinates this far from the origin or further are not put on the grid
// (their cell number would not fit); such items are always candidates.
constexpr double kGridLimit = 1e15;

std::optional<std::int64_t> CellNumber(double v) {
    // NaN and infinity are turned away before the cast, which would be undefined for them.
    if (!std::isfinite(v) || std::fabs(v) >= kGridLimit) return std::nullopt;
    // Floor keeps all cells equally wide across zero: on the 0.01 grid 12.345 lies in cell 1234
    // and -0.005 in cell -1, where truncation would put it into cell 0 together with 0.005.
    return static_cast<std::int64_t>(std::floor(v / kPlanTolerance));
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
// between the cells of those two doubles. No margin is needed.
bool CellRange(double v, std::int64_t& low, std::int64_t& high) {
    // On the 0.01 grid a v of 5.004 gives 4.994 and 5.014, so low is 499 and high is 501.
    std::optional<std::int64_t> lo = CellNumber(v - kPlanTolerance);
    std::optional<std::int64_t> hi = CellNumber(v + kPlanTolerance);
    if (!lo || !hi) return false;
    low = *lo;
    high = *hi;
    return true;
}

}  // namespace

bool IsPlainName(const std::u16string& name) {
    // An empty name counts as plain, since all_of holds for an empty range.
    return std::all_of(name.begin(), name.end(), [](char16_t c) { return c >= 0x20 && c <= 0x7E; });
}

std::size_t GridCellHash::operator()(const GridCell& c) const noexcept {
    // The unsigned casts let the products wrap, negative cells included, where signed overflow
    // would be undefined. The shifts by 29 and 35 add up to 64, so together they rotate y and keep
    // all its bits.
    const std::uint64_t x = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    const std::uint64_t y = static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(x ^ (y >> 29) ^ (y << 35));
}

template <class Item>
std::uint32_t ItemTable<Item>::Add(std::uint32_t network, std::uint32_t slot, AutoRef<Item> ref) {
    // The id is the entry's index in items_. Entries are not removed one by one, so an id stays
    // valid as long as the table does.
    const auto id = static_cast<std::uint32_t>(items_.size());
    Entry entry;
    entry.network = network;
    entry.slot = slot;
    items_.push_back(std::move(entry));
    // A new item starts with nothing known, so it is a candidate for every search until SetName
    // and SetPoints file it.
    looseNames_.insert(id);
    loosePoints_.insert(id);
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
    // Whether the id is already filed under its present name; this must be worked out before
    // looseNames_ and entry.name change.
    const bool wasKeyed = entry.name && !looseNames_.contains(id);
    const bool keyed = name && IsPlainName(*name);
    // Reading the same name again adds no second filing. A name that goes from A to B and back to
    // A does file the id twice under A, which SortInWalkOrder evens out.
    if (keyed && !(wasKeyed && *entry.name == *name)) byName_[*name].push_back(id);
    if (keyed) looseNames_.erase(id);
    else looseNames_.insert(id);
    entry.name = std::move(name);
}

template <class Item>
void ItemTable<Item>::SetPoints(std::uint32_t id, std::optional<PlanPoint> start,
                                std::optional<PlanPoint> end) {
    Entry& entry = items_[id];
    // The cell the item is filed under now, if any. A loose item may still hold a start point, so
    // the loose set is asked as well.
    const std::optional<GridCell> before =
        entry.start && !loosePoints_.contains(id) ? CellOf(*entry.start) : std::nullopt;
    // A pipe with one unreadable end stays loose, so that every point search offers it and its
    // ends can be read again.
    const bool known = start && (end || !needsEnd_);
    const std::optional<GridCell> cell = known ? CellOf(*start) : std::nullopt;
    if (cell && !(before && *before == *cell)) byCell_[*cell].push_back(id);
    if (cell) loosePoints_.erase(id);
    else loosePoints_.insert(id);
    entry.start = start;
    entry.end = end;
}

template <class Item>
void ItemTable<Item>::Forget(std::uint32_t id) {
    // The filings in byName_ and byCell_ stay behind. Being loose, the item is offered to every
    // search anyway, and its reference and its entry in byObject_ remain usable.
    items_[id].name.reset();
    items_[id].start.reset();
    items_[id].end.reset();
    looseNames_.insert(id);
    loosePoints_.insert(id);
}

template <class Item>
std::optional<std::uint32_t> ItemTable<Item>::IdOf(const void* object) const {
    auto it = byObject_.find(object);
    if (it == byObject_.end()) return std::nullopt;
    return it->second;
}

template <class Item>
void ItemTable<Item>::SortInWalkOrder(std::vector<std::uint32_t>& ids) const {
    std::sort(ids.begin(), ids.end(), [this](std::uint32_t a, std::uint32_t b) {
        const Entry& x = items_[a];
        const Entry& y = items_[b];
        // Ids follow the order of Add, not that of the walk: an item added later to network 0 may
        // have id 50 and must still come before id 20 of network 1.
        return x.network != y.network ? x.network < y.network : x.slot < y.slot;
    });
    // An id may come from both a loose set and a filing, or from several cells. Sorting has put
    // the copies side by side, as unique requires.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

template <class Item>
std::vector<std::uint32_t> ItemTable<Item>::NameCandidates(
    const std::u16string& name, std::optional<std::uint32_t> network) const {
    std::vector<std::uint32_t> ids;
    if (IsPlainName(name)) {
        // Loose items come along because their name is unknown or may equal this one under the
        // host's comparison.
        ids.assign(looseNames_.begin(), looseNames_.end());
        if (auto it = byName_.find(name); it != byName_.end())
            ids.insert(ids.end(), it->second.begin(), it->second.end());
    } else {
        // Any name may compare equal to this one under the host's rules.
        ids.resize(items_.size());
        for (std::uint32_t id = 0; id < ids.size(); ++id) ids[id] = id;
    }
    if (network)
        std::erase_if(ids, [&](std::uint32_t id) { return items_[id].network != *network; });
    SortInWalkOrder(ids);
    return ids;
}

template <class Item>
std::vector<std::uint32_t> ItemTable<Item>::PointCandidates(
    std::initializer_list<PlanPoint> points) const {
    // Loose items are candidates whatever the points are, since their place is unknown or off the
    // grid.
    std::vector<std::uint32_t> ids(loosePoints_.begin(), loosePoints_.end());
    for (PlanPoint p : points) {
        std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        if (!CellRange(p.x, x0, x1) || !CellRange(p.y, y0, y1)) {
            // A point off the grid: every item is a candidate.
            ids.resize(items_.size());
            for (std::uint32_t id = 0; id < ids.size(); ++id) ids[id] = id;
            break;
        }
        // Both bounds are included. With three cells per axis this looks up nine cells for a
        // point.
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                if (auto it = byCell_.find({x, y}); it != byCell_.end())
                    ids.insert(ids.end(), it->second.begin(), it->second.end());
    }
    SortInWalkOrder(ids);
    return ids;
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
        // The pair returned by pick is a temporary; binding it to a const reference keeps it alive
        // for the whole loop body.
        const auto& [collection, count] = pick(n);
        for (std::int32_t i = 0; i < count; ++i) {
            AutoRef<Item> item;
            FetchItem(collection, i, item);
            // Noted before the move, which hands the reference over to the table.
            const bool fetched = static_cast<bool>(item);
            // An item that could not be fetched still gets its entry, so that a later find can
            // fetch it by its slot.
            const std::uint32_t id = table.Add(k, static_cast<std::uint32_t>(i), std::move(item));
            if (fetched) reads(table, id);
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
