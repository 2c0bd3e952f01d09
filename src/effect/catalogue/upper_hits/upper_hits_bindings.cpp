/*
 * Registers the upper hits under their names, each with the kinds of argument it takes and a
 * function that unpacks them.
 */
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/upper_hits/upper_hits.h"
#include "effect/factory/effect_request.h"

namespace {

using k = effect_arg_kind_t;

// The spawner is a template argument, so each one gets its own plain function with the signature
// the table needs.
template <efEffect::CUpperHitEx* (*Spawn)(const EffectRequest&)>
CEffect* upper_hit(const effect_args_t& a, void*) {
  return Spawn(a[0].whole());
}

}  // namespace

void AddUpperHitBindings(std::vector<library_binding_t>& into) {
  into.push_back({"SpawnUpperHitExRise", {k::kRequest}, upper_hit<SpawnUpperHitExRise>});
  into.push_back({"SpawnUpperHitExFall", {k::kRequest}, upper_hit<SpawnUpperHitExFall>});
  into.push_back({"SpawnUpperHitExFallViolet", {k::kRequest}, upper_hit<SpawnUpperHitExFallViolet>});
  // The kinds follow the spawner's parameters: the point first, then the size.
  into.push_back(
      {"SpawnUpperHitEx2Orange", {k::kVec3, k::kFloat}, AtPointSize<SpawnUpperHitEx2Orange>});
  into.push_back({"SpawnUpperHitEx2Blue", {k::kVec3, k::kFloat}, AtPointSize<SpawnUpperHitEx2Blue>});
}
