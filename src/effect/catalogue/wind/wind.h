// Wind drawn from spinning ring pictures: a tornado column that builds up
// from the ground, a travelling column of tilted rings whose invisible path
// quad gives its bounds, and a shrinking swirl that ends in a green hit and
// ring bursts; with the three ring spawners they are made of.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/shapes/held_item.h"
#include "effect/smoke/preload_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
struct EffectRequest;

// A "wind_00" ring lying flat, circling `position` at radius h from angle b
// half a turn per second while it spins a full turn per second and grows
// from w to w2 (EaseSquare); invisible until its first update. Draws: the
// spin, then two words that mirror the picture in u and in v. False when its
// manager refused it.
bool SpawnTornadoRing(const D3DXVECTOR3& position, uint32_t colour, float w, float w2, float h, float b,
                      int32_t pass, double lifetime);

// The same ring in white, tilted slightly backwards, without depth test in
// pass 2, circling a turn per second and spinning two while its centre moves
// x along the world x axis over its life. Draws as SpawnTornadoRing.
bool SpawnMovingTornadoRing(const D3DXVECTOR3& position, float w, float w2, float h, float b, float x,
                            double lifetime);

// A camera-facing "wind_03" swirl spinning a full turn per second while it
// grows (EaseSqrt) or shrinks (EaseSquare) from w to w2, without depth test.
// Draws: the spin. The swirl, or null.
CBillboard* SpawnWindSpiral(const D3DXVECTOR3& position, float w, float w2, uint32_t colour, int32_t pass,
                            double lifetime);

namespace efEffect {

// Registered in pass 16; keeps "wind_00" and "wind_03" loaded; plays "ef077"
// and "ef121". Lays trunc(6 d) rings up the column, up to five per tick of
// 0.02 / T s, narrower and orbiting wider near the middle, and a swirl at the
// column's middle per tick of 0.2 / T s; ends once every ring is made and
// 1 / T s have passed.
class CTornado : public CPreloadEmitter {
 public:
  static constexpr double kTempo = 1.5;
  // Rings beyond these from bad heights are not made.
  static constexpr int32_t kMaxRings = 4096;

  CTornado(const D3DXVECTOR3& position, float ring_width, float height);

  D3DXVECTOR3 position;
  D3DXVECTOR3 centre;
  float ring_width;
  float height;
  int32_t rings_made = 0;
  int32_t ring_count;

 protected:
  // The rings of this update. Draws per ring: the size, the lifetime, then
  // the ring's.
  bool Prepare(double step) override;
  // A swirl. Draws: the lifetime, then the swirl's.
  void Emit(unsigned tick, double step) override;
  bool Going() const override;
};

// Registered in pass 5, starting at `start_time`. Makes its 120 rings at
// once (draws per ring: the size, the lifetime, then the ring's), and lives while its path quad (held, never
// drawn) travels 15 dx in 15 / V s; reports the quad's rectangle shrunk by a fifth on each side.
class CMoveTornado : public CBoundsQuadEffect {
 public:
  CMoveTornado(const D3DXVECTOR3& position, float drift, float size, double speed, double start_time);

  bool Update(double step) override;

  float size;
  uint32_t colour = 0xA06464C8u;
};

// Registered in pass 16 after `delay`: swirls shrinking into the spot for
// 0.3 s, then a green hit and, on the next two ticks of 0.2 s, a ring burst
// each; the second ends it. With the flag it also trails tumbling rings
// while it runs and plays "ef044" with each burst.
class CWindSonic : public CEffect {
 public:
  static constexpr double kTempo = 0.3;
  static constexpr int32_t kSwirls = 24;

  CWindSonic(const D3DXVECTOR3& position, float size, uint8_t flag, float opacity, double delay);

  bool Update(double step) override;

  D3DXVECTOR3 position;
  float size;
  int32_t hit_count = 1;
  int32_t swirls_made = 0;
  int32_t phase = 0;
  int32_t alpha;  // the opacity as 0..255
  uint8_t trail;
  uint8_t extra_sound;

  // The alpha bytes of the swirls and trail, of the burst's outer edge and
  // glow, and of its inner edge.
  uint32_t alpha200() const { return static_cast<uint32_t>(alpha) * 200u / 255u; }
  uint32_t alpha150() const { return static_cast<uint32_t>(alpha) * 150u / 255u; }
  uint32_t alpha120() const { return static_cast<uint32_t>(alpha) * 120u / 255u; }
};

}  // namespace efEffect

// The travelling column at the request's position, 2.25 × its size, speed 5,
// from its start time.
efEffect::CMoveTornado* SpawnMoveTornado(const EffectRequest& request);
// A wind sonic of 1.3 × size, fully opaque, at once; the trail form also
// plays "ef933" and "ef810".
efEffect::CWindSonic* SpawnWindSonic(const D3DXVECTOR3& position, float size);
efEffect::CWindSonic* SpawnWindSonicTrail(const D3DXVECTOR3& position, float size);
