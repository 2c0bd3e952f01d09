/*
 * Runs a row of paired crystals that shoot up along a line. SpawnIceNeedles turns a size and an
 * angle into a count, a direction and a crystal size, and the CIceNeedle2 it makes registers
 * itself. On each update the tick emitter calls Emit for the crystals due, and Emit launches
 * pieces that live on their own.
 */
#include "effect/catalogue/ice_needles/ice_needle_row.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/render/primitive.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace ice_needle_row_local {

constexpr uint32_t kGlowColour = 0xA06464C8u;
constexpr uint32_t kWindColour = 0x64FFFFFFu;
constexpr uint32_t kFlashColour = 0x3CFFFFFFu;
constexpr double kFlashLifetime = 0.4;
constexpr double kFlashStagger = 0.08;
constexpr float kUp[3] = {0.0f, 1.0f, 0.0f};

// The needles' coarse crystal, held opaque, rising by EaseRootQuarter.
const ice_crystal_shape_t kRowCrystal{0, 2, {2.0f, 3.0f}, -240, 1, 1, EaseRootQuarter, ShatterIceModel};

}  // namespace ice_needle_row_local

float EaseRootQuarter(double t) {
  if (!(t > 0)) return 0.0f;
  return t < 0.25 ? static_cast<float>(std::sqrt(4 * t)) : 1.0f;
}

namespace efEffect {

CIceNeedle2::CIceNeedle2(const D3DXVECTOR3& at, const D3DXVECTOR3& way, int32_t n, float l)
    : CTickEmitter(5, kInterval, 0.0),
      position(at),
      direction(way),
      size(l),
      count(std::clamp(n, 0, kMaxCrystals)) {
  // The emitter's limit and the end time both follow from the clamped count: twenty crystals last
  // 19 * 0.05 + 0.5 = 1.45 s.
  count_limit = static_cast<uint32_t>(count);
  end_time = (count - 1) * kInterval + kPieceLifetime;
  for (const char* name : {"ice_00", "cross_00", "wind_00"}) assets.AddTexture(name);
  Register(kRegisterFreeSlot);
}

void CIceNeedle2::Emit(unsigned tick, double) {
  using namespace ice_needle_row_local;
  const float l = size;
  const auto k = static_cast<float>(emitted);
  const D3DXVECTOR3 q = position + direction * 1.5f * l * k + D3DXVECTOR3(0.0f, 0.3f, 0.0f);
  // Each crystal runs on its own exact schedule, however late its tick.
  const double crystal_elapsed = elapsed - kInterval * emitted;
  const ice_crystal_at_t crystal{{q.x, q.y, q.z}, l,   3 * l, 0.0f, kUp, IceShardSize(2 * l), kPieceLifetime,
                                 -crystal_elapsed};
  // Two crystals share one spot; the shape leaves the segment count and texture drift to chance,
  // so they need not look alike.
  for (int i = 0; i < 2; ++i) SpawnIceCrystal(kRowCrystal, crystal);
  const D3DXVECTOR3 glows[2] = {q, q};
  // Unlike the crystals, the glows do not take over the crystal's age and start from now.
  SpawnIceGlows(glows, 1.4f * l, kGlowColour, kPieceLifetime, 0.0);
  const float at[3] = {q.x, q.y, q.z};
  for (int i = 0; i < 2; ++i) {
    const float b = (0.8f + 0.4f * draw::R()) * 2.8f * l;
    SpawnWindPrimitive(q, kWindColour, 0.4f * b, b, 2, kPieceLifetime);
    SpawnWindPrimitive(q, kWindColour, 0.2f * b, 0.7f * b, 2, kPieceLifetime);
    // When a long step emits several crystals at once, the negative start holds back the flashes
    // of tick 1 by 0.08 s and of tick 2 by 0.16 s.
    if (CPrimitive* flash = SpawnMovingPrimitive("circle_04", at, 1.2f * b, kFlashColour, nullptr, kFlashLifetime))
      flash->elapsed = -kFlashStagger * tick;
  }
  PlaySoundEffect("ef051", 100, 0);
}

bool CIceNeedle2::Going() const { return elapsed < end_time; }

bool CIceNeedle2::Update(double step) {
  const bool going = CTickEmitter::Update(step);
  // The sound table drops a repeat within 0.05 s.
  if (elapsed >= kPieceLifetime)
    for (const char* name : {"ef095", "ef376"}) PlaySoundEffect(name, 100, 0);
  return going;
}

}  // namespace efEffect

void SpawnIceNeedles(const D3DXVECTOR3& p, float s, float theta) {
  using efEffect::CIceNeedle2;
  // An angle that is not finite becomes 0, which points the row along +z.
  if (!std::isfinite(theta)) theta = 0.0f;
  const double q = s / 5.0;
  // The row is capped: one crystal per five units would make any number.
  const int32_t n = q >= 1.0 ? static_cast<int32_t>(std::min<double>(std::trunc(q), CIceNeedle2::kMaxCrystals)) : 1;
  const D3DXVECTOR3 direction(std::sin(theta), 0.0f, std::cos(theta));
  new (std::nothrow) CIceNeedle2(p, direction, n, 0.5f * static_cast<float>(n) + 3.0f);
}
