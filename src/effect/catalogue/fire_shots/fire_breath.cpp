/*
 * Pours streams of smoke puffs along lines, singly or as a fan. The two free functions turn a
 * duration into a number of breaths, and SpawnStream makes one CFireBreath for each with a growing
 * delay. Each breath registers itself, so its pointer is dropped at once and its own Update drives
 * it until its time is up.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/recipes/kind_table.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

namespace fire_breath_local {

constexpr float kEmitSpeed = 100.0f;
constexpr double kPuffInterval = 0.01;
constexpr double kPuffLifetime = 0.4;
constexpr double kBreathGap = 0.2;
constexpr float kFanStep = 0.314159274f;

constexpr variant_table_t<uint32_t, 4> kBreathColours{{0xC8C85032u, 0xC86464C8u, 0xC8969632u, 0xC832C832u}};
constexpr kind_table_t kFanColours{
    std::array<uint32_t, 6>{0xC8C85032u, 0xC86464C8u, 0xA064FA14u, 0xC8969632u, 0xC8643296u, 0xC8C86432u},
    0xC8C85032u};

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = b - a;
  return D3DXVec3Length(&d);
}

// How many breaths a stream of T seconds takes: trunc(T / 0.2), at least 1
// and at most kMaxBreaths.
int32_t BreathCount(float duration) {
  const double n = duration / kBreathGap;
  // The negated test also catches NaN, which gives 1. The cap is checked before the cast, so an
  // infinite or huge n is never converted to int32_t. A duration of 0.5 gives 2.5 and so 2
  // breaths.
  if (!(n > 1)) return 1;
  return n >= kMaxBreaths ? kMaxBreaths : static_cast<int32_t>(n);
}

void SpawnStream(const D3DXVECTOR3& start, const D3DXVECTOR3& end, uint32_t colour, float size, int32_t n) {
  for (int32_t i = 0; i < n; ++i) new (std::nothrow) efEffect::CFireBreath(start, end, colour, size, kBreathGap * i);
}

}  // namespace fire_breath_local

namespace efEffect {

CFireBreath::CFireBreath(const D3DXVECTOR3& from, const D3DXVECTOR3& to, uint32_t c, float s, double delay)
    : CEffect(16, -delay),
      duration(fire_breath_local::Distance(from, to) / fire_breath_local::kEmitSpeed),
      start(from),
      end(to),
      size(s),
      colour(c) {
  Register(kRegisterFreeSlot);
}

bool CFireBreath::Update(double step) {
  namespace local = fire_breath_local;
  ForEachTick(local::kPuffInterval, elapsed, step, [&](unsigned i) {
    // A line of no length is breathed at its end.
    const double f = duration > 0 ? (elapsed - step + local::kPuffInterval * i) / duration : 1.0;
    const D3DXVECTOR3 point = start + static_cast<float>(f) * (end - start);
    const float s = static_cast<float>(0.2 + 0.8 * f) * (0.7f + 0.1f * draw::R()) * size;
    SpawnBreathSmoke(point, colour, s, kSmokePass, local::kPuffLifetime);
    return true;
  });
  return elapsed < duration;
}

}  // namespace efEffect

void SpawnFireBreathOf(fire_breath_t breath, const D3DXVECTOR3& start, const D3DXVECTOR3& end, float size,
                       float duration) {
  fire_breath_local::SpawnStream(start, end, fire_breath_local::kBreathColours[breath], size,
                                 fire_breath_local::BreathCount(duration));
  PlayFireLaunch();
}

void SpawnFireBreathFan(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float size, int32_t kind,
                        float duration) {
  namespace local = fire_breath_local;
  const uint32_t colour = local::kFanColours[kind];
  const int32_t n = local::BreathCount(duration);
  const D3DXVECTOR3 way = end - start;
  for (int j = 0; j < 5; ++j) {
    D3DXMATRIX turn;
    // Turns of -2 to 2 steps, so j = 2 keeps the given line. Only the direction is turned and
    // start is added back, which keeps all five streams at one origin and of equal length.
    D3DXMatrixRotationY(&turn, static_cast<float>(j - 2) * local::kFanStep);
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &way, &turn);
    local::SpawnStream(start, start + turned, colour, size, n);
  }
  PlayFireLaunch();
}
