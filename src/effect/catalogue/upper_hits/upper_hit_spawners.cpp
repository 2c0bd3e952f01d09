/*
 * Turns a factory request into a leaning upper hit, with three entry points that differ only in
 * two flags.
 */
#include <new>

#include "effect/catalogue/upper_hits/upper_hits.h"
#include "effect/factory/effect_request.h"

namespace {

// Both flags are plain bytes, so swapping them would still compile: (0, 1) falls in orange, while
// (1, 0) would rise in violet.
efEffect::CUpperHitEx* SpawnUpperHitEx(const EffectRequest& request, uint8_t rising, uint8_t colour_flag) {
  const D3DXVECTOR3 at(request.position[0], request.position[1], request.position[2]);
  return new (std::nothrow) efEffect::CUpperHitEx(request.facing[0], request.size, at, rising, colour_flag);
}

}  // namespace

efEffect::CUpperHitEx* SpawnUpperHitExRise(const EffectRequest& request) {
  return SpawnUpperHitEx(request, 1, 1);
}

efEffect::CUpperHitEx* SpawnUpperHitExFall(const EffectRequest& request) {
  return SpawnUpperHitEx(request, 0, 1);
}

efEffect::CUpperHitEx* SpawnUpperHitExFallViolet(const EffectRequest& request) {
  return SpawnUpperHitEx(request, 0, 0);
}
