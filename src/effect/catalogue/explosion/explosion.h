// The big fireball of bombs, blasts and spells: scrolling dome meshes, a
// shock ring on the ground, three tilted ring meshes, an optional white-hot
// flash and, for three quarters of a second, pairs of swirling wind puffs,
// all in one of five colour sets.
#pragma once

#include <cstdint>

#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

class CEffectModel;
struct EffectRequest;

// The colours of one explosion look (ARGB). shock colours the shock ring,
// the flash and the fourth dome; band the fifth dome, the ring meshes (alpha
// 0x78) and the first wind puffs (alpha 0x64); inner the third dome; outer
// the sixth; puff the second wind puffs.
struct explosion_colours_t {
  uint32_t shock;
  uint32_t band;
  uint32_t inner;
  uint32_t outer;
  uint32_t puff;
};

// The set of a colour type: 1, 4, 5 and 7 have their own, every other type
// shares one (green).
const explosion_colours_t& ExplosionColours(uint32_t colour_type);

namespace efEffect {

// Registered in pass 16. The first update spawns the domes, shock ring,
// ring meshes, flash and sounds; every update then lays a pair of wind puffs
// per 0.1 s that has passed; it ends once 0.75 s have passed (what it spawned
// lives on, up to 1.8 s).
class CExplosion : public CTickEmitter {
 public:
  static constexpr double kWindInterval = 0.1;
  static constexpr double kLife = 0.75;

  // A flash strength above 1 shows as 1; 0, a negative one or NaN none.
  CExplosion(const float position[3], float size, uint8_t sound, float flash, uint32_t colour_type);

  D3DXVECTOR3 position;
  float size;
  uint8_t sound;
  float flash;
  uint32_t colour_type;
  uint8_t built = 0;

 protected:
  // The static parts, on the first update only.
  bool Prepare(double step) override;
  // One pair of wind puffs. Draws: the lifetime (double), the size, then
  // each puff's own.
  void Emit(unsigned tick, double step) override;

 private:
  void Build();
};

}  // namespace efEffect

// One "effect06" dome (16 rows × 16 segments from the top to 0.6 π), the
// texture three times down it and scrolling at 0.1 a second around and
// `rate` a second down; it swells from nothing to `size` by the square root,
// fades out after 60 % of its life and towards its rim. Null when its mesh
// cannot be built.
CEffectModel* SpawnExplosionDomeScrolling(const D3DXVECTOR3& position, uint32_t colour, float size, int32_t pass,
                                          double lifetime, float rate);
// The same scrolling at 1 a second.
CEffectModel* SpawnExplosionDome(const D3DXVECTOR3& position, uint32_t colour, float size, int32_t pass,
                                 double lifetime);

// The factory's explosion at the request's position and size: a glow on
// the ground, two "ball_03" flares and an explosion of type 1 with sound and
// full flash.
void SpawnExplosion(const EffectRequest& request);
