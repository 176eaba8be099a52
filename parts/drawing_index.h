#pragma once
// What the session knows of the drawing's networks, structures and pipes:
// each item with the name and plan position the host last gave for it,
// looked up by exact name and by cell of the 0.01 grid. The index only
// proposes candidates in walk order (network order, then collection order);
// the session confirms each with the host before it answers, and reads
// what the index does not know (an item the host could not hand out, a
// name or position it could not read, an item changed since) afresh.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/automation.h"
#include "host/civil.h"
#include "parts/plan_match.h"

// True when the host's name comparison tells the text apart from every
// other text: printable ASCII only. Other texts (accents, ligatures,
// ignorable characters) may compare equal to a text of other code units.
bool IsPlainName(const std::u16string& name);

// One network with the collections of its pipes and structures.
struct IndexedNetwork {
    AutoRef<INetwork> network;
    AutoRef<IPipeCollection> pipes;
    AutoRef<IStructureCollection> structures;
    std::optional<std::u16string> name;  // absent: not readable
    std::int32_t pipeCount = 0;
    std::int32_t structureCount = 0;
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

// The items of one kind over all networks.
template <class Item>
class ItemTable {
public:
    using Entry = IndexedItem<Item>;
    // An item of a pipe needs both ends known to be placed on the grid.
    explicit ItemTable(bool needsEnd) : needsEnd_(needsEnd) {}

    std::uint32_t Add(std::uint32_t network, std::uint32_t slot, AutoRef<Item> ref);
    void SetRef(std::uint32_t id, AutoRef<Item> ref);
    void SetName(std::uint32_t id, std::optional<std::u16string> name);
    void SetPoints(std::uint32_t id, std::optional<PlanPoint> start, std::optional<PlanPoint> end);
    // Name and points become unknown: they are read again when asked for.
    void Forget(std::uint32_t id);
    std::optional<std::uint32_t> IdOf(const void* object) const;

    const Entry& at(std::uint32_t id) const { return items_[id]; }
    std::size_t size() const { return items_.size(); }
    bool NameKnown(std::uint32_t id) const { return !looseNames_.contains(id); }
    bool PointsKnown(std::uint32_t id) const { return !loosePoints_.contains(id); }

    // Ids that may carry the name (every item whose name is not known or
    // not plain, and those of exactly this name), in walk order; only of
    // one network when given.
    std::vector<std::uint32_t> NameCandidates(const std::u16string& name,
                                              std::optional<std::uint32_t> network) const;
    // Ids whose (start) point may lie within the tolerance of one of the
    // points, in walk order.
    std::vector<std::uint32_t> PointCandidates(std::initializer_list<PlanPoint> points) const;

private:
    void SortInWalkOrder(std::vector<std::uint32_t>& ids) const;
    bool needsEnd_;
    std::vector<Entry> items_;
    std::unordered_map<std::u16string, std::vector<std::uint32_t>> byName_;
    std::set<std::uint32_t> looseNames_;  // unknown or not plain
    std::unordered_map<GridCell, std::vector<std::uint32_t>, GridCellHash> byCell_;
    std::set<std::uint32_t> loosePoints_;  // unknown or beyond the grid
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
