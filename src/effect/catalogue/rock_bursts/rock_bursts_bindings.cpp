// The factory bindings of the pillar blow (position, size) and the rock
// burst (position, size, aiming angle).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/rock_bursts/rock_bursts.h"

namespace rock_bursts_bindings_local {

CEffect* pillar_blow(const effect_args_t& a, void*) {
  SpawnRotateBlowPillars(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* rock_burst(const effect_args_t& a, void*) {
  SpawnRockBurst(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

}  // namespace rock_bursts_bindings_local

void AddRockBurstsBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace local = rock_bursts_bindings_local;
  into.push_back({"SpawnRotateBlow2", {k::kVec3, k::kFloat}, local::pillar_blow});
  into.push_back({"SpawnHitThrust2", {k::kVec3, k::kFloat, k::kFloat}, local::rock_burst});
}
