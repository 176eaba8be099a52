/*
 * Works out the depth first and then tests in a fixed order, level order before least depth before
 * greatest, stopping at the first refusal. The record's levels are in drawing units and the range
 * in millimetres, so the depth is scaled up for comparing and the limit scaled down for reporting.
 */
#include "parts/level_check.h"

#include <cmath>

#include "exchange/exchange_model.h"
#include "parts/size_selection.h"

namespace {

// Depths are compared in millimetres; a difference this small is rounding.
constexpr double kDepthToleranceMm = 1e-6;
constexpr double kMillimetresPerUnit = 1000;

}  // namespace

DepthRange ReadDepthRange(IPartDataRecord* sizeData) {
    DepthRange range;
    double value = 0;
    if (ReadPartDataNumber(sizeData, u"MinDepth", &value)) range.least = value;
    if (ReadPartDataNumber(sizeData, u"MaxDepth", &value)) range.greatest = value;
    return range;
}

LevelCheck CheckStructureLevels(const QlStruct& record, const DepthRange& range) {
    LevelCheck check;
    check.depth = record.coverLevel - record.invertLevel;
    // A NaN or infinite depth cannot be judged and is returned without a refusal.
    if (!std::isfinite(check.depth)) return check;
    if (record.invertLevel > record.coverLevel) {
        check.refusal = LevelRefusal::InvertAboveCover;
        check.limit = record.coverLevel;
        return check;
    }
    // Cover 12.5 and invert 11.0 give 1500 mm; with a least depth of 1800 the result is TooShallow
    // with limit 1.8.
    const double depthMm = check.depth * kMillimetresPerUnit;
    if (range.least && depthMm < *range.least - kDepthToleranceMm) {
        check.refusal = LevelRefusal::TooShallow;
        check.limit = *range.least / kMillimetresPerUnit;
        return check;
    }
    if (range.greatest && depthMm > *range.greatest + kDepthToleranceMm) {
        check.refusal = LevelRefusal::TooDeep;
        check.limit = *range.greatest / kMillimetresPerUnit;
    }
    return check;
}

LevelCheck CheckStructureLevels(const QlStruct& record, IPartDataRecord* sizeData) {
    return CheckStructureLevels(record, ReadDepthRange(sizeData));
}
