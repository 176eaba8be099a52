#include "parts/level_check.h"

#include <cmath>

#include "exchange/exchange_model.h"
#include "parts/size_selection.h"

namespace {

// Depths are compared in millimetres; a difference this small is rounding.
constexpr double kDepthToleranceMm = 1e-6;
constexpr double kMillimetresPerUnit = 1000;

}  // namespace

LevelCheck CheckStructureLevels(const QlStruct& record, IPartDataRecord* sizeData) {
    LevelCheck check;
    check.depth = record.coverLevel - record.invertLevel;
    if (!std::isfinite(check.depth)) return check;
    if (record.invertLevel > record.coverLevel) {
        check.refusal = LevelRefusal::InvertAboveCover;
        check.limit = record.coverLevel;
        return check;
    }
    const double depthMm = check.depth * kMillimetresPerUnit;
    double least = 0;
    if (ReadPartDataNumber(sizeData, u"MinDepth", &least) && depthMm < least - kDepthToleranceMm) {
        check.refusal = LevelRefusal::TooShallow;
        check.limit = least / kMillimetresPerUnit;
        return check;
    }
    double greatest = 0;
    if (ReadPartDataNumber(sizeData, u"MaxDepth", &greatest) &&
        depthMm > greatest + kDepthToleranceMm) {
        check.refusal = LevelRefusal::TooDeep;
        check.limit = greatest / kMillimetresPerUnit;
    }
    return check;
}
