// The factory bindings of the fire column (position), the smoke disc
// (position) and the fireball shots: the general one (kind and flight time
// from the parameters, two positions, size) and the red and blue ones (two
// positions, flight time).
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

CEffect* shot(const effect_args_t& a, void*) {
  SpawnFireballShot(ArgPoint(a[2]), ArgPoint(a[3]), a[4].real(), a[0].integer(), a[1].real());
  return nullptr;
}

template <fireball_shot_t Shot>
CEffect* fixed_shot(const effect_args_t& a, void*) {
  SpawnFireballShotVariant<Shot>(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real());
  return nullptr;
}

}  // namespace fireball_bindings_local

void AddFireballBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace local = fireball_bindings_local;
  into.push_back({"SpawnFire3", {k::kVec3}, local::big_fire});
  into.push_back({"SpawnSmokeBall", {k::kVec3}, local::smoke_disc});
  into.push_back({"SpawnFire4", {k::kInt, k::kFloat, k::kVec3, k::kVec3, k::kFloat}, local::shot});
  into.push_back({"SpawnFire5", {k::kVec3, k::kVec3, k::kFloat}, local::fixed_shot<fireball_shot_t::red>});
  into.push_back({"SpawnFire6", {k::kVec3, k::kVec3, k::kFloat}, local::fixed_shot<fireball_shot_t::blue>});
}
