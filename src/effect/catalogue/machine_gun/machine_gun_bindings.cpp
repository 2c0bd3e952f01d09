// The machine-gun shot's builder bound to its row; the factory hands its
// bar effect back to the caller.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/machine_gun/machine_gun.h"

namespace machine_gun_bindings_local {

CEffect* shot(const effect_args_t& a, void*) { return efEffect::SpawnMachineGunShot(a[0].whole()); }

}  // namespace machine_gun_bindings_local

void AddMachineGunBindings(std::vector<library_binding_t>& into) {
  into.push_back({"SpawnMachineGun", {effect_arg_kind_t::kRequest}, machine_gun_bindings_local::shot});
}
