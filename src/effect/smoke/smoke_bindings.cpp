/*
 * Adapts the smoke and explosion builders to one function shape, so that they can be bound by
 * name. Each adapter reads its arguments by index, so the kinds listed in AddSmokeBindings have to
 * match, in number and order, what the adapter takes out.
 */
#include "effect/smoke/smoke_bindings.h"

#include "effect/smoke/explode.h"
#include "effect/smoke/smoke.h"
#include "effect/smoke/smoke_builders.h"

namespace {

using k = effect_arg_kind_t;

CEffect* smoke_pair(const effect_args_t& a, void*) {
  SpawnSmokePair(a[0].whole());
  // Null is the normal result here: the pair's builder returns nothing to pass on.
  return nullptr;
}

CEffect* short_smoke(const effect_args_t& a, void*) { return SpawnShortSmoke(a[0].whole()); }

template <explode_colour_t Colour>
CEffect* flat_explosion(const effect_args_t& a, void*) {
  const float* at = a[0].vec3();
  return SpawnExplodeOf<Colour>(D3DXVECTOR3(at[0], at[1], at[2]), a[1].real());
}

}  // namespace

void AddSmokeBindings(std::vector<library_binding_t>& into) {
  into.push_back({"SpawnSmokePair", {k::kRequest}, smoke_pair});
  into.push_back({"SpawnShortSmoke", {k::kRequest}, short_smoke});
  into.push_back({"SpawnExplodeYellow", {k::kVec3, k::kFloat}, flat_explosion<explode_colour_t::yellow>});
  into.push_back({"SpawnExplodeRed", {k::kVec3, k::kFloat}, flat_explosion<explode_colour_t::red>});
  into.push_back({"SpawnExplodePurple", {k::kVec3, k::kFloat}, flat_explosion<explode_colour_t::purple>});
}
