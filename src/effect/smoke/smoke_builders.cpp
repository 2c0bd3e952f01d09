/*
 * Turns a position, a size and a drift into pale smoke or a flat explosion. The overloads that
 * take a request only unpack it and call the plain ones, where values that are not finite are
 * replaced before any arithmetic uses them.
 */
#include "effect/smoke/smoke_builders.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/factory/effect_request.h"
#include "effect/smoke/explode.h"
#include "effect/smoke/smoke.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace {

constexpr uint32_t kPaleSmoke = 0xA0F0F0F0u;

// Battle data: a value that is not finite counts as 0.
float FiniteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

D3DXVECTOR3 RequestPosition(const EffectRequest& request) {
  return D3DXVECTOR3(request.position[0], request.position[1], request.position[2]);
}

}  // namespace

void SpawnSmokePair(const D3DXVECTOR3& p, float size, float drift_x) {
  const float z = FiniteOrZero(size);
  const D3DXVECTOR3 drift(FiniteOrZero(drift_x), 0.0f, 0.0f);
  const D3DXVECTOR3 first = p + D3DXVECTOR3(0.0f, z / 4.0f, 0.0f);
  SpawnSmokeBillboard(first, kPaleSmoke, z, &drift);
  // With size 4 and draws of 0.5 the second puff sits 2.4 away and is 2.4 large. Separate
  // statements fix the order of the draws.
  const float reach = (0.7f - 0.2f * draw::R()) * z;
  const float theta = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 second = first + reach * D3DXVECTOR3(std::cos(theta), 0.0f, std::sin(theta));
  SpawnSmokeBillboard(second, kPaleSmoke, (0.5f + 0.2f * draw::R()) * z, &drift);
}

efEffect::CSmoke* SpawnShortSmoke(const D3DXVECTOR3& p, float size, float drift_x) {
  const float z = FiniteOrZero(size);
  const D3DXVECTOR3 drift(FiniteOrZero(drift_x), 0.0f, 0.0f);
  auto* smoke = new (std::nothrow)
      efEffect::CSmoke(p + D3DXVECTOR3(0.0f, z / 4.0f, 0.0f), 1.0f, z, kPaleSmoke, &drift, 0.015, 0.0f);
  // Starts the clock at 0.4 of 0.6 s, so the ring is already two thirds grown when the first puff
  // appears: about 4 for a size of 6.
  if (smoke) smoke->elapsed = 0.4;
  return smoke;
}

void SpawnSmokePair(const EffectRequest& request) {
  SpawnSmokePair(RequestPosition(request), request.size, request.parameter2.real());
}

efEffect::CSmoke* SpawnShortSmoke(const EffectRequest& request) {
  return SpawnShortSmoke(RequestPosition(request), request.size, request.parameter2.real());
}

efEffect::CExplode* SpawnExplodeFlat(explode_colour_t colour, const D3DXVECTOR3& p, float size) {
  const float z = FiniteOrZero(size);
  PlaySoundEffect("ef060", 100, 0);
  PlaySoundEffect("ef061", 100, 0);
  // Size 4 gives 0.4 s and pieces of 3, the lower bound; size 10 gives 0.8 s, the upper bound, and
  // pieces of 5.
  return new (std::nothrow) efEffect::CExplode(p, z, 0, kExplodeColours[colour].colour, 0xFFFFFFFFu, 0,
                                               std::min(0.1 * z, 0.8), std::max(0.5f * z, 3.0f), 0.0f);
}
