/*
 * Fills in the fire bomb as a chain of effects, each creating the next: the bomb lights
 * CTessilBombFire fuses, a burnt-out fuse releases a CTessilBombMeteo, and the meteor makes its
 * impact when its fall time is up. Two flags travel down the chain. The raised flag marks the
 * larger finale, whose fuse throws no sparks and whose meteor appears only on its way down; the
 * loud flag decides which meteors play their sounds.
 */
#include "effect/catalogue/cluster_bombs/fire_cluster_bomb.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/explosion/explosion.h"
#include "effect/catalogue/particles/particle_burst.h"
#include "effect/lightning/effect_beam.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/explode.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

const cluster_bomb_row_t kFireClusterBomb{
    {0xFFC86432u, 0xFFC85032u, 0xFFC83232u}, 0xB4286408u, 0xFFC86432u, 0x50286408u, 0};

namespace fire_cluster_local {

constexpr uint32_t kFlashColour = 0xFFC86432u;
constexpr double kMeteorFall = 1.0;
constexpr float kMeteorHeight = 30.0f;
constexpr float kPi = 3.14159265f;

// A fall time that is no positive finite number lands at once.
double Arrival(double fall_time) { return fall_time > 0.0 && std::isfinite(fall_time) ? fall_time : 0.0; }

}  // namespace fire_cluster_local

namespace efEffect {

CTessilBomb::CTessilBomb(const D3DXVECTOR3& p, float r, double t) : CClusterBomb(kFireClusterBomb, p, r, t) {}

// Passes outer as the loud flag, so the inner sixteen skip the meteor's sounds.
void CTessilBomb::LightFuse(const D3DXVECTOR3& at, bool outer) {
  new (std::nothrow) CTessilBombFire(at, false, outer, FuseTime(), 0.1f * size);
}

// For a 3 s bomb this fuse lasts 2.4 s against at most 2.1 s for the others, so its meteor is
// released last.
void CTessilBomb::Finale() {
  new (std::nothrow) CTessilBombFire(position, true, true, 0.8 * time, 0.3f * size);
}

CTessilBombFire::CTessilBombFire(const D3DXVECTOR3& p, bool is_raised, bool is_loud, double t, float s)
    : CClusterFuse(p, kColour, t, s, !is_raised), raised(is_raised ? 1 : 0), loud(is_loud ? 1 : 0) {}

bool CTessilBombFire::Burn(double) {
  const D3DXVECTOR3 ground(position.x, position.y + 0.1f, position.z);
  if (reaches(fuse_time - kFlashLead))
    SpawnGroundFlash(ground, 1.4f * size, fire_cluster_local::kFlashColour, 1.0, 0.5f, 0.5f);
  if (!(elapsed >= fuse_time)) return true;
  SpawnParticleBurst({"ball_05", size, 15.0f * size, 0.3f * size, kColour, 5}, position, 4, true, 0.0);
  new (std::nothrow) CTessilBombMeteo(position, raised != 0, loud != 0, fire_cluster_local::kMeteorFall,
                                      0.7f * size, fire_cluster_local::kMeteorHeight);
  return false;
}

CTessilBombMeteo::CTessilBombMeteo(const D3DXVECTOR3& p, bool is_raised, bool is_loud, double t, float s,
                                   float h)
    : CTrailOwner(5),
      fall_time(fire_cluster_local::Arrival(t)),
      position(p),
      size(s),
      height(h),
      raised(is_raised ? 1 : 0),
      loud(is_loud ? 1 : 0) {
  Register(kRegisterFreeSlot);
  // Each point fades by its own age.
  const TrailRecipe recipe{0xFFB47832u, 0, after_time, size, 1.0f, "beam_00", 0.5f, 0.75f, 1};
  if (CEffectBeam* trail = AddTrail(recipe)) {
    // Matches where Fly first puts the head: a raised meteor begins at the top of the arc, the
    // others on the ground.
    trail->AddPoint(raised ? position + D3DXVECTOR3(0.0f, height, 0.0f) : position);
    if (CBillboard* glow = a_held_item<CBillboard>(
                               after_time, ItemParams(position, 2.0f * size, 2.0f * size, 0xDCFF3C28u), 5)
                               .texture("ball_03")
                               .envelope(0.0f, static_cast<float>(fall_time / (after_time + fall_time)))
                               .item())
      trail->items.push_back(glow);
  }
  if (loud) PlaySoundEffect("ef933", 100, 0);
}

D3DXVECTOR3 CTessilBombMeteo::HeadAt(double t) const {
  const double f = fall_time > 0.0 ? std::min(t / fall_time, 1.0) : 1.0;
  // Half a sine wave: height 30 gives about 21.2 a quarter of the way and 30 halfway. The float
  // kPi is slightly above pi, so at f = 1 the sine is a tiny negative number, and fabs keeps the
  // head from dipping below position.
  const auto lift = static_cast<float>(std::fabs(std::sin(fire_cluster_local::kPi * f)));
  return D3DXVECTOR3(position.x, position.y + lift * height, position.z);
}

void CTessilBombMeteo::Impact() const {
  const D3DXVECTOR3 p(position.x, position.y + 0.1f, position.z);
  const float at[3] = {p.x, p.y, p.z};
  SpawnPrimitiveRoot4("circle_11", at, 10.0f * size, CTessilBombFire::kColour, 5, 0.7);
  if (raised) {
    for (int i = 0; i < 2; ++i)
      SpawnGroundFlash(p, 1.4f * size, fire_cluster_local::kFlashColour, 1.1 * after_time, 0.1f, 0.8f);
    new (std::nothrow) CExplosion(at, 5.0f * size, loud, 1.0f, 1);
    return;
  }
  new (std::nothrow) CExplode(p, 3.0f * size, 0, 0x8CC85032u, 1, 0, 0.5, 3.0f * size, 0.0f);
  SpawnParticleBurst({"stone_01", 3.0f * size, 12.0f * size, size, 0xFFFFDCC8u, 2}, p, 2, true, 0.0);
  if (loud)
    for (const char* name : {"ef060", "ef061"}) PlaySoundEffect(name, 100, 0);
}

void CTessilBombMeteo::Fly(double step) {
  CEffectBeam* trail = trails[0];
  const double f = fall_time > 0.0 ? std::min(elapsed / fall_time, 1.0) : 1.0;
  // Waits out the climb, so a raised meteor only comes down.
  if (raised && f < 0.5) return;
  const D3DXVECTOR3 head = HeadAt(elapsed);
  ForEachTick(kPointInterval, elapsed, step, [&](unsigned) {
    trail->AddPoint(head);
    return true;
  });
  // Streaks belong to the descent alone; with a fall time of 0 the range is empty.
  if (0.5 * fall_time <= elapsed && elapsed < fall_time)
    ForEachTick(kStreakInterval, elapsed, step, [&](unsigned) {
      SpawnFlameStreak(head, 1.8f * size, 0.5);
      return true;
    });
}

bool CTessilBombMeteo::Update(double step) {
  // Crossing the fall time (or starting past it) lands the meteor.
  if (!landed_ && elapsed >= fall_time) {
    // Latched so that Impact runs once, however long the effect stays for its trail. This comes
    // ahead of the trail check, so a meteor without a trail still lands.
    landed_ = true;
    Impact();
  }
  const bool flying = elapsed < fall_time + after_time;
  if (flying && trails[0]) Fly(step);
  // Clock and trail must both finish before the effect ends; without a trail the clock decides
  // alone.
  const bool trailing = trails[0] && AdvanceTrails(step);
  return flying || trailing;
}

}  // namespace efEffect

void SpawnTessilBomb(const D3DXVECTOR3& p) {
  SpawnClusterAria(kFireClusterBomb, p);
  // The fuses are lit at 0.9 s and burn out between 1.8 and 3.0 s; the finale's meteor leaves at
  // about 3.3 s and lands a second later.
  new (std::nothrow) efEffect::CTessilBomb(p, 17.0f, 3.0);
}
