// The eight directions of the grid: 0..7 clockwise from north (0 north,
// 2 east, 4 south, 6 west), -1 none. Grid north is -y.
#pragma once

#include <cstdint>

#include "stratum/grid/coordinates.h"

namespace plovik::stratum {

inline constexpr int32_t kNoDir = -1;

// The one-cell step of a direction; (0, 0) outside 0..7.
grid_point_t dir_offset(int32_t dir);
// The unit vector of a direction in grid axes; (0, 0) outside 0..7.
float_point_t dir_vector(int32_t dir);
// The angle of a grid step, clockwise from north in radians: north 0, east
// pi/2, south pi, west 3pi/2; NaN for (0, 0).
float dir_angle(grid_point_t step);
// The same angle for a world vector (x east, z north); NaN for (0, 0).
float world_dir_angle(float x, float z);
// The nearest direction of an angle; -1 for NaN.
int32_t angle_dir(float angle);
// dir turned clockwise by `steps` eighths (negative: anticlockwise); -1 when
// dir is none of the eight.
int32_t turn_dir(int32_t dir, int32_t steps);

}  // namespace plovik::stratum
