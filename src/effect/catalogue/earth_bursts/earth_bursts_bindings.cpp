// The factory bindings of the earth bursts, rock spikes and ring waves, under
// the names the id table gives them.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/earth_bursts/earth_bursts.h"
#include "effect/factory/effect_request.h"

namespace earth_bursts_bindings_local {

using k = effect_arg_kind_t;

CEffect* ring_waves(const effect_args_t& a, void*) {
  const EffectRequest& r = a[0].whole();
  SpawnRingWaves(D3DXVECTOR3(r.position[0], r.position[1], r.position[2]), r.size);
  return nullptr;
}

}  // namespace earth_bursts_bindings_local

void AddEarthBurstsBindings(std::vector<library_binding_t>& into) {
  using namespace earth_bursts_bindings_local;
  into.push_back({"SpawnRotateHit", {k::kVec3, k::kFloat}, AtPointSize<SpawnEarthBurstField>});
  into.push_back({"SpawnCrush2", {k::kVec3, k::kFloat}, AtPointSize<SpawnRockSpike>});
  into.push_back({"SpawnQuake", {k::kVec3, k::kFloat}, AtPointSize<SpawnRequestRockSpikeCross>});
  into.push_back({"SpawnCrush3", {k::kVec3, k::kFloat}, AtPointSize<SpawnRockSpikeDiamond2>});
  into.push_back({"SpawnCrush4", {k::kVec3, k::kFloat}, AtPointSize<SpawnRockSpikeDiamond3>});
  into.push_back({"SpawnDispelGood", {k::kRequest}, ring_waves});
}
