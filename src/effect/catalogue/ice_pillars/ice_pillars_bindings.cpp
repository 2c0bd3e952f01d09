// The ice pillar builders bound to their rows.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/ice_pillars/ice_pillars.h"

namespace ice_pillars_bindings {

using k = effect_arg_kind_t;

// The spawner is a template argument, so one adapter body serves the three row sizes while keeping
// the plain signature the table takes. The CIce pointer is dropped and null returned, whether or
// not the allocation worked.
template <efEffect::CIce* (*Spawn)(const D3DXVECTOR3&, float)>
CEffect* ice_row(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

// Same reading of arguments as ice_row, for spawners that return nothing; the differing function
// type is why a second template is needed.
template <void (*Spawn)(const D3DXVECTOR3&, float)>
CEffect* sized(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

// The count and level are read as integers and the size as a real, in the order of
// SpawnIceCluster's parameters.
CEffect* cluster(const effect_args_t& a, void*) {
  SpawnIceCluster(ArgPoint(a[0]), a[1].integer(), a[2].real(), a[3].integer());
  return nullptr;
}

CEffect* drop(const effect_args_t& a, void*) {
  SpawnIceDrop(ArgPoint(a[0]), a[1].real(), a[2].integer());
  return nullptr;
}

}  // namespace ice_pillars_bindings

void AddIcePillarsBindings(std::vector<library_binding_t>& into) {
  using namespace ice_pillars_bindings;
  // In these rows the kinds must agree with the accessors of the adapter: kFloat where it calls
  // real(), kInt where it calls integer().
  into.push_back({"SpawnIceSmall", {k::kVec3, k::kFloat}, ice_row<SpawnIceSmall>});
  into.push_back({"SpawnIceMedium", {k::kVec3, k::kFloat}, ice_row<SpawnIceMedium>});
  into.push_back({"SpawnIceLarge", {k::kVec3, k::kFloat}, ice_row<SpawnIceLarge>});
  into.push_back({"SpawnIceCluster", {k::kVec3, k::kInt, k::kFloat, k::kInt}, cluster});
  into.push_back({"SpawnIceDrop", {k::kVec3, k::kFloat, k::kInt}, drop});
  into.push_back({"SpawnIceRain", {k::kVec3, k::kFloat}, sized<SpawnIceRain>});
  into.push_back({"SpawnIceCrystals", {k::kVec3, k::kFloat}, sized<ice_pillars::SpawnIceCrystals>});
  into.push_back({"SpawnGlaciationFifth", {k::kVec3, k::kFloat}, sized<SpawnGlaciationFifth>});
}
