/*
 * Keeps coordinates as plain aggregates, zero by default, and measures straight-line distance
 * between points.
 */
#pragma once
// Plan and space points and vectors.
#include <cmath>

struct TvGePoint2d {
    double x = 0, y = 0;
    double distanceTo(const TvGePoint2d& o) const { return std::hypot(x - o.x, y - o.y); }
};

struct TvGeVector3d {
    double x = 0, y = 0, z = 0;
};

struct TvGePoint3d {
    double x = 0, y = 0, z = 0;
    // From (0,0,0) to (2,3,6) the squares 4 + 9 + 36 give 7.
    double distanceTo(const TvGePoint3d& o) const {
        return std::sqrt((x - o.x) * (x - o.x) + (y - o.y) * (y - o.y) + (z - o.z) * (z - o.z));
    }
};
