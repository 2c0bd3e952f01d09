// Thrust hits along a direction: two cones fired backward from the point of
// impact, rings travelling forward along the thrust and short spikes with
// circles at the point, in a red or a blue scheme; the spawners add circle
// flashes facing along the thrust and the spark star, a burst of thin spark
// streaks that several skills share.
#pragma once

#include <cstdint>

#include "effect/catalogue/thrust_hits/thrust_shape.h"
#include "platform/d3dx9/d3dx9math.h"

// Twenty-four white (colour 0) or coloured "spark_ball" streaks darting out
// of p in all screen directions, each with an alpha of 160 … 239 (only the
// RGB of `colour` is kept) and a start delay of up to 0.2 s. Draws per
// streak: the length, the width, the rotation, the pivot end, the lifetime,
// the alpha word, then (when its manager took it) the delay.
void SpawnSparkStar(const D3DXVECTOR3& p, uint32_t colour, float s);

// The colour scheme of a thrust hit.
enum class thrust_scheme_t : uint8_t { red, blue, count };

namespace efEffect {

// The thrust hit at `position` along the unit `direction`, scale `size`
// (blue flag 0: red scheme), on the thrust shape: its funnels (cones) grow
// to a height of 3, its pushed (travelling) rings take the scheme's colour;
// its spawner plays its sounds.
class CHitThrust3 : public CThrustShape {
 public:
  CHitThrust3(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, uint8_t blue, float size);

  uint8_t& blue = cool;

  static constexpr double kEnd = kLife;
  static constexpr double kConeTime = kFunnelAt;
  static constexpr double kRingInterval = kPushInterval;
};

}  // namespace efEffect

// The thrust hits, one spawner over a row table: what each adds around the
// hit (circle flashes facing along the thrust, spark stars), the hit's
// scheme and its sounds; the hit is made at half the size.
enum class thrust_t : uint8_t { thrust, blue, burst, burst_red, count };
void SpawnThrustOf(thrust_t kind, const D3DXVECTOR3& p, float s, const D3DXVECTOR3& v);
// (sin θ, 0, cos θ).
D3DXVECTOR3 ThrustDirection(float theta);

// The red thrust hit at half the size, started `delay` late, with its two
// sounds equally late.
void SpawnThrust(const D3DXVECTOR3& p, float s, double delay, const D3DXVECTOR3& v);
void SpawnThrustAtAngle(const D3DXVECTOR3& p, float s, float theta);
// Ten red thrust hits 0.1 s apart at random points of the sphere of radius
// 0.5s about p. Draws per hit: two angles, then the hit's own.
void SpawnThrustVolley(const D3DXVECTOR3& p, float s, float theta);
void SpawnThrustBlue(const D3DXVECTOR3& p, float s, const D3DXVECTOR3& v);
void SpawnThrustBurst(const D3DXVECTOR3& p, float s, const D3DXVECTOR3& v);
void SpawnThrustBurstAtAngle(const D3DXVECTOR3& p, float s, float theta);
// A lightning strike along θ (size 0.3s, 2s long), then the burst.
void SpawnThrustBurstLightning(const D3DXVECTOR3& p, float s, float theta);
void SpawnThrustBurstRed(const D3DXVECTOR3& p, float s, float theta);
