/*
 * Builds the ice bomb out of short-lived effects that each keep their own clock. The bomb turns
 * its fuse points into sparking fuses, and its finale makes all the bursts of the table at once,
 * each with its clock set below zero so that it lies waiting for its turn. A burst erupts once,
 * soon after its clock passes zero, and spawns ice and light that mostly live as long as the burst
 * has left. The start is taken off the duration as well, so the bursts begin one after another but
 * end together.
 */
#include "effect/catalogue/cluster_bombs/ice_cluster_bomb.h"

#include <cmath>
#include <new>

#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

const cluster_bomb_row_t kIceClusterBomb{
    {0xFF6464C8u, 0xFF3232C8u, 0xFF5032C8u}, 0x8C141450u, 0xFF5032C8u, 0x64141450u, 1};

namespace ice_cluster_local {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kGlowColour = 0x406464C8u;
constexpr uint32_t kSideGlowColour = 0xA03232C8u;
constexpr uint32_t kCrossColour = 0xFF6464C8u;
constexpr uint32_t kWindColour = 0x78FFFFFFu;

// A NaN fails the first comparison and an infinity the second; both become 0, as a negative
// duration does. Without this an infinite burst would never reach its end.
double Bounded(double duration) { return duration >= 0.0 && std::isfinite(duration) ? duration : 0.0; }

}  // namespace ice_cluster_local

// The six outer angles are 60° apart, in an order that puts at least 120° between one burst and
// the next. With a bomb time of 3 s the first starts at 0.3 × 3 = 0.9 s and the closing one at
// 2.46 s.
const std::array<ice_burst_row_t, 7> kIceBursts{{
    {0.3, ice_cluster_local::kPi / 3.0f, 0, 0.4f, 0},
    {0.36, ice_cluster_local::kPi, 0, 0.4f, 0},
    {0.42, -ice_cluster_local::kPi / 3.0f, 0, 0.4f, 0},
    {0.48, 2.0f * ice_cluster_local::kPi / 3.0f, 0, 0.4f, 0},
    {0.54, 0.0f, 0, 0.4f, 0},
    {0.62, -2.0f * ice_cluster_local::kPi / 3.0f, 0, 0.4f, 0},
    {0.82, 0.0f, 1, 0.6f, 1},
}};

namespace efEffect {

CBriselBomb::CBriselBomb(const D3DXVECTOR3& p, float r, double t) : CClusterBomb(kIceClusterBomb, p, r, t) {}

void CBriselBomb::LightFuse(const D3DXVECTOR3& at, bool) {
  const uint32_t colour = (draw::W() & 1u) ? 0xC83232C8u : 0xC85032C8u;
  new (std::nothrow) CBriselBombFire(at, colour, FuseTime(), 0.1f * size);
}

void CBriselBomb::Finale() {
  for (const ice_burst_row_t& row : kIceBursts) {
    const D3DXVECTOR3 v = row.centre ? D3DXVECTOR3(0.0f, 0.0f, 0.0f)
                                     : D3DXVECTOR3(std::cos(row.angle), 0.0f, std::sin(row.angle));
    // The burst stands on the side opposite to v, so up minus v leans it outward, about 27° off
    // the vertical. At the centre v is zero and the ice points straight up.
    D3DXVECTOR3 direction = D3DXVECTOR3(0.0f, 2.0f, 0.0f) - v;
    D3DXVec3Normalize(&direction, &direction);
    const double start = row.start * time;
    if (auto* burst = new (std::nothrow) CCrushIce(position - 0.5f * size * v, direction, row.closing != 0,
                                                   time - start, row.size_factor * size))
      burst->elapsed = -start;
  }
}

CBriselBombFire::CBriselBombFire(const D3DXVECTOR3& p, uint32_t c, double t, float s)
    : CClusterFuse(p, c, t, s, true) {}

bool CBriselBombFire::Burn(double) { return elapsed < fuse_time; }

// The side vector keeps the direction's height, so for the upright centre burst it equals the
// direction and both glows lie on one vertical line.
CCrushIce::CCrushIce(const D3DXVECTOR3& p, const D3DXVECTOR3& d, bool is_closing, double t, float s)
    : CMilestoneEffect(16),
      duration(ice_cluster_local::Bounded(t)),
      position(p),
      direction(d),
      side(d.z, d.y, -d.x),
      size(s),
      closing(is_closing ? 1 : 0) {
  for (const char* name : {"ice_00", "cross_00", "wind_00"}) assets.AddTexture(name);
  Register(kRegisterFreeSlot);
}

void CCrushIce::Burst() {
  const double left = duration - elapsed;
  const ice_crystal_at_t shard{{position.x, position.y, position.z},
                               size,
                               3.0f * size,
                               0.0f,
                               &direction.x,
                               IceShardSize(5.0f * size),
                               left,
                               0.0};
  SpawnIceCrystal(kIceSpikeCrystal, shard);
  for (int i = 0; i < 2; ++i)
    SpawnIceWind(position, 3.5f * size, ice_wind_order_t::lifetime_first, 0.0,
                 ice_cluster_local::kWindColour);
  for (int round = 0; round < 2; ++round) {
    a_billboard(left, ItemParams(position, 0.6f * size, 0.6f * size, ice_cluster_local::kGlowColour), 5)
        .texture("ball_02")
        .envelope(0.1f, 0.9f);
    // One random number per statement keeps the order of the draws fixed.
    const D3DXVECTOR3 ahead = position + 3.0f * size * draw::R() * direction;
    const D3DXVECTOR3 aside = position + 3.0f * size * draw::R() * side;
    const D3DXVECTOR3 glows[2] = {ahead, aside};
    SpawnIceGlows(glows, 0.4f * size, ice_cluster_local::kSideGlowColour, left, 0.0);
    const D3DXVECTOR3 cross_at = position + 3.0f * size * draw::R() * direction;
    const float cross = (2.0f * draw::R() + 2.0f) * size;
    // Crosses have a life of their own, 1.5 to 2.2 s, and so can outlive the burst that made them.
    const double lifetime = 1.5 + (2.2 - 1.5) * draw::T();
    SpawnIceCross(cross_at, ice_cluster_local::kCrossColour, cross, draw::kQuarterPi, lifetime, 0.0);
  }
}

bool CCrushIce::Run(double step) {
  if (reaches(kTick))
    for (const char* name : {"ef376", "ef051"}) PlaySoundEffect(name, 100, 0);
  // The counter holds this to one eruption even when a long step covers several ticks.
  if (bursts == 0 && CountTicks(kTick, elapsed, step) > 0) {
    bursts = 1;
    Burst();
  }
  // A burst that does not close the sequence ends at its duration too, so
  // that it leaves the table instead of idling there for the scene.
  if (bursts == 0 || elapsed < duration) return true;
  // These thresholds are absolute sizes, not fractions of the bomb: the closing burst of a size 17
  // bomb is 0.6 × 17 = 10.2 and plays both sounds.
  if (closing) {
    for (const char* name : {"ef095", "ef376"}) PlaySoundEffect(name, 100, 0);
    if (size >= 0.6f) PlaySoundEffect("ef806", 100, 0);
    if (size >= 0.8f) PlaySoundEffect("ef803", 100, 0);
  }
  return false;
}

}  // namespace efEffect

void SpawnBriselBomb(const D3DXVECTOR3& p) {
  SpawnClusterAria(kIceClusterBomb, p);
  new (std::nothrow) efEffect::CBriselBomb(p, 17.0f, 3.0);
}
