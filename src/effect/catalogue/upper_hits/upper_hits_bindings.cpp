#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/upper_hits/upper_hits.h"
#include "effect/factory/effect_request.h"

namespace {

using k = effect_arg_kind_t;

template <efEffect::CUpperHitEx* (*Spawn)(const EffectRequest&)>
CEffect* upper_hit(const effect_args_t& a, void*) {
  return Spawn(a[0].whole());
}

template <void (*Spawn)(const D3DXVECTOR3&, float)>
CEffect* straight_upper_hit(const effect_args_t& a, void*) {
  const float* at = a[0].vec3();
  Spawn(D3DXVECTOR3(at[0], at[1], at[2]), a[1].real());
  return nullptr;
}

}  // namespace

void AddUpperHitBindings(std::vector<library_binding_t>& into) {
  into.push_back({"SpawnUpperHitExRise", {k::kRequest}, upper_hit<SpawnUpperHitExRise>});
  into.push_back({"SpawnUpperHitExFall", {k::kRequest}, upper_hit<SpawnUpperHitExFall>});
  into.push_back({"SpawnUpperHitExFallViolet", {k::kRequest}, upper_hit<SpawnUpperHitExFallViolet>});
  into.push_back(
      {"SpawnUpperHitEx2Orange", {k::kVec3, k::kFloat}, straight_upper_hit<SpawnUpperHitEx2Orange>});
  into.push_back({"SpawnUpperHitEx2Blue", {k::kVec3, k::kFloat}, straight_upper_hit<SpawnUpperHitEx2Blue>});
}
