/*
 * Stages a blow from above. The spawners place shared hit flashes around the point and then create
 * the effect at half their size; its constructor makes the ring, explosion, embers and sounds at
 * once. Updates add a short fountain of streaks when the size reaches a threshold, which the
 * constructor also tests for its extra sounds. Embers and streaks take their variety from the
 * shared random source, so the order of draws matters.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/impacts/impacts.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/explode.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace down_hit_local {

constexpr int kDownHitEmbers = 24;
constexpr double kDownHitStreakInterval = 0.01;

}  // namespace down_hit_local

CDownHitEx::CDownHitEx(float s, const D3DXVECTOR3& p) : CEffect(16), position(p), size(s) {
  Register(kRegisterFreeSlot);
  const float at[3] = {p.x, p.y, p.z};
  SpawnRingModel(at, 0xA06464C8u, 13.0f * s, 0xC8C85032u, 1.0f, 0.9);
  // The explosion's centre is lifted by half of `e`, so with s = 5, e = 7 and it sits 3.5 above
  // the point.
  const float e = 1.4f * s;
  new (std::nothrow)
      CExplode(D3DXVECTOR3(p.x, p.y + 0.5f * e, p.z), 1.6f * e, 0, 0x00C85032u, 0xFFFFFFFFu, 1, 1.0, e, 0.0f);
  for (int i = 0; i < down_hit_local::kDownHitEmbers; ++i) SpawnEmber();
  PlaySoundEffect("ef073", 100, 0);
  PlaySoundEffect("ef060", 100, 0);
  PlaySoundEffect("ef061", 100, 0);
  if (size >= kFountainSize) {
    PlaySoundEffect("ef803", 100, 0);
    PlaySoundEffect("ef078b", 100, 0);
  }
}

void CDownHitEx::SpawnEmber() {
  const float s = size;
  // Without a square root the embers crowd the middle: half of them on average start within s/2, a
  // quarter of the disc's area.
  const float d = s * draw::R();
  const float theta = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 q(position.x + d * std::cos(theta), position.y, position.z + d * std::sin(theta));
  const float k = (0.15f + 0.35f * draw::R()) * s / 2.0f;
  // Gives 140 to 254, which fits in eight bits, so the shift below cannot lose any of it.
  const uint32_t alpha = 140u + draw::W() % 115u;
  const double lifetime = RandomRange({0.8, 1.2});
  const float h = s / 2.0f;
  // The flight is passed as a function, so its five draws are made when the builder calls it, not
  // here. They must stay inside it, or an ember that is not taken would use them up and shift
  // later random values.
  a_billboard(lifetime, ItemParams(q, k, k, alpha << 24 | 0xC86432u), 5)
      .texture("ball_02")
      .fly(
          EaseLinear,
          [&] {
            const float g = 1.8f - 1.4f * draw::R();
            const float theta2 = draw::kTwoPi * draw::R();
            const float phi = draw::kTwoPi * draw::R();
            const float m = (1.0f + draw::R()) * h;
            // The cosine can be negative, which throws the ember opposite to `phi`. Speeds carry h
            // twice, so doubling the size quadruples them.
            const float out = std::cos(theta2) * g * m * h;
            const float up = ((7.0f + 7.0f * draw::R()) * h + std::sin(theta2) * g) * h;
            return D3DXVECTOR3(std::cos(phi) * out, up, std::sin(phi) * out);
          },
          D3DXVECTOR3(0.0f, -15.0f * h, 0.0f))
      .envelope(0.0f, 0.7f);
}

void CDownHitEx::SpawnStreak() {
  const float s = size;
  const double lifetime = RandomRange({0.4, 0.5});
  const float base = (1.6f + draw::R()) * 1.6f;
  const float q = draw::R();
  // Squaring the draw favours short streaks: a draw of 0.5 gives 0.45 + 0.075 = 0.525, below the
  // middle of the 0.45 to 0.75 range.
  const float height = (0.45f + 0.3f * q * q) * 0.7f * s * base;
  const float width = (0.01f + 0.09f * draw::R()) * height;
  const uint32_t alpha = 160u + draw::W() % 80u;
  // Does not depend on the size: `base` lies between 2.56 and 4.16, so streaks travel about 7.7 to
  // 25 units for any blow.
  const float distance = (3.0f + 3.0f * draw::R()) * base;
  const float theta = draw::kTwoPi * draw::R();
  const float rise = 5.0f + 5.0f * draw::R();
  // The horizontal part has length 1 against a rise of 5 to 10, so streaks lean about 6 to 11
  // degrees from upright. The same angle places the start on the circle, which makes them lean
  // outward.
  D3DXVECTOR3 u(std::cos(theta), rise, std::sin(theta));
  D3DXVec3Normalize(&u, &u);
  const D3DXVECTOR3 start(position.x + s * std::cos(theta), position.y, position.z + s * std::sin(theta));
  SpawnBall03Streak(start, u, distance, alpha << 24 | 0xC84146u, width, height, lifetime);
}

bool CDownHitEx::Update(double step) {
  // A small blow has no fountain (nor has a size that is not a number).
  if (!(size >= kFountainSize)) return false;
  // Tests the time at which the step began, so a step from 0.24 to 0.30 s still makes its ticks
  // beyond 0.25 s.
  if (elapsed - step < kFountainEnd)
    ForEachTick(down_hit_local::kDownHitStreakInterval, elapsed, step, [&](unsigned) {
      SpawnStreak();
      return true;
    });
  // The effect outlives its fountain by a quarter of a second without making anything more.
  return elapsed < kLife;
}

}  // namespace efEffect

namespace down_hit_local {

constexpr uint32_t kSparkColour = 0xA0C85032u;
constexpr uint32_t kGlowColour = 0xDCC85032u;
constexpr uint32_t kShardColour = 0x8CC86432u;
constexpr uint32_t kStreakColour = 0xF0C85032u;

// The sparks and shards every blow point shares.
void SparksAndShards(const D3DXVECTOR3& q, float c, double delay) {
  // The same delay goes to the sparks and the shards so that they appear together.
  SpawnHitSparks(q, kSparkColour, c, 0.0f, 1.2f, true, kGlowColour, delay);
  SpawnBall03Primitives(8, 0.6f, delay, q, kShardColour, 0.15f, 1.1f * c);
}

// One point of the ringed blow: sparks, shards, a streak ring and a double
// circle flash of size c after `delay`.
void RingPoint(const D3DXVECTOR3& q, float c, double delay) {
  SparksAndShards(q, c, delay);
  SpawnHit2Primitives3(12, 0.5f, 0.8f, delay, q, kStreakColour, 1.2f * c);
  SpawnCircleFlash(2, 1.0f, delay, q, kGlowColour, c);
}

}  // namespace down_hit_local

efEffect::CDownHitEx* SpawnDownHit(const D3DXVECTOR3& p, float a) {
  down_hit_local::SparksAndShards(p, a, 0.0);
  SpawnCircleFlash(1, 1.0f, 0.0, p, down_hit_local::kGlowColour, a);
  // Half of `a` goes to the effect, so the fountain starts from a = 5.
  return new (std::nothrow) efEffect::CDownHitEx(a / 2.0f, p);
}

efEffect::CDownHitEx* SpawnDownHitRings(const D3DXVECTOR3& p, float b) {
  // The replacement comes before anything is derived from `b`: 6 gives flashes of 4.2, rings at 6,
  // 12 and 18, and a blow of size 3, large enough for the fountain.
  if (b == 0) b = 6.0f;
  const float c = 0.7f * b;
  for (int i = 0; i < 3; ++i) {
    const float radius = static_cast<float>(i + 1) * b;
    const double delay = 0.15 * (i + 1);
    // Turns the middle ring by half of the 45 degree spacing, so its points fall between those of
    // its neighbours.
    const float offset = i % 2 ? draw::kQuarterPi / 2.0f : 0.0f;
    for (int j = 0; j < 8; ++j) {
      const float alpha = static_cast<float>(j) * draw::kQuarterPi + offset;
      down_hit_local::RingPoint(
          D3DXVECTOR3(p.x + radius * std::cos(alpha), p.y, p.z + radius * std::sin(alpha)), c, delay);
    }
  }
  // Issued last but with no delay, so the full-size centre flash shows before the rings at 0.15,
  // 0.3 and 0.45 s.
  down_hit_local::RingPoint(p, b, 0.0);
  return new (std::nothrow) efEffect::CDownHitEx(b / 2.0f, p);
}
