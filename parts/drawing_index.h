#pragma once
// What the session knows of the drawing's networks, structures and pipes:
// each item with the name and plan position the host last gave for it,
// looked up by name and by cell of a grid. The index only
// proposes candidates in walk order (network order, then collection order);
// the session confirms each with the host before it answers, and reads
// what the index does not know (an item the host could not hand out, a
// name or position it could not read, an item changed since) afresh.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/automation.h"
#include "host/civil.h"
#include "parts/plan_match.h"

// Position of an item in walk order: its network in the high half, its
// index in the network's collection in the low half.
using WalkKey = std::uint64_t;
// Walk keys in ascending order, each at most once. Most buckets hold one
// key, which is kept in place; more go to a vector.
class KeyBucket {
public:
    void Insert(WalkKey key);
    void Erase(WalkKey key);
    // The least key not below key, or ~0 when there is none.
    WalkKey AtOrAfter(WalkKey key) const;

private:
    static constexpr WalkKey kNone = ~WalkKey{0};
    WalkKey one_ = kNone;        // the only key, while more_ is empty
    std::vector<WalkKey> more_;  // all keys, once there were two
};

// One network with the collections of its pipes and structures.
struct IndexedNetwork {
    AutoRef<INetwork> network;
    AutoRef<IPipeCollection> pipes;
    AutoRef<IStructureCollection> structures;
    std::optional<std::u16string> name;  // absent: not readable
    std::int32_t pipeCount = 0;
    std::int32_t structureCount = 0;
};

// Cell of the grid a coordinate pair lies in.
struct GridCell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const GridCell&) const = default;
};
struct GridCellHash {
    std::size_t operator()(const GridCell& c) const noexcept;
};

// Where an item is filed on the grid: the cell of its position (a
// structure) or the cells of its two ends (a pipe; a structure's end is
// always the zero cell).
struct CellPair {
    GridCell start;
    GridCell end;
    bool operator==(const CellPair&) const = default;
};
struct CellPairHash {
    std::size_t operator()(const CellPair& c) const noexcept;
};

// One structure or pipe. A structure has its position in start.
template <class Item>
struct IndexedItem {
    std::uint32_t network = 0;
    std::uint32_t slot = 0;  // index in the network's collection
    AutoRef<Item> ref;       // null: the host did not hand it out
    std::optional<std::u16string> name;
    std::optional<PlanPoint> start;
    std::optional<PlanPoint> end;
    std::optional<CellPair> filedAt;  // the grid bucket that holds it, if any
};

// The ids a lookup proposes, in walk order, one at a time. Each step
// searches the table's buckets afresh, so the table may change between
// steps (a read that refiles an item) without disturbing the order; an
// item filed in two places comes once.
class Candidates {
public:
    // The next id in walk order, or nothing.
    std::optional<std::uint32_t> Next();
    // Passes over the remaining ids of this network.
    void SkipNetwork(std::uint32_t network);

private:
    template <class>
    friend class ItemTable;
    void AddBucket(const KeyBucket* bucket);
    const std::vector<std::vector<std::uint32_t>>* ids_ = nullptr;  // by network and slot
    // The buckets to merge: a few in place, more (rare) in a vector.
    std::array<const KeyBucket*, 8> buckets_{};
    std::size_t bucketCount_ = 0;
    std::vector<const KeyBucket*> moreBuckets_;
    const std::set<WalkKey>* loose_ = nullptr;
    WalkKey next_ = 0;
    WalkKey end_ = ~WalkKey{0};
};

// The items of one kind over all networks. Names are filed by their text
// as it is: the session compares names with the host's comparison without
// the ignore-case flag, which tells strings apart by their UTF-16 code
// units and folds nothing (no case, accents, ligatures or ignorable
// characters), so two names match exactly when their texts are equal and
// every name, in any script, is one lookup. Positions are filed by cell of
// a grid, pipes by the pair of cells of their ends, so that many pipes at
// one point stay apart by their other end, and a lookup touches a few
// cells whatever the coordinates.
template <class Item>
class ItemTable {
public:
    using Entry = IndexedItem<Item>;
    // An item of a pipe needs both ends known to be placed on the grid.
    explicit ItemTable(bool needsEnd) : needsEnd_(needsEnd) {}

    // An item whose name and points are not known (until set).
    std::uint32_t Add(std::uint32_t network, std::uint32_t slot, AutoRef<Item> ref);
    // An item whose name and points are set next (by SetName and
    // SetPoints, before any lookup).
    std::uint32_t AddToRead(std::uint32_t network, std::uint32_t slot, AutoRef<Item> ref);
    void SetRef(std::uint32_t id, AutoRef<Item> ref);
    void SetName(std::uint32_t id, std::optional<std::u16string> name);
    void SetPoints(std::uint32_t id, std::optional<PlanPoint> start, std::optional<PlanPoint> end);
    // Name and points become unknown: they are read again when asked for.
    void Forget(std::uint32_t id);
    std::optional<std::uint32_t> IdOf(const void* object) const;

    const Entry& at(std::uint32_t id) const { return items_[id]; }
    std::size_t size() const { return items_.size(); }

    // Ids that may carry the name (every item whose name is not known, and
    // those of this name), in walk order; only of one network when given.
    Candidates NameCandidates(const std::u16string& name,
                              std::optional<std::uint32_t> network) const;
    // Ids whose position may lie within the tolerance of p, in walk order.
    Candidates PointCandidates(PlanPoint p) const;
    // Ids of pipes whose ends may each lie within the tolerance of a or of
    // b, in walk order.
    Candidates EndCandidates(PlanPoint a, PlanPoint b) const;

private:
    Candidates Start(const std::set<WalkKey>& loose) const;
    WalkKey KeyOf(std::uint32_t id) const;
    void File(std::uint32_t id, const std::optional<CellPair>& cells);
    bool needsEnd_;
    std::vector<Entry> items_;
    std::vector<std::vector<std::uint32_t>> ids_;  // by network and slot
    // By the hash of the name: names of one hash share a bucket, and
    // the lookup's cached test tells them apart.
    std::unordered_map<std::size_t, KeyBucket> byName_;
    std::set<WalkKey> looseNames_;  // name not known
    std::unordered_map<CellPair, KeyBucket, CellPairHash> byCell_;
    std::unordered_set<GridCell, GridCellHash> starts_;  // start cells of byCell_'s keys
    std::set<WalkKey> loosePoints_;                      // position not known
    std::unordered_map<const void*, std::uint32_t> byObject_;
};

using StructureTable = ItemTable<IStructure>;
using PipeTable = ItemTable<IPipe>;

// The whole index: the networks, and the tables of structures and pipes,
// each built when first needed.
struct DrawingIndex {
    std::vector<IndexedNetwork> networks;
    bool networksBuilt = false;
    std::optional<StructureTable> structures;
    std::optional<PipeTable> pipes;

    void Clear() {
        networks.clear();
        networksBuilt = false;
        structures.reset();
        pipes.reset();
    }
};

// Reads the networks with their collections and counts into index (its
// tables are dropped). False, with nothing built, when one of them cannot
// be had: the index cannot stand in for the walk then.
bool BuildNetworkTable(INetworkCollection* networks, std::int32_t count, DrawingIndex& index);
// One walk over every network's structures (pipes), reading each one's
// name and position (ends). Items that cannot be fetched or read are kept
// as unknown.
void BuildStructureTable(DrawingIndex& index);
void BuildPipeTable(DrawingIndex& index);

// Reads afresh from the host into the table: a structure's name or
// position, a pipe's name or ends. False when the read failed.
bool ReadStructureName(StructureTable& table, std::uint32_t id);
bool ReadStructurePosition(StructureTable& table, std::uint32_t id);
bool ReadPipeName(PipeTable& table, std::uint32_t id);
bool ReadPipeEnds(PipeTable& table, std::uint32_t id);
