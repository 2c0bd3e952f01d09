// The skill hit column: spinning ring meshes climb an axis from a point while
// wind swirls and sparks trail behind and pale rings spread at the base; its
// spawners (one column, with rings, a hexagon of columns, a row of columns);
// and the flying spark other skill hits throw too.
#pragma once

#include <cstdint>

#include "effect/render/billboard.h"
#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Climbing rings every 0.08 s until 0.35 s; the wind, base rings and sparks
// run on their own ticks after them in each update.
class CSkillHit10 : public CTickEmitter {
 public:
  static constexpr double kClimbTime = 0.35;

  // Registers itself.
  CSkillHit10(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, bool sound, float size);

  bool Update(double step) override;

  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;  // unit
  float reach;            // 12 × size
  float size;
  uint8_t sound;

 protected:
  bool Prepare(double step) override;
  void Emit(unsigned tick, double step) override;

 private:
  // The point of the climb d seconds in, with f = d / 0.35 (d capped).
  D3DXVECTOR3 ClimbPoint(double d, float* f) const;
  void Start();
  void Trail(double step);
  bool BaseRings(double step);
  bool broken_ = false;  // a ring mesh failed: the column ends
};

// One spark billboard in pass 5 thrown from p to `distance` (0.8 to 1.2
// times) in a random direction; "ball_03" or "ball_05"; null when refused.
CBillboard* SpawnFlyingSpark(const D3DXVECTOR3& p, uint32_t colour, float distance, float half_size,
                             bool depth_test, double lifetime);

// The spawners of the column.
enum class skill_column_t : uint8_t { single, circles, hexagon, row };

// Two ground circles and one column of size 0.1 r, all held back `delay`.
void SpawnSkillHit10(const D3DXVECTOR3& p, float r, double delay);
// Any form of the spawner table at p with size r.
void SpawnSkillColumn(skill_column_t form, const D3DXVECTOR3& p, float r);

}  // namespace efEffect
