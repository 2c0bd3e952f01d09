// The factory bindings of the fire column (position) and the smoke disc
// (position).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/fireball/fireball.h"

namespace fireball_bindings_local {

CEffect* big_fire(const effect_args_t& a, void*) {
  SpawnBigFire(ArgPoint(a[0]));
  return nullptr;
}

CEffect* smoke_disc(const effect_args_t& a, void*) {
  SpawnSmokeDisc(ArgPoint(a[0]));
  return nullptr;
}

}  // namespace fireball_bindings_local

void AddFireballBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace local = fireball_bindings_local;
  into.push_back({"SpawnFire3", {k::kVec3}, local::big_fire});
  into.push_back({"SpawnSmokeBall", {k::kVec3}, local::smoke_disc});
}
