/*
 * Derives from an import record its outcome counts, whether anything was left out, and the target
 * network's items that no record item became, and makes the time text. Counts are tallied from the
 * record's items at each call, so they follow later changes to the items. The leftover list needs
 * the record's network and item placements filled in first: the names the items became are
 * gathered per kind, then the opened network's items are compared with them. The import plan uses
 * the same comparison with its own matched names.
 */
#include "network/import_record.h"

#include <ctime>
#include <set>
#include <utility>

namespace {

void Count(OutcomeCounts& counts, PlacementResult result) {
    switch (result) {
    case PlacementResult::Created: ++counts.created; return;
    case PlacementResult::Updated: ++counts.updated; return;
    case PlacementResult::Unchanged: ++counts.unchanged; return;
    case PlacementResult::NotImported: ++counts.notImported; return;
    }
}

// Each byte becomes one code unit of equal value, which suits the ASCII digits and signs of the
// time text. The step through unsigned char keeps a byte such as 0xE9 from turning into 0xFFE9
// where char is signed.
std::u16string Widen(const char* text) {
    std::u16string wide;
    for (; *text; ++text) wide += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return wide;
}

// "+0100" as "+01:00"; anything else as it is.
std::u16string OffsetText(const char* offset) {
    std::u16string text = Widen(offset);
    if (text.size() == 5 && (text[0] == u'+' || text[0] == u'-')) text.insert(3, 1, u':');
    return text;
}

// Names of the items of one kind that the file's items became in network.
std::set<std::u16string> NamesBecome(const ImportRecord& record, ItemKind kind) {
    // Items placed in another network are passed over: their name could equal that of an unrelated
    // item in the target and hide it from the list.
    std::set<std::u16string> names;
    for (const ItemRecord& item : record.items)
        if (item.kind == kind && item.network == record.network &&
            !item.placement.drawingName.empty())
            names.insert(item.placement.drawingName);
    return names;
}

}  // namespace

OutcomeCounts CountOutcomes(const ImportRecord& record, ItemKind kind) {
    OutcomeCounts counts;
    for (const ItemRecord& item : record.items)
        if (item.kind == kind) Count(counts, item.placement.result);
    return counts;
}

bool AnyNotImported(const ImportRecord& record) {
    for (const ItemRecord& item : record.items)
        if (item.placement.result == PlacementResult::NotImported) return true;
    return false;
}

std::u16string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    // The module runs on the host's one thread: the shared result is safe.
    const std::tm* local = now == static_cast<std::time_t>(-1) ? nullptr : std::localtime(&now);
    if (!local) return {};
    char text[32];
    char offset[16];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", local) == 0) return {};
    // A return of 0 leaves the buffer's contents unspecified, so it is ended at once and the time
    // goes out without an offset.
    if (std::strftime(offset, sizeof offset, "%z", local) == 0) offset[0] = '\0';
    return Widen(text) + OffsetText(offset);
}

bool ListItemsNotInFile(CivilSession& session, ImportRecord& record) {
    // Reset before the network is opened, so a failure leaves an empty list marked as not listed,
    // distinct from a target with nothing left over.
    record.notInFile.clear();
    record.targetListed = false;
    const std::optional<NetworkContents> target = session.OpenNetwork(record.network);
    if (!target) return false;
    AppendItemsNamedOtherwise(*target, NamesBecome(record, ItemKind::Structure),
                              NamesBecome(record, ItemKind::Pipe), record.notInFile);
    record.targetListed = true;
    return true;
}

namespace {

template <class Collection, class Item, class ReadName>
void AppendOthers(const AutoRef<Collection>& collection, ItemKind kind, ReadName readName,
                  const std::set<std::u16string>& names, std::vector<DrawingItem>& out) {
    std::int32_t count = 0;
    if (!collection || !HostSucceeded(collection->ItemCount(&count))) return;
    for (std::int32_t i = 0; i < count; ++i) {
        AutoRef<Item> item;
        AutoString name;
        if (!HostSucceeded(collection->ItemAt(Variant::Int(i), item.put())) || !item ||
            !HostSucceeded((item.get()->*readName)(&name)))
            continue;
        // The comparison is exact, including case. The name is moved out only after the lookup has
        // used it.
        if (!names.count(name)) out.push_back({kind, std::move(name)});
    }
}

}  // namespace

void AppendItemsNamedOtherwise(const NetworkContents& network,
                               const std::set<std::u16string>& structureNames,
                               const std::set<std::u16string>& pipeNames,
                               std::vector<DrawingItem>& out) {
    AppendOthers<IStructureCollection, IStructure>(network.structures, ItemKind::Structure,
                                                   &IStructure::StructureName, structureNames, out);
    AppendOthers<IPipeCollection, IPipe>(network.pipes, ItemKind::Pipe, &IPipe::PipeName, pipeNames,
                                         out);
}
