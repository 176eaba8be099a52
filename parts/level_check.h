#pragma once
// Whether the host can give a structure the levels of its exchange record
// with a given size: the host refuses an invert above the cover and a depth
// (cover minus invert) outside the size's MinDepth..MaxDepth.
#include <optional>

#include "host/civil.h"

struct QlStruct;

enum class LevelRefusal {
    None,              // nothing the module can tell stands in the way
    InvertAboveCover,  // limit is the cover level
    TooShallow,        // limit is the least depth the size takes (m)
    TooDeep,           // limit is the greatest depth the size takes (m)
};

struct LevelCheck {
    LevelRefusal refusal = LevelRefusal::None;
    double depth = 0;  // cover minus invert, drawing units
    double limit = 0;  // see LevelRefusal
};

// The depths a size takes (mm); a limit that is absent sets none.
struct DepthRange {
    std::optional<double> least;     // MinDepth
    std::optional<double> greatest;  // MaxDepth
};

// MinDepth and MaxDepth of a part data record; a field that is missing or
// cannot be read sets no limit, and a null record none at all.
DepthRange ReadDepthRange(IPartDataRecord* sizeData);

// Checks the record's cover and invert levels against a depth range.
LevelCheck CheckStructureLevels(const QlStruct& record, const DepthRange& range);
// The same against the depth range of the part data record.
LevelCheck CheckStructureLevels(const QlStruct& record, IPartDataRecord* sizeData);
