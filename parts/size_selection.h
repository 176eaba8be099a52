#pragma once
// Choice of the existing part size of a parts list that fits wanted
// dimensions best, among the families the catalog lists with a shape.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/automation.h"
#include "host/civil.h"

class PartCatalog;

// What is being sized; selects the catalog shape and the part-data fields.
enum class SizeKind : std::int32_t {
    CircularPipe = 1,
    RectangularPipe = 2,
    CylindricalStructure = 3,
    BoxStructure = 4,
};

// The catalog shape of a kind and the part-data fields compared with its
// wanted dimensions, in the order of those dimensions.
struct SizeShape {
    SizeKind kind;
    const char16_t* shape;
    std::array<const char16_t*, 2> fieldNames;
    std::size_t fieldCount;

    std::span<const char16_t* const> fields() const { return {fieldNames.data(), fieldCount}; }
};

// One row per kind.
extern const std::array<SizeShape, 4> SizeShapes;

// The row of a kind, or null for a value outside the enumeration.
const SizeShape* SizeShapeOf(SizeKind kind);

// Reads one named number of a part data record into value (unchanged when
// false): false when the record is null, the field cannot be read, or its
// value is not a number.
bool ReadPartDataNumber(IPartDataRecord* record, const char16_t* name, double* value);

// The size chosen for wanted dimensions.
struct SizeChoice {
    // 0 exact, positive when at least as large in every field, negative when
    // smaller in some field; -1e15 when no readable size existed.
    double score = 0;
    // The chosen family's part id; empty when it could not be read again.
    std::u16string partId;
    // The chosen size; null when the host could not hand it over again.
    AutoRef<IPartSize> size;
    // The chosen size's dimensions, one per field of the kind; 0 where
    // unknown.
    std::vector<double> dimensions;
};

// Searches partsList for the size of the families that the catalog lists
// with the kind's shape that fits wanted best (one value per field of the
// kind). Empty when no size could be chosen, and for a kind outside the
// table, wanted shorter than its fields, or no parts list.
std::optional<SizeChoice> FindNearestSize(const PartCatalog& catalog, SizeKind kind,
                                          std::span<const double> wanted, IPartsList* partsList);
