// The rotating hit: two rings turning opposite ways around the target and a
// stream of wind swirls under it, and the wind swirl itself.
#pragma once

#include <cstdint>

#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

class CPrimitive;

namespace efEffect {

// Registered in pass 16. When made: two "effect01" rings (0.6 s) that widen
// from nothing to 1.4 s across and turn 0.3π per second, one each way. Then,
// per 0.025 s until its elapsed time reaches the duration, one wind swirl
// 1 above P growing from 1 to [0.8, 1.7) s. A duration that is not a finite
// number ends it at its first update. Draws per swirl: the alpha word, the
// lifetime, the end size, the rotation.
class CRotateHit : public CTickEmitter {
 public:
  static constexpr double kInterval = 0.025;
  static constexpr double kRingLife = 0.6;

  CRotateHit(const D3DXVECTOR3& p, uint32_t colour, double duration, float s);

  D3DXVECTOR3 position;
  float size;
  uint32_t colour;
  double duration;

 protected:
  void Emit(unsigned tick, double step) override;

 private:
  void SpawnRing(float turn_rate);
};

}  // namespace efEffect

// The packed colour of four channel values in [0, 1]: 255 from 1 up, 0 from
// 0 down, else the nearest byte (a NaN gives 0).
uint32_t RotateHitColour(float red, float green, float blue, float alpha);

// A rotating hit at `position` in the colour of the four channels; null when
// it could not be made.
efEffect::CRotateHit* SpawnRotateHitRGBA(const D3DXVECTOR3& position, float size, double duration, float red,
                                         float green, float blue, float alpha);

// Another family has a wind swirl of its own under the same name; this one
// lives in the namespace of the rotating hits.
namespace rotate_hits {

// A "wind_00" primitive in pass 5 turned by `rotation`, standing on `axis`
// (the align flag set) or lying flat without one, growing from z0 to z1
// (square easing) under an envelope (0.3, 0.7), depth test on. The item, or
// null when its manager refused it. No draws.
CPrimitive* SpawnWindSwirl(float rotation, uint32_t colour, const D3DXVECTOR3* axis, double lifetime,
                           const D3DXVECTOR3& position, float z0, float z1);

}  // namespace rotate_hits
