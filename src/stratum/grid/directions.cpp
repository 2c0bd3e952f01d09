/*
 * Turns directions into steps, vectors and angles and back, all keyed to the clockwise order of
 * kSteps. A quarter turn is added to atan2 because it measures from east, while direction 0 is
 * north. The sum can be negative, so angle_dir wraps it before rounding to an eighth.
 */
#include "stratum/grid/directions.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace plovik::stratum {

namespace {

constexpr std::array<grid_point_t, 8> kSteps = {
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
constexpr float kPi = std::numbers::pi_v<float>;

bool is_dir(int32_t dir) { return static_cast<uint32_t>(dir) < kSteps.size(); }

}  // namespace

grid_point_t dir_offset(int32_t dir) {
  return is_dir(dir) ? kSteps[static_cast<size_t>(dir)] : grid_point_t{0, 0};
}

float_point_t dir_vector(int32_t dir) {
  static const std::array<float_point_t, 8> vectors = [] {
    const float d = 1.0f / std::sqrt(2.0f);
    std::array<float_point_t, 8> out{};
    for (size_t i = 0; i < out.size(); ++i) {
      const float f = kSteps[i].x != 0 && kSteps[i].y != 0 ? d : 1.0f;
      out[i] = {static_cast<float>(kSteps[i].x) * f, static_cast<float>(kSteps[i].y) * f};
    }
    return out;
  }();
  return is_dir(dir) ? vectors[static_cast<size_t>(dir)] : float_point_t{0.0f, 0.0f};
}

float dir_angle(grid_point_t step) {
  if (step.x == 0 && step.y == 0) return std::numeric_limits<float>::quiet_NaN();
  // (-1, -1) gives -3pi/4 + pi/2 = -pi/4, which angle_dir wraps to 7pi/4, direction 7.
  return std::atan2(static_cast<float>(step.y), static_cast<float>(step.x)) + kPi * 0.5f;
}

float world_dir_angle(float x, float z) {
  if (x == 0.0f && z == 0.0f) return std::numeric_limits<float>::quiet_NaN();
  // z is negated because north is +z in the world but -y in the grid.
  return std::atan2(-z, x) + kPi * 0.5f;
}

int32_t angle_dir(float angle) {
  if (!std::isfinite(angle)) return kNoDir;  // NaN: no direction; an infinite angle has none either
  float wrapped = std::fmod(angle, 2.0f * kPi);
  if (wrapped < 0.0f) wrapped += 2.0f * kPi;
  const auto eighth = static_cast<int32_t>(std::nearbyint(wrapped * (8.0f / (2.0f * kPi))));
  // An angle just short of a full turn rounds to 8, which folds back to 0.
  return ((eighth % 8) + 8) % 8;
}

int32_t turn_dir(int32_t dir, int32_t steps) {
  if (!is_dir(dir)) return kNoDir;
  return static_cast<int32_t>(((static_cast<int64_t>(dir) + steps) % 8 + 8) % 8);
}

}  // namespace plovik::stratum
