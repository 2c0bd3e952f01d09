/*
 * Runs a bomb as a clock with two milestones and leaves the kind of fuse and the finale to derived
 * classes through LightFuse and Finale. The constructor lays the opening rings; Run adds the flare
 * ring, then lights every fuse in one update and ends the bomb. CClusterFuse is an effect with its
 * own clock, so it burns on after the bomb is gone. It throws the sparks and then hands each
 * update to Burn, which decides when the fuse ends.
 */
#include "effect/catalogue/cluster_bombs/cluster_bomb.h"

#include <cmath>
#include <new>

#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace cluster_bomb_local {

constexpr double kFlareLifetime = 0.7;
// Fractions of the bomb's time, not seconds: a 3 s bomb flares at 0.6 s and lights its fuses at
// 0.9 s.
constexpr double kFlareAt = 0.2;
constexpr double kFusesAt = 0.3;
// A bomb time that is no positive finite number runs the whole sequence in
// the first step that moves the clock.
constexpr double kShortestTime = 1.0e-6;

double BombTime(double t) { return t > 0.0 && std::isfinite(t) ? t : kShortestTime; }
// A fuse time that is no number or below 0 burns out at once.
double BoundedFuseTime(double t) { return t >= 0.0 && std::isfinite(t) ? t : 0.0; }

}  // namespace cluster_bomb_local

namespace efEffect {

// Keeps a reference to the row, so the row must outlive the bomb.
CClusterBomb::CClusterBomb(const cluster_bomb_row_t& row, const D3DXVECTOR3& p, float r, double t)
    : CMilestoneEffect(16), time(cluster_bomb_local::BombTime(t)), position(p), size(r), row_(row) {
  Register(kRegisterFreeSlot);
  if (!row.converging) {
    OpeningRing(position, 6.0f * size);
    return;
  }
  for (const float a : {draw::kTwoPi / 6.0f, -draw::kTwoPi / 6.0f, draw::kTwoPi / 2.0f})
    OpeningRing(position + 6.0f * size * D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a)), size);
}

void CClusterBomb::OpeningRing(const D3DXVECTOR3& at, float half) {
  const D3DXVECTOR3 centre(position.x, position.y + 0.1f, position.z);
  auto ring =
      a_primitive(time, ItemParams(D3DXVECTOR3(at.x, centre.y, at.z), half, half, row_.ring_colour), 5)
          .texture("s_ring0")
          .rotate_to(EaseLinear, kRingTurn)
          .envelope(0.2f, 0.9f)
          .colour_to(EaseDelayedRamp, row_.ring_target);
  // EaseSqrtFast finishes a fifth of the way through the ring's life, which is the bomb's whole
  // time, so the ring is in place just as the flare starts there.
  if (row_.converging)
    ring.move_to(EaseSqrtFast, centre);
  else
    ring.size_to(EaseSqrtFast, size);
}

void CClusterBomb::FlareRing() {
  const D3DXVECTOR3 centre(position.x, position.y + 0.1f, position.z);
  a_primitive(cluster_bomb_local::kFlareLifetime, ItemParams(centre, size, size, row_.flare_colour), 5)
      .texture("s_ring0")
      .rotate_to(EaseLinear, kRingTurn)
      .envelope(0.0f, 0.5f)
      .size_to(EaseSqrt, 1.8f * size);
}

// Each call takes a draw from the random engine. A 3 s bomb gives 0.9 to 2.1 s, counted from the
// lighting.
double CClusterBomb::FuseTime() const { return (0.3 + 0.39999999999999997 * draw::T()) * time; }

bool CClusterBomb::Run(double) {
  if (reaches(cluster_bomb_local::kFlareAt * time)) FlareRing();
  if (!reaches(cluster_bomb_local::kFusesAt * time)) return true;
  for (int i = 0; i < kFuseSpokes; ++i) {
    const float a = static_cast<float>(i) * draw::kTwoPi / 16.0f;
    const D3DXVECTOR3 way(std::cos(a), 0.0f, std::sin(a));
    LightFuse(position + size * way, true);
    LightFuse(position + 0.5f * size * way, false);
  }
  Finale();
  for (const char* name : {"ef063", "ef064", "ef077"}) PlaySoundEffect(name, 100, 0);
  return false;
}

CClusterFuse::CClusterFuse(const D3DXVECTOR3& p, uint32_t c, double t, float s, bool spark)
    : CMilestoneEffect(16),
      fuse_time(cluster_bomb_local::BoundedFuseTime(t)),
      position(p),
      size(s),
      colour(c),
      sparking(spark ? 1 : 0) {
  Register(kRegisterFreeSlot);
}

bool CClusterFuse::Run(double step) {
  // Tests the start of the update, so one that crosses the fuse time still sparks: at elapsed 1.02
  // with a step of 0.04, a fuse of 1.0 passes because 0.98 is below it.
  if (sparking && elapsed - step < fuse_time)
    ForEachTick(kSparkInterval, elapsed, step, [&](unsigned) {
      SpawnSparkParticle(position, colour, size, kSparkLifetime, 0.0);
      return true;
    });
  return Burn(step);
}

}  // namespace efEffect

void SpawnClusterAria(const cluster_bomb_row_t& row, const D3DXVECTOR3& p) {
  new (std::nothrow) efEffect::CAria(D3DXVECTOR3(p.x, p.y + 4.0f, p.z), row.aria, 0.8, 10.0f);
}
