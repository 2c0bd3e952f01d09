/*
 * Runs a charged thrust from first ring to last. The constructor makes all the charge rings at
 * once and staggers them with negative elapsed times; Run then waits for charge_time, calls Blow,
 * and ticks out motes and return rings. Both kinds of ring come from one helper and differ in
 * their ends, easing and lifetime. The two made-counters decide when Run reports the end, and the
 * mote counter also picks the colour. The spawners at the bottom drop the pointer, since the
 * constructor registers the effect.
 */
#include "effect/catalogue/god_power/god_power.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/spark_thrusts/spark_thrusts.h"
#include "effect/catalogue/thrust_hits/thrust_hits.h"
#include "effect/catalogue/thrust_hits/thrust_rings.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "framework/sound/play_sound_effect.h"

namespace god_power_local {

// Indexed by motes_made % 12, so the 24 motes go through it twice. The modulus in Mote has to
// follow the size of this table.
constexpr uint32_t kMotePalette[12] = {0x64FFFFFFu, 0x6464FA14u, 0x6432C832u, 0x646464C8u,
                                       0x643232C8u, 0x64643296u, 0x64969632u, 0x64C86432u,
                                       0x64C85032u, 0x64C83232u, 0x64C86496u, 0x64FFFFFFu};

// The charge and return rings: 32 segments, 1.2 at the clear top row, 0.6 at
// the bottom row of alpha 150, "effect06" three times around.
constexpr efEffect::thrust_ring_mesh_t kRingMesh{32, 1.2f, 0.6f, "effect06"};
constexpr uint32_t kTopRow = 0x00FFFFFFu;
constexpr uint32_t kBottomRow = 0x96FFFFFFu;
constexpr efEffect::thrust_ring_envelope_t kRingEnvelope{0.1f, 0.7f};

// A ring from `from` (scale `scale`) moving to `to` (scale `scale_to`),
// both eased by `ease`, standing on the direction.
CEffectModel* SpawnPowerRing(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR3& scale,
                             const D3DXVECTOR3& scale_to, EaseFunc ease, double lifetime,
                             const D3DXVECTOR3& direction) {
  MeshChannels channels;
  efEffect::SetTween(channels.position, TweenVec3, ease, to);
  efEffect::SetTween(channels.scale, TweenVec3, ease, scale_to);
  return efEffect::SpawnAxisRing(kRingMesh,
                                 {from, scale, 0.0f, kTopRow, kBottomRow, {0.0f, 0.0f, 3.0f, 1.0f}}, lifetime,
                                 kRingEnvelope, channels, direction);
}

// The negated test also catches NaN, which fails every comparison; isfinite then catches infinity.
// (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
D3DXVECTOR3 UnitOr(const D3DXVECTOR3& d, const D3DXVECTOR3& otherwise) {
  const float length = D3DXVec3Length(&d);
  if (!(length > 0.0f) || !std::isfinite(length)) return otherwise;
  return d / length;
}

}  // namespace god_power_local

namespace efEffect {

// The ring count is clamped the same way for charge_time and for the loop, so the blow stays in
// step with the rings made. Two rings give 0.3 s; zero or a negative count gives no rings and no
// wait.
CGodPower::CGodPower(const D3DXVECTOR3& at, const D3DXVECTOR3& way, int32_t charge_rings, float s)
    : CMilestoneEffect(16),
      charge_time(kChargeInterval * std::clamp(charge_rings, 0, kMostChargeRings)),
      position(at),
      direction(god_power_local::UnitOr(way, D3DXVECTOR3(0.0f, 0.0f, 1.0f))),
      size(s) {
  using namespace god_power_local;
  Register(kRegisterFreeSlot);
  const int32_t rings = std::clamp(charge_rings, 0, kMostChargeRings);
  for (int32_t i = 0; i < rings; ++i) {
    // Ring i waits 0.15 × i: with six rings the last starts at 0.75 s and the blow is due at 0.9
    // s.
    const double delay = kChargeInterval * i;
    if (CEffectModel* ring = SpawnPowerRing(
            position, position + direction * (0.6f * size), D3DXVECTOR3(3.6f * size, -2.0f, 3.6f * size),
            D3DXVECTOR3(0.6f * size, -8.0f, 0.6f * size), EaseSqrt, 0.3, direction))
      ring->elapsed = -delay;
    // Counting from zero, this picks the second, fourth and sixth ring; the sounds get the ring's
    // delay so that they start with it.
    if (i % 2 == 1) {
      PlaySoundEffect("ef109", 100, delay);
      PlaySoundEffect("ef70z", 100, delay);
    }
  }
}

// While charging it returns early, so no mote or return ring can be made before the blow. Each
// callback checks its counter before making anything, so a long step covering many ticks cannot
// exceed the limits.
bool CGodPower::Run(double step) {
  if (elapsed < charge_time) return true;
  if (reaches(charge_time)) Blow();
  ForEachTick(kMoteInterval, elapsed, step, [this](unsigned) {
    if (motes_made >= kMotes) return false;
    Mote();
    return true;
  });
  ForEachTick(kRingInterval, elapsed, step, [this](unsigned) {
    if (rings_made >= kRings) return false;
    ReturnRing();
    return true;
  });
  // Both sets must be complete. The motes need about 0.48 s and the rings about 0.3 s, so the
  // motes normally finish last.
  return motes_made < kMotes || rings_made < kRings;
}

void CGodPower::Blow() const {
  SpawnSparkStar(position, 0u, size);
  new (std::nothrow) CHitThrust2(position, direction, 1, 0.5f * size);
  for (const char* sound : {"ef044", "ef048", "ef082", "ef703", "ef931", "ef933"})
    PlaySoundEffect(sound, 100, 0.0);
}

// Covers five sizes in 0.4 s: at size 2, that is 10 units along the direction.
void CGodPower::Mote() {
  a_billboard(0.4, ItemParams(position, size, size, god_power_local::kMotePalette[motes_made % 12]), 5)
      .texture("ball_02")
      .depth(false)
      .move_to(EaseLinear, position + direction * (5.0f * size))
      .envelope(0.1f, 0.7f);
  ++motes_made;
}

void CGodPower::ReturnRing() {
  // Straight up, the ring starts at the origin itself, so it only widens and does not travel. The
  // exact comparison works for SpawnGodPowerFlash because normalising (0, 1, 0) divides by exactly
  // 1.
  const D3DXVECTOR3 start = direction.y == 1.0f ? position : position + direction * (0.8f * size);
  god_power_local::SpawnPowerRing(start, position, D3DXVECTOR3(0.8f * size, -8.0f, 0.8f * size),
                                  D3DXVECTOR3(4.8f * size, -2.0f, 4.8f * size), EaseSquare, 0.4, direction);
  ++rings_made;
}

}  // namespace efEffect

// Angle 0 faces +z and a quarter turn faces +x.
void SpawnGodPowerToward(const D3DXVECTOR3& p, float s, float a) {
  new (std::nothrow) efEffect::CGodPower(p, D3DXVECTOR3(std::sin(a), 0.0f, std::cos(a)), 2, s);
}

// Six rings charge for 0.9 s, so the 1 s swell covers the charge and is still there when the blow
// lands.
void SpawnGodPowerFlash(const D3DXVECTOR3& p, float s) {
  a_primitive(1.0, ItemParams(p, 0.6f * s, 0.6f * s, 0xFF6464C8u), 5)
      .texture("ball_03")
      .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
      .envelope(0.8f, 0.9f);
  new (std::nothrow) efEffect::CGodPower(p, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 6, s);
}
