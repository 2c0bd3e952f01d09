// Sword skill 5: a double spiral of burning smoke winding out around the
// target over a rotate attack, ground flashes and fire rings; a smoky form
// that first raises a cloud of puffs, and a thunder form with a ball of
// lightning and running bolts in place of the spiral and rings.
#pragma once

#include <cstdint>

#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16, living 1 s. Per 0.01 / turns s one pair of burning
// smoke puffs (pass 5, 0.5 s, depth test off) on opposite sides of P, at
// the spiral's angle turns × 2π f and radius (0.5 f + 0.5) × size, f the
// pairs made so far over the pairs of the second. Turns that are not a
// positive finite number make no pairs. Draws per puff: those of the puff.
class CSwordSkill05 : public CTickEmitter {
 public:
  static constexpr double kDuration = 1.0;
  static constexpr uint32_t kPuffColour = 0xC8C85032u;

  CSwordSkill05(const D3DXVECTOR3& p, float turns, float size, float puff_size);

  double duration = kDuration;
  D3DXVECTOR3 position;
  float size;
  float puff_size;
  float turns;

 protected:
  void Emit(unsigned tick, double step) override;
};

}  // namespace efEffect

// The plain form: flashes, a warm rotate attack (1.3 s, size s / 3, hit s),
// a two-turn spiral of size s with puffs of 0.2 s, six fire rings 0.2 s
// apart, and eleven sounds.
void SpawnSwordSkill05(const D3DXVECTOR3& p, float s);
// 100 rising smoke puffs 0.01 s apart around P, a white spark star, the
// plain form, and "ef077". Draws per puff: its size, its distance, its
// angle, then those of the puff.
void SpawnSwordSkill05Smoky(const D3DXVECTOR3& p, float s);
// Blue flashes and a blue rotate attack, a ball of lightning (1.5 s, size
// 0.9 s) and thirty "thunder_00" bolts out to 2 s starting within 0.8 s,
// and ten sounds.
void SpawnSwordSkill05Thunder(const D3DXVECTOR3& p, float s);

// A skill hit column of size s at P, then two thin white smoke clouds s / 8
// above it, started 0.2 s into their emission.
void SpawnFlashSmokePair(const D3DXVECTOR3& p, float s);
// A skill hit column of size s at P and six small columns (size 0.06 s,
// with their sounds) on a ring 0.8 s out, then "ef078c" and "ef079".
void SpawnSkillHitRing(const D3DXVECTOR3& p, float s);
