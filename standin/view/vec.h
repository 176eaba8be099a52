#pragma once
// Small vector helpers of the view system.
#include <algorithm>
#include <cmath>

#include "host/geometry.h"
#include "standin/view/view_state.h"

namespace standin::view {

constexpr double kTiny = 1e-12;

inline TvGeVector3d Add(const TvGeVector3d& a, const TvGeVector3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline TvGeVector3d Sub(const TvGeVector3d& a, const TvGeVector3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline TvGeVector3d Scale(const TvGeVector3d& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline double Dot(const TvGeVector3d& a, const TvGeVector3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline TvGeVector3d Cross(const TvGeVector3d& a, const TvGeVector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double MaxAbs(const TvGeVector3d& a) {
    return std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
}
// Components of this size square without overflow or underflow.
inline bool SquaresSafely(const TvGeVector3d& a) {
    const double m = MaxAbs(a);
    return m > 1e-150 && m < 1e150;
}
// Length without overflow in the squares (a component of 1e308 gives 1e308).
inline double Length(const TvGeVector3d& a) {
    return SquaresSafely(a) ? std::sqrt(Dot(a, a)) : std::hypot(a.x, a.y, a.z);
}
// a scaled to length 1; false when a is not finite or shorter than kTiny.
inline bool Unit(const TvGeVector3d& a, TvGeVector3d* unit) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || Length(a) < kTiny)
        return false;
    if (SquaresSafely(a)) {
        *unit = Scale(a, 1.0 / std::sqrt(Dot(a, a)));
        return true;
    }
    // Brought near length 1 first, so that nothing overflows on the way.
    const double m = MaxAbs(a);
    const TvGeVector3d near{a.x / m, a.y / m, a.z / m};
    *unit = Scale(near, 1.0 / std::sqrt(Dot(near, near)));
    return true;
}
inline TvGeVector3d AsVector(const TvGePoint3d& p) { return {p.x, p.y, p.z}; }

// Coordinates in cs to world coordinates (a displacement ignores the origin).
inline TvGeVector3d ToWorld(const CoordSystem& cs, const TvGeVector3d& p, bool displacement) {
    TvGeVector3d w = Add(Add(Scale(cs.xAxis, p.x), Scale(cs.yAxis, p.y)), Scale(cs.zAxis, p.z));
    return displacement ? w : Add(w, AsVector(cs.origin));
}
inline TvGeVector3d FromWorld(const CoordSystem& cs, const TvGeVector3d& w, bool displacement) {
    const TvGeVector3d d = displacement ? w : Sub(w, AsVector(cs.origin));
    return {Dot(d, cs.xAxis), Dot(d, cs.yAxis), Dot(d, cs.zAxis)};
}

}  // namespace standin::view
