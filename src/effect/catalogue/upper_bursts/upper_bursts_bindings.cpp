// The factory bindings of the upper-hit bursts: each takes the whole request;
// only the twinkle volt hit hands back an effect (its lightning sweep).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/thunder/thunder.h"
#include "effect/catalogue/upper_bursts/upper_bursts.h"

namespace upper_bursts_bindings_local {

template <void (*Spawn)(const EffectRequest&)>
CEffect* burst(const effect_args_t& a, void*) {
  Spawn(a[0].whole());
  return nullptr;
}

CEffect* twinkle_volt(const effect_args_t& a, void*) { return SpawnTwinkleVoltHit(a[0].whole()); }

}  // namespace upper_bursts_bindings_local

void AddUpperBurstBindings(std::vector<library_binding_t>& into) {
  using namespace upper_bursts_bindings_local;
  using k = effect_arg_kind_t;
  into.push_back({"SpawnRingRayBurst", {k::kRequest}, burst<SpawnRingRayBurst>});
  into.push_back({"SpawnRingRayBurstBack", {k::kRequest}, burst<SpawnRingRayBurstBack>});
  into.push_back({"SpawnThunderUpperHit", {k::kRequest}, burst<SpawnThunderUpperHit>});
  into.push_back({"SpawnStoneBurst", {k::kRequest}, burst<SpawnStoneBurst>});
  into.push_back({"SpawnSmokeRayBurst", {k::kRequest}, burst<SpawnSmokeRayBurst>});
  into.push_back({"SpawnTwinkleVoltHit", {k::kRequest}, twinkle_volt});
}
