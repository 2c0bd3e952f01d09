// The factory bindings of the fire rain: at a point with a fall angle, or
// under the camera's target from the whole request.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/special_fire/special_fire.h"

namespace special_fire_bindings_local {

CEffect* special_fire(const effect_args_t& a, void*) {
  SpawnSpecialFire(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

CEffect* at_target(const effect_args_t& a, void*) { return SpawnSpecialFireAtTarget(a[0].whole()); }

}  // namespace special_fire_bindings_local

void AddSpecialFireBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnSpecialFire", {k::kVec3, k::kFloat, k::kFloat}, special_fire_bindings_local::special_fire});
  into.push_back({"SpawnSpecialFireAtTarget", {k::kRequest}, special_fire_bindings_local::at_target});
}
