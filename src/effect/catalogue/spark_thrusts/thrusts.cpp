/*
 * Builds thrust hits from table rows. The public spawners choose a row of kThrusts, turn an angle
 * into a direction where needed and end in SpawnThrustRow, which adds the flashes, the stars, the
 * hit and the sounds in that order. The volley repeats the plain row with growing delays, and the
 * lightning variant puts a strike before the burst.
 */
#include <array>
#include <cmath>
#include <new>
#include <span>

#include "effect/catalogue/spark_thrusts/spark_thrusts.h"
#include "effect/catalogue/thunder/thunder.h"
#include "effect/catalogue/whirling_blow/whirling_blow.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/variant_table.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace thrusts_local {

namespace draw = efEffect::smoke_random;

// A spark star of the burst: its colour (0 white) and size factor.
struct star_t {
  uint32_t colour;
  float size;
};

// What a thrust adds around its hit: the two "circle_11" and the wide
// "circle_04" flashes facing along the thrust (colour 0: none), its spark
// stars, the hit's scheme and its sounds.
struct thrust_row_t {
  uint32_t circle;
  uint32_t wide_circle;
  // A view only: the arrays it points to must outlive the table, as the constants below do. An
  // empty span adds no stars.
  std::span<const star_t> stars;
  thrust_scheme_t scheme;
  std::span<const char* const> sounds;
};

constexpr const char* kThrustSounds[] = {"ef704", "ef044"};
constexpr const char* kBurstSounds[] = {"ef704", "ef933", "ef061", "ef806"};
constexpr const char* kRedBurstSounds[] = {"ef704", "ef933", "ef061", "sb006"};
constexpr star_t kWhiteStar[] = {{0u, 1.0f}};
// A white star of double size, then a red one of single size.
constexpr star_t kRedStars[] = {{0u, 2.0f}, {0x00C83232u, 1.0f}};

// The rows stand in the order of thrust_t, because kThrusts is indexed by the kind. A new kind
// needs its row at the same place.
constexpr variant_table_t<thrust_row_t, static_cast<size_t>(thrust_t::count)> kThrusts{{{
    {0u, 0u, {}, thrust_scheme_t::red, kThrustSounds},
    {0u, 0u, {}, thrust_scheme_t::blue, kThrustSounds},
    {0x646464C8u, 0x64FFFFFFu, kWhiteStar, thrust_scheme_t::blue, kBurstSounds},
    {0x64FF6446u, 0x64C86432u, kRedStars, thrust_scheme_t::red, kRedBurstSounds},
}}};

constexpr int kVolleyHits = 10;
constexpr double kVolleyInterval = 0.1;

// The lightning strike along θ that opens the lightning burst.
void SpawnOpeningStrike(const D3DXVECTOR3& p, float s, float theta) {
  // The braces give the fields that are not set below their default values.
  EffectRequest request{};
  request.position[0] = p.x;
  request.position[1] = p.y;
  request.position[2] = p.z;
  // The strike takes the angle itself here, not a direction vector.
  request.facing[0] = theta;
  request.size = 0.3f * s;
  // The length travels as a float inside a parameter word: s = 2 gives size 0.6 and length 4.
  request.parameter2 = effect_word_t::of_float(2.0f * s);
  SpawnLightningStrike(request, 1);
}

void SpawnThrustRow(const thrust_row_t& row, const D3DXVECTOR3& p, float s, const D3DXVECTOR3& v,
                    double delay) {
  const float normal[3] = {v.x, v.y, v.z};
  // The circle colour decides for both flashes, so a wide colour on a row without a circle colour
  // would not be used.
  if (row.circle != 0u) SpawnBlowFlashes(p, row.circle, 2.0f * s, normal, row.wide_circle);
  for (const star_t& star : row.stars) SpawnSparkStar(p, star.colour, star.size * s);
  auto* hit =
      new (std::nothrow) efEffect::CHitThrust3(p, v, row.scheme == thrust_scheme_t::blue ? 1 : 0, 0.5f * s);
  // A negative elapsed time holds the hit back, and the sounds get the same delay to stay with it.
  // Flashes and stars take no delay, so a row that has them should be spawned with delay 0, as
  // SpawnThrustOf does.
  if (hit) hit->elapsed = -delay;
  for (const char* sound : row.sounds) PlaySoundEffect(sound, 100, delay);
}

}  // namespace thrusts_local

// Angle 0 points along +z and a quarter turn along +x; the result has unit length.
D3DXVECTOR3 ThrustDirection(float theta) { return D3DXVECTOR3(std::sin(theta), 0.0f, std::cos(theta)); }

void SpawnThrustOf(thrust_t kind, const D3DXVECTOR3& p, float s, const D3DXVECTOR3& v) {
  using namespace thrusts_local;
  // Rejects `count` and any value cast from beyond it before the table is indexed.
  if (static_cast<size_t>(kind) >= kThrusts.rows.size()) return;
  SpawnThrustRow(kThrusts[kind], p, s, v, 0.0);
}

void SpawnThrust(const D3DXVECTOR3& p, float s, double delay, const D3DXVECTOR3& v) {
  using namespace thrusts_local;
  // The plain row has neither flashes nor stars, so the delay covers all it makes.
  SpawnThrustRow(kThrusts[thrust_t::thrust], p, s, v, delay);
}

void SpawnThrustAtAngle(const D3DXVECTOR3& p, float s, float theta) {
  SpawnThrust(p, s, 0.0, ThrustDirection(theta));
}

void SpawnThrustVolley(const D3DXVECTOR3& p, float s, float theta) {
  using namespace thrusts_local;
  const D3DXVECTOR3 v = ThrustDirection(theta);
  for (int i = 0; i < kVolleyHits; ++i) {
    // Two angles give a point on the unit sphere, so the hits lie on its surface and not inside
    // it. Uniform angles crowd them somewhat toward the top and the bottom.
    const float phi1 = draw::kTwoPi * draw::R();
    const float phi2 = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 offset(std::cos(phi1) * std::cos(phi2), std::sin(phi1),
                             std::cos(phi1) * std::sin(phi2));
    // All ten hits are made in this call and only their delays differ: the first starts at once,
    // the last after 0.9 s.
    SpawnThrust(p + 0.5f * s * offset, s, kVolleyInterval * i, v);
  }
}

void SpawnThrustBlue(const D3DXVECTOR3& p, float s, const D3DXVECTOR3& v) {
  SpawnThrustOf(thrust_t::blue, p, s, v);
}

void SpawnThrustBurst(const D3DXVECTOR3& p, float s, const D3DXVECTOR3& v) {
  SpawnThrustOf(thrust_t::burst, p, s, v);
}

void SpawnThrustBurstAtAngle(const D3DXVECTOR3& p, float s, float theta) {
  SpawnThrustBurst(p, s, ThrustDirection(theta));
}

// The strike gets the angle and the burst the vector made from it, so both follow the same θ.
void SpawnThrustBurstLightning(const D3DXVECTOR3& p, float s, float theta) {
  thrusts_local::SpawnOpeningStrike(p, s, theta);
  SpawnThrustBurst(p, s, ThrustDirection(theta));
}

void SpawnThrustBurstRed(const D3DXVECTOR3& p, float s, float theta) {
  SpawnThrustOf(thrust_t::burst_red, p, s, ThrustDirection(theta));
}
