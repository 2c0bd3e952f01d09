// The factory bindings of the impact effects: the wave, the two downward
// blows and the directed blow (position and size or facing), and the
// downward blow's effect alone (size, position).
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/impacts/impacts.h"

namespace impact_bindings_local {

template <auto Spawn>
CEffect* at_position(const effect_args_t& a, void*) {
  return Spawn(ArgPoint(a[0]), a[1].real());
}

CEffect* down_hit_ex(const effect_args_t& a, void*) {
  return new (std::nothrow) efEffect::CDownHitEx(a[0].real(), ArgPoint(a[1]));
}

}  // namespace impact_bindings_local

void AddImpactBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back(
      {"SpawnWaveImpact", {k::kVec3, k::kFloat}, impact_bindings_local::at_position<SpawnWaveImpact>});
  into.push_back(
      {"SpawnDirImpact", {k::kVec3, k::kFloat}, impact_bindings_local::at_position<SpawnDirImpact>});
  into.push_back({"SpawnDownHit", {k::kVec3, k::kFloat}, impact_bindings_local::at_position<SpawnDownHit>});
  into.push_back(
      {"SpawnDownHitRings", {k::kVec3, k::kFloat}, impact_bindings_local::at_position<SpawnDownHitRings>});
  into.push_back(
      {"efEffect::CDownHitEx::CDownHitEx", {k::kFloat, k::kVec3}, impact_bindings_local::down_hit_ex});
}
