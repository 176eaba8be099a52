#pragma once
// Small vector helpers of the view system.
#include <cmath>

#include "host/geometry.h"
#include "standin/view/view_state.h"

namespace standin::view {

constexpr double kTiny = 1e-12;

inline TvGeVector3d Add(const TvGeVector3d& a, const TvGeVector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline TvGeVector3d Sub(const TvGeVector3d& a, const TvGeVector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline TvGeVector3d Scale(const TvGeVector3d& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline double Dot(const TvGeVector3d& a, const TvGeVector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline TvGeVector3d Cross(const TvGeVector3d& a, const TvGeVector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const TvGeVector3d& a) { return std::sqrt(Dot(a, a)); }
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
