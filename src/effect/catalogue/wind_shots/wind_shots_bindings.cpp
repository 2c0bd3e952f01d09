// The wind shots (variant flags, travel time, position, second position,
// size), the burst strike's shot, the frying pan (size, position), the white
// tiger (colour type, travel time, start, target, size) and the fire
// explosion (position, size).
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/wind_shots/wind_shots.h"

namespace wind_shots_bindings_local {

CEffect* wind_shot(const effect_args_t& a, void*) {
  SpawnWindShot(ArgPoint(a[3]), ArgPoint(a[4]), a[5].real(), a[0].integer() != 0, a[1].integer() != 0,
                a[2].real());
  return nullptr;
}

CEffect* reppa_shot(const effect_args_t& a, void*) {
  SpawnReppaShot(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real(), a[3].real());
  return nullptr;
}

CEffect* morning_shot(const effect_args_t& a, void*) {
  new (std::nothrow) efEffect::CMorningShot(ArgPoint(a[1]), a[0].real());
  return nullptr;
}

CEffect* byako_strike(const effect_args_t& a, void*) {
  SpawnByakoStrike(ArgPoint(a[2]), ArgPoint(a[3]), a[4].real(), a[0].integer(), a[1].real());
  return nullptr;
}

}  // namespace wind_shots_bindings_local

void AddWindShotsBindings(std::vector<library_binding_t>& into) {
  namespace local = wind_shots_bindings_local;
  using k = effect_arg_kind_t;
  into.push_back(
      {"SpawnFierceBlade", {k::kInt, k::kInt, k::kFloat, k::kVec3, k::kVec3, k::kFloat}, local::wind_shot});
  into.push_back({"SpawnReppa", {k::kVec3, k::kVec3, k::kFloat, k::kFloat}, local::reppa_shot});
  into.push_back({"efEffect::CMorningShot::CMorningShot", {k::kFloat, k::kVec3}, local::morning_shot});
  into.push_back({"SpawnByako", {k::kInt, k::kFloat, k::kVec3, k::kVec3, k::kFloat}, local::byako_strike});
  into.push_back({"SpawnExplosion2", {k::kVec3, k::kFloat}, AtPointSize<SpawnFireExplosion>});
}
