// The factory bindings of the fire storm: from the whole request, or built
// directly from a scale and a position.
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/fire_storm/fire_storm.h"

namespace fire_storm_bindings_local {

CEffect* request_storm(const effect_args_t& a, void*) { return SpawnRequestFireStorm(a[0].whole()); }

CEffect* storm(const effect_args_t& a, void*) {
  return new (std::nothrow) efEffect::CFireStorm(ArgPoint(a[1]), a[0].real());
}

}  // namespace fire_storm_bindings_local

void AddFireStormBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnFireStorm", {k::kRequest}, fire_storm_bindings_local::request_storm});
  into.push_back({"efEffect::CFireStorm::CFireStorm", {k::kFloat, k::kVec3}, fire_storm_bindings_local::storm});
}
