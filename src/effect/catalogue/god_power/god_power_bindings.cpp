// The factory bindings of the god power: toward the facing angle (two names
// for one spawner) and the flash under a god power straight up.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/god_power/god_power.h"

namespace god_power_bindings_local {

CEffect* toward(const effect_args_t& a, void*) {
  SpawnGodPowerToward(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

CEffect* flash(const effect_args_t& a, void*) {
  SpawnGodPowerFlash(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

}  // namespace god_power_bindings_local

void AddGodPowerBindings(std::vector<library_binding_t>& into) {
  namespace local = god_power_bindings_local;
  using k = effect_arg_kind_t;
  into.push_back({"SpawnGodPower", {k::kVec3, k::kFloat, k::kFloat}, local::toward});
  into.push_back({"SpawnGodPower2", {k::kVec3, k::kFloat, k::kFloat}, local::toward});
  into.push_back({"SpawnGodPower3", {k::kVec3, k::kFloat}, local::flash});
}
