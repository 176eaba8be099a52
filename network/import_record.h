#pragma once
// The record of one import run: when it ran, from which file into which
// network with which parts list, the overview the user saw, what became of
// every model item, and which items of the target network the file does not
// hold. The run's log file and its report are written from it.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "parts/civil_session.h"
#include "parts/finding.h"
#include "parts/placement_outcome.h"

enum class ItemKind { Structure, Pipe };

// What became of one model item.
struct ItemRecord {
    ItemKind kind = ItemKind::Structure;
    std::u16string fileName;  // the item's name in the exchange file
    // Pipes: the structures at their ends in the file; empty where none.
    std::u16string upstream;
    std::u16string downstream;
    // Network of the drawing item named by placement.drawingName; empty
    // when there is none.
    std::u16string network;
    PlacementOutcome placement;
};

// A drawing item by kind and name.
struct DrawingItem {
    ItemKind kind = ItemKind::Structure;
    std::u16string name;
    bool operator==(const DrawingItem&) const = default;
};

struct OutcomeCounts {
    std::int32_t created = 0;
    std::int32_t updated = 0;
    std::int32_t unchanged = 0;
    std::int32_t notImported = 0;
    bool operator==(const OutcomeCounts&) const = default;
};

struct ImportRecord {
    std::u16string startTime;       // local time, ISO 8601 with the offset from UTC
    std::u16string exchangeFile;    // as chosen in the dialog
    std::u16string network;         // the target network
    std::u16string partsList;       // the parts list for new parts
    std::vector<Finding> overview;  // of the plan carried out, as shown at OK
    // Messages of the run that concern no single item (records of the file
    // merged into earlier ones), in order, before the items' messages.
    std::vector<ReportedMessage> messages;
    std::vector<ItemRecord> items;  // structures, then pipes, in model order
    // Items of the target network that no model item became.
    std::vector<DrawingItem> notInFile;
    // Whether the target network could be read for notInFile.
    bool targetListed = false;
};

// The counts of the items of one kind.
OutcomeCounts CountOutcomes(const ImportRecord& record, ItemKind kind);

// Whether any item was not imported.
bool AnyNotImported(const ImportRecord& record);

// The current local time as "2025-01-31T14:05:09+01:00"; without the offset
// when the system gives none, empty when it gives no time.
std::u16string LocalTimeNow();

// Appends the network's structures, then pipes, whose names are not among
// the names given for their kind; an item whose name cannot be read is
// left out.
void AppendItemsNamedOtherwise(const NetworkContents& network,
                               const std::set<std::u16string>& structureNames,
                               const std::set<std::u16string>& pipeNames,
                               std::vector<DrawingItem>& out);

// Lists the structures and pipes of the network named record.network that
// no item of the record became, into record.notInFile. False when it cannot
// be opened.
bool ListItemsNotInFile(CivilSession& session, ImportRecord& record);
