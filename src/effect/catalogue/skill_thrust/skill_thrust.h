// The skill thrust: a burst of fire shot horizontally from a point. Discs
// flash at the start facing the direction, 256 sparks fill a line five sizes
// long, a red-tipped cone shoots out along it, ten pairs of short cone
// sections advance along it and spark streaks spray around the path.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16; shoots its thrust cone when made. Then per 0.01 s
// a streak across the path running along it, and per 0.02 s a pair of cone
// sections, each pair further along; it ends with the tenth pair (at once
// when a section's mesh cannot be made). Everything it makes lives on by
// its own lifetime.
class CMirethSkill7 : public CEffect {
 public:
  static constexpr double kStreakInterval = 0.01;
  static constexpr double kSectionInterval = 0.02;
  static constexpr int32_t kSectionPairs = 10;

  // Plays "ef073", "ef044", "ef082", "ef703", "ef810", "ef933". No draws.
  CMirethSkill7(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float size);

  // Draws per streak: its lifetime (double), width, length, radius, angle,
  // then (when its manager took it) its run.
  bool Update(double step) override;

  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;  // unit, horizontal
  float size;             // the length scale Z
  int32_t steps = 0;      // section pairs made
  D3DXMATRIX orientation;  // turns +y onto the direction

 private:
  void EmitStreak();
  bool EmitSectionPair();
};

}  // namespace efEffect

// The whole thrust from p toward angle `angle` about the vertical (radians);
// a size of exactly 0 is 6. With `smoke` every eighth spark also leaves a
// burning puff. Draws per spark: offset radius, two angles, size, then (when
// its manager took it) the rise's reach, angle and height and the delay
// (double); then the puff's.
void SpawnMirethSkill7(const D3DXVECTOR3& p, bool smoke, float angle, float size);
