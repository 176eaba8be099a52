#pragma once
// Plan positions and how the finds match them: within 0.01 drawing units
// per coordinate, compared strictly; elevations play no part.
#include <cmath>
#include <optional>

// A plan position (x, y) in drawing units; elevations play no part.
struct PlanPoint {
    double x = 0;
    double y = 0;
};

// Plan positions match when they are closer than this in each coordinate.
inline constexpr double kPlanTolerance = 0.01;

inline bool NearPlan(PlanPoint q, PlanPoint p) {
    return std::fabs(q.x - p.x) < kPlanTolerance && std::fabs(q.y - p.y) < kPlanTolerance;
}

// Whether a pipe with these ends (absent: not readable) joins a and b in
// either direction: the start matches a, else b; the end matches b, else a;
// and the two points matched lie further apart than the tolerance.
inline bool EndsJoin(const std::optional<PlanPoint>& start, const std::optional<PlanPoint>& end,
                     PlanPoint a, PlanPoint b) {
    if (!start || !end) return false;
    const PlanPoint* s = NearPlan(*start, a) ? &a : NearPlan(*start, b) ? &b : nullptr;
    const PlanPoint* e = NearPlan(*end, b) ? &b : NearPlan(*end, a) ? &a : nullptr;
    if (!s || !e) return false;
    return std::hypot(s->x - e->x, s->y - e->y) > kPlanTolerance;
}

#include "host/civil.h"

// Plan coordinates of a point object into result; false (result unchanged)
// when the point is null or either coordinate cannot be read.
inline bool ReadPlanPoint(IPoint* point, PlanPoint& result) {
    double x = 0;
    double y = 0;
    if (!point || !HostSucceeded(point->PointX(&x)) || !HostSucceeded(point->PointY(&y)))
        return false;
    result = {x, y};
    return true;
}
