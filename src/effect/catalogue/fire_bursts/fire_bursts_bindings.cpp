// The factory bindings of the fire and bubble hits: the first three from the
// whole request, the bursts from a position and a size; the grand storm
// from a position.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/fire_bursts/fire_bursts.h"

namespace fire_bursts_bindings_local {

template <fire_hit_t Hit>
CEffect* request_hit(const effect_args_t& a, void*) {
  SpawnFireHitOf(Hit, a[0].whole());
  return nullptr;
}

template <fire_hit_t Hit>
CEffect* burst(const effect_args_t& a, void*) {
  SpawnFireHitOf(Hit, ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* grand_storm(const effect_args_t& a, void*) {
  SpawnGrandStorm(ArgPoint(a[0]));
  return nullptr;
}

}  // namespace fire_bursts_bindings_local

void AddFireBurstsBindings(std::vector<library_binding_t>& into) {
  namespace local = fire_bursts_bindings_local;
  using k = effect_arg_kind_t;
  using f = fire_hit_t;
  into.push_back({FireHitBuilder(f::hit), {k::kRequest}, local::request_hit<f::hit>});
  into.push_back({FireHitBuilder(f::hit_streaks), {k::kRequest}, local::request_hit<f::hit_streaks>});
  into.push_back({FireHitBuilder(f::bubbles), {k::kRequest}, local::request_hit<f::bubbles>});
  into.push_back({FireHitBuilder(f::burst), {k::kVec3, k::kFloat}, local::burst<f::burst>});
  into.push_back({FireHitBuilder(f::burst_streaks), {k::kVec3, k::kFloat}, local::burst<f::burst_streaks>});
  into.push_back({"SpawnCrush", {k::kVec3}, local::grand_storm});
}
