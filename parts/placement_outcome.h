#pragma once
// What a placement did with one exchange record: whether the drawing item
// was created, updated, left unchanged or not placed at all, the size
// chosen for it, the name it has in the drawing, and the messages reported.
#include <optional>
#include <string>
#include <vector>

#include "parts/placement_message.h"

enum class PlacementResult {
    Created,      // a new drawing item
    Updated,      // an existing item of which something readable changed
    Unchanged,    // an existing item left as it was
    NotImported,  // no drawing item represents the record
};

// The size chosen for a record.
struct PlacedSize {
    std::u16string partId;               // of the chosen family
    std::vector<std::u16string> fields;  // part-data fields compared, e.g. "SID"
    std::vector<double> wanted;          // the record's dimensions (mm), one per field
    std::vector<double> dimensions;      // the chosen size's (mm), 0 where unknown
    // False exactly when a size misfit is reported for the record.
    bool exact = false;
    bool operator==(const PlacedSize&) const = default;
};

struct PlacementOutcome {
    PlacementResult result = PlacementResult::NotImported;
    // None when no size was chosen.
    std::optional<PlacedSize> size;
    // The drawing item's name after the placement: the item placed, or for
    // a record not placed the existing item it was matched to; empty when
    // there is none or its name cannot be read.
    std::u16string drawingName;
    // Every message reported while placing, in order.
    std::vector<ReportedMessage> messages;
};
