// The factory bindings of the shear hits: the bursts and the explosion from
// a position and a size, the impact with its big flag after them.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/shear_hits/shear_hits.h"

namespace shear_hits_bindings_local {

CEffect* impact(const effect_args_t& a, void*) {
  SpawnShearImpact(ArgPoint(a[0]), a[2].integer() != 0 ? 1 : 0, a[1].real());
  return nullptr;
}

}  // namespace shear_hits_bindings_local

void AddShearHitsBindings(std::vector<library_binding_t>& into) {
  namespace local = shear_hits_bindings_local;
  using k = effect_arg_kind_t;
  into.push_back({"SpawnExplode2", {k::kVec3, k::kFloat}, AtPointSize<SpawnShearBurst>});
  into.push_back({"SpawnExplode3", {k::kVec3, k::kFloat}, AtPointSize<SpawnShearBurstGreen>});
  into.push_back({"SpawnExplode4", {k::kVec3, k::kFloat}, AtPointSize<SpawnShearExplosion>});
  into.push_back({"SpawnConcentrate2", {k::kVec3, k::kFloat, k::kInt}, local::impact});
}
