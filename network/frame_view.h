#pragma once
// Sets the view of the current viewport to a plan rectangle, keeping the
// viewport's direction, lens, twist, clipping and target.
#include <cstdint>

// Corners in user coordinates on the plane z = 0. Returns 1 when the host
// accepted the view, 0 otherwise.
std::int32_t FrameView(double minX, double minY, double maxX, double maxY);
