// The factory bindings of the resonance and the shock hit, at the request's
// position and size.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/resonance/resonance.h"

namespace resonance_bindings_local {

CEffect* resonance(const effect_args_t& a, void*) {
  SpawnResonance(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* shock_hit(const effect_args_t& a, void*) {
  SpawnShockHit(ArgPoint(a[0]), a[1].real(), a[2].seconds());
  return nullptr;
}

}  // namespace resonance_bindings_local

void AddResonanceBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace resonance_bindings_local;
  into.push_back({"SpawnResonance", {k::kVec3, k::kFloat}, resonance});
  // The table names the shock hit after its lightning.
  into.push_back({"SpawnLightningRun4", {k::kVec3, k::kFloat, k::kDouble}, shock_hit});
}
