/*
 * Lays out the whole spell in a single call: SpawnGalaxyBall creates the sparks, core glow, ball,
 * rings, lights and strikes at once and holds back the later ones with a delay or a negative
 * elapsed time. Two moments order it, the end of the first spark's flight and the start of the
 * strikes. CGalaxyBall then runs by itself, laying its discs once and throwing bolts until shortly
 * before it fades. The variant is reduced to 0 or 1 and picks the colours and bolt pictures
 * throughout.
 */
#include "effect/catalogue/galaxy_ball/galaxy_ball.h"

#include <cmath>
#include <new>

#include "effect/lightning/thunder_ball.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/concentrate.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace galaxy_ball_local {

constexpr double kBoltLifetime = 0.4;
constexpr double kStrikeLifetime = 0.7;
constexpr int32_t kSparks = 100;
constexpr float kLift = 12.0f;
// Seven tenths of the lift, so a strike bends nearer to the ball than to the ground.
constexpr float kBendHeight = 8.4f;

// c with its alpha byte scaled to ⌊alpha × 4 / 6⌋.
constexpr uint32_t TwoThirdsAlpha(uint32_t argb) { return WithAlpha(argb, (argb >> 24) * 4 / 6); }

// One strike onto the ground point g after δ: three bolts bending at 8.4
// above it, a flash and a ball of lightning.
void Strike(const D3DXVECTOR3& q, const D3DXVECTOR3& g, float s, double delta, uint8_t variant,
            const galaxy_variant_row_t& row) {
  const D3DXVECTOR3 bend = g + D3DXVECTOR3(0.0f, kBendHeight, 0.0f);
  // The first bolt is the main one at full width and the other two are half as wide; all three
  // share the same jag scale.
  for (int32_t k = 0; k < 3; ++k)
    SpawnGalaxyBolt(q, bend, g, k == 0 ? 1.5f * s : 0.75f * s, 1.5f * s, kStrikeLifetime, delta, variant);
  if (CBillboard* flash = SpawnBillboard("circle_11", &g.x, 9.0f * s, TwoThirdsAlpha(row.glow), 5, kStrikeLifetime))
    flash->elapsed = -delta;
  if (auto* ball = new (std::nothrow) CThunderBall(g, variant, 1.1, 9.0f * s, 1.2f * s)) ball->elapsed = -delta;
}

}  // namespace galaxy_ball_local

namespace efEffect {

CGalaxyBall::CGalaxyBall(const D3DXVECTOR3& at, float fall, uint8_t flag, double t, float s, float grow)
    : CMilestoneEffect(16),
      duration(t),
      centre(at),
      size(s),
      grow_fraction(grow),
      fall_start(fall),
      variant(flag != 0 ? 1 : 0) {
  Register(kRegisterFreeSlot);
}

float CGalaxyBall::Growth(double e) const {
  // With a duration of 3 and a grow fraction of 0.6, 0.9 s gives 0.9 / 1.8 = 0.5. For 0 / 0 the
  // comparison below is false, so that case also counts as full grown.
  const double g = e / (static_cast<double>(grow_fraction) * duration);
  // No time to grow (or none left): full grown.
  return g < 1.0 ? static_cast<float>(g) : 1.0f;
}

bool CGalaxyBall::Run(double step) {
  // Once: e − dt rounds, so a later step can seem to cross the moment again.
  if (!discs_laid && reaches(kDiscTime)) {
    discs_laid = true;
    // Passing the ball's own elapsed time as the age keeps the discs' growth and fade in line with
    // the ball, even when a long step lays them late.
    SpawnGalaxyDiscs(centre, GalaxyVariant(variant).discs, {duration, size, grow_fraction, fall_start}, elapsed);
  }
  if (elapsed < static_cast<double>(fall_start) * duration - 0.2) {
    const float g = Growth(elapsed);
    // The reach runs from 0.05 to about 0.35 of the size: for size 10, from 0.5 to 3.5.
    const float q = (g * 0.29999998f + 0.05f) * size;
    ForEachTick(0.3 - 0.15 * g, elapsed, step, [&](unsigned) {
      ThrowBolts(q);
      return true;
    });
  }
  return elapsed < duration;
}

void CGalaxyBall::ThrowBolts(float q) {
  for (int32_t k = 0; k < 3; ++k) {
    const D3DXVECTOR3 v = RandomDirection();
    // The bolt starts outside the centre and ends 2.2 q away: q = 3.5 spans 1.75 to 7.7. The
    // midpoint serves as its middle, so the path has no bend of its own.
    const D3DXVECTOR3 from = centre + 0.5f * q * v;
    const D3DXVECTOR3 to = centre + 2.2f * q * v;
    SpawnGalaxyBolt(from, (from + to) / 2.0f, to, k == 0 ? q : q / 2.0f, q, galaxy_ball_local::kBoltLifetime, 0.0,
                    variant);
  }
}

}  // namespace efEffect

void SpawnGalaxyBall(const D3DXVECTOR3& p, float s, uint8_t flag, double t) {
  namespace local = galaxy_ball_local;
  namespace draw = efEffect::smoke_random;
  const uint8_t variant = flag != 0 ? 1 : 0;
  const galaxy_variant_row_t& row = GalaxyVariant(variant);
  const D3DXVECTOR3 q = p + D3DXVECTOR3(0.0f, local::kLift, 0.0f);
  // For t = 3 the sparks fly 0.7 s and the strikes begin at 2.0 + 0.7 = 2.7 s. The last spark
  // leaves at 99 × 3 / 150 = 1.98 s and arrives at 2.68 s, just before them.
  const double gather = t / 3.0 * 0.7;
  const double strikes = 100.0 * t / 150.0 + gather;

  for (int32_t i = 0; i < local::kSparks; ++i)
    GatherSpark(q, s, 5.0f, 2.5f, row.spark, gather, 5).depth(false).delay(i * t / 150.0);

  a_primitive(t, ItemParams(p, 0.0f, 0.0f, row.glow), 5)
      .texture("ball_05")
      .grow_to(EaseLinear, s * 5.0f * 1.5f, 0.6f)
      .envelope(0.6f, 0.98f)
      .depth(true)
      .delay(gather);

  // The ball's life counts from the end of the first gathering, so with t = 3 it ends at about 3.7
  // s, after the strikes have begun.
  if (auto* ball = new (std::nothrow) efEffect::CGalaxyBall(q, 0.98f, variant, t, 5.0f * s, 0.6f))
    ball->elapsed = -gather;

  for (int32_t i = 0; i < 3; ++i)
    if (CEffectModel* ring = SpawnRingModelEx(&q.x, row.ring_first, 32.0f * s, row.ring_second, 0.3f, 0.5))
      ring->elapsed = -(strikes + 0.05 * i);

  for (uint32_t colour : {0x78FFFFFFu, HalfAlpha(row.glow)})
    if (auto* light = new (std::nothrow) efEffect::CConcentrate(q, colour, 5, 0.15, 0.005, 24.0f * s, 0.2f))
      light->elapsed = -strikes;

  for (int32_t i = 0; i < 8; ++i) {
    for (int32_t j = 0; j < 2; ++j) {
      const double delta = draw::T() * 0.2 + strikes;
      // The outer ring is turned half a step, 22.5°, against the inner one, so its points fall
      // between the inner points.
      const float a = (static_cast<float>(i) + 0.5f * static_cast<float>(j)) * draw::kQuarterPi;
      // Radii 10 and 20 are fixed, as is the lift: `s` scales the pieces but not where they stand.
      const float radius = (0.5f * static_cast<float>(j) + 0.5f) * 20.0f;
      const D3DXVECTOR3 g = p + D3DXVECTOR3(radius * std::cos(a), 0.0f, radius * std::sin(a));
      local::Strike(q, g, s, delta, variant, row);
    }
  }

  for (const char* sound : {"ef075", "ef104", "ef077"}) PlaySoundEffect(sound, 100, 0.0);
  PlaySoundEffect("ef940", 100, gather + 0.1);
  for (const char* sound : {"ef146b", "ef930", "ef931", "ef933"}) PlaySoundEffect(sound, 100, strikes);
}
