// The spear volleys and the spear's impact burst, bound to their id rows.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/fire_spear/fire_spear.h"

namespace fire_spear_bindings_local {

// A volley from the caster (first point) to the target (second point) of
// the size given.
template <void (*Spawn)(const D3DXVECTOR3&, const D3DXVECTOR3&, float)>
CEffect* cast_at(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real());
  return nullptr;
}

CEffect* piercing(const effect_args_t& a, void*) {
  SpawnPiercingSpear(ArgPoint(a[0]), ArgPoint(a[1]));
  return nullptr;
}

CEffect* thrown(const effect_args_t& a, void*) {
  SpawnThrownSpear(a[0].string(), ArgPoint(a[1]), ArgPoint(a[2]));
  return nullptr;
}

CEffect* impact(const effect_args_t& a, void*) {
  SpawnSpearImpactBurst(ArgPoint(a[0]), a[1].real(), a[2].seconds());
  return nullptr;
}

}  // namespace fire_spear_bindings_local

void AddFireSpearBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace local = fire_spear_bindings_local;
  into.push_back({"SpawnFireSpear", {k::kVec3, k::kVec3, k::kFloat}, local::cast_at<SpawnFireSpearFan>});
  into.push_back({"SpawnFireSpear2", {k::kString, k::kVec3, k::kVec3}, local::thrown});
  into.push_back({"SpawnFireSpear3", {k::kVec3, k::kVec3}, local::piercing});
  into.push_back({"SpawnFireSpear4", {k::kVec3, k::kFloat}, AtPointSize<SpawnSpearRain>});
  into.push_back({"SpawnFireSpear5", {k::kVec3, k::kVec3, k::kFloat}, local::cast_at<SpawnSpearVolley>});
  into.push_back({"SpawnSpearImpact", {k::kVec3, k::kFloat, k::kDouble}, local::impact});
}
