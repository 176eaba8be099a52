#pragma once
// Choice of the existing part size of a parts list that fits wanted
// dimensions best, among the families the catalog lists with a shape.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "host/automation.h"
#include "host/civil.h"

class PartCatalog;

// What is being sized; selects the part-data fields compared.
enum class SizeKind : std::int32_t {
    CircularPipe = 1,          // "SweptShape_Circular": PID
    RectangularPipe = 2,       // "SweptShape_Rectangular": PIW, PIH
    CylindricalStructure = 3,  // "BoundingShape_Cylinder": SID
    BoxStructure = 4,          // "BoundingShape_Box": SIW, SIL
};

// Part-data field names compared with the wanted dimensions.
extern const std::array<const char16_t*, 6> PartDataFieldNames;
// Fields of kind k: PartDataFieldNames[SizeFieldRanges[k-1]] up to, not
// including, PartDataFieldNames[SizeFieldRanges[k]].
extern const std::array<int, 5> SizeFieldRanges;

// Score returned when no size was chosen.
constexpr double kNoSizeScore = 1e15;

// Searches partsList for the size that fits values best (one wanted value
// per field of the kind). Returns kNoSizeScore without a choice, else the
// score: 0 exact, positive when at least as large in every field, negative
// when smaller in some field. On return values holds the chosen size's
// dimensions (0 where unknown), partId the family's part id and size the
// size (or nothing). A kind outside 1 to 4, or values shorter than the
// kind's fields, returns kNoSizeScore and touches nothing.
double FindNearestSize(const PartCatalog& catalog, const std::u16string& shape, SizeKind kind,
                       std::span<double> values, IPartsList* partsList, std::u16string& partId,
                       AutoRef<IPartSize>& size);
