// Bursts around the upper hits: spreading rings, smoke, fans of light rays,
// running lightning, flung stones and a line of star bursts, composed from the
// hit blocks, the ring meshes, the smoke and the thunder pieces. Each spawner
// reads a factory request (position P, size s, facing value f, parameters 2
// and 3, start time) and keeps nothing of its own. Random values come from the
// program-wide engine in the order the comments give.
#pragma once

#include <cstdint>

#include "effect/recipes/variant_table.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {
class CLightningVolt;
}

// Every item and ring of a burst goes to this pass.
inline constexpr int32_t kBurstItemPass = 5;
// Rays per fan.
inline constexpr int kBurstRays = 12;
// The star bursts of a twinkle volt hit: one per 3 units of parameter 2, at
// most this many (parameter 2 is battle data).
inline constexpr int32_t kMaxTwinkleBursts = 64;

// A fan of twelve "spark_ball" rays (SpawnSparkBalls), white with alpha
// (w mod 80) + 160, about a centre, scattered within radius 3 in one plane.
// With c = 0.35 s and θ = f × angle, a ray is (1 − tilt θ)(1.6 + r) × stretch
// c long and (0.002 + 0.018 r) of that wide, lives base + spread r′, ends with
// its pivot at 2.7 + 0.5 r and starts up to `delay` r′ late.
enum class burst_ray_fan_t : uint8_t { ring, ring_back, smoke };

struct burst_ray_fan_row_t {
  float angle;    // radians per unit of facing
  float tilt;     // shortening per radian of θ
  float stretch;  // length in units of c
  double life_base;
  double life_spread;
  double delay;
  bool upright;  // scattered in the x = const plane (y, z) rather than the ground plane (x, z)
};

inline constexpr variant_table_t<burst_ray_fan_row_t, 3> kBurstRayFans{{{
    {0.43633232f, 0.4f, 1.6f, 0.4, 0.1, 0.2, false},  // 25°
    {2.0071287f, 0.4f, 1.6f, 0.4, 0.1, 0.2, false},   // 115°
    {1.5707964f, 0.0f, 1.2f, 0.3, 0.05, 0.1, true},   // 90°
}}};

// The fan's twelve rays about `centre`. Draws per ray: length, width,
// lifetime, pivot, ρ, φ, alpha word; then, when the ray was made, its delay.
void SpawnBurstRayFan(burst_ray_fan_t fan, const D3DXVECTOR3& centre, float s, float f);

// A ring burst: two rings 0.07 s apart at P + (0, 0.3, 0), smoke above it of
// end radius 0.8 s, the 25° fan 1.5 f along x; "ef061", "ef933".
void SpawnRingRayBurst(const EffectRequest& request);
// The same without smoke, its fan at 115°.
void SpawnRingRayBurstBack(const EffectRequest& request);
// Twelve "stone_01" flung along upright circles touching P from above, the
// smoke, "ef060", "ef061", "ef803". Draws per stone: size, lifetime, rotation;
// then, when made, the radius, the angle and the delay.
void SpawnStoneBurst(const EffectRequest& request);
// Four smokes stepping along the facing (e = 0.4 × parameter 2), then the
// upright 90° fan, moved 2 units against the facing for each unit of size
// above 4; "ef061", "ef933".
void SpawnSmokeRayBurst(const EffectRequest& request);
// A shine ball at S = P + (s f, 0, −1), eight side bolts fanning up from S and
// three bolts straight up parameter 2 high, all waiting parameter 3 seconds;
// "ef153", "ef931"; then a ring burst on its own timing. Draws: one per side
// bolt (its reach), then the ring burst's.
void SpawnThunderUpperHit(const EffectRequest& request);
// The smoke ray burst, a shine ball, four facing rings, a line of star bursts
// parameter 2 long (one per 3 units, 0.04 s apart; draws: one height each) and
// the lightning sweep along the facing, which it returns (null when it could
// not be made).
efEffect::CLightningVolt* SpawnTwinkleVoltHit(const EffectRequest& request);
