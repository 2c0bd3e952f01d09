/*
 * Binds the skill thrust to one named row, whose adapter unpacks the arguments by index and
 * returns null because the spawner hands back no effect.
 */
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/skill_thrust/skill_thrust.h"

namespace skill_thrust_bindings_local {

// (position, smoke flag, angle, size).
CEffect* skill_thrust(const effect_args_t& a, void*) {
  // Any nonzero integer turns the smoke on.
  SpawnMirethSkill7(ArgPoint(a[0]), a[1].integer() != 0, a[2].real(), a[3].real());
  return nullptr;
}

}  // namespace skill_thrust_bindings_local

void AddSkillThrustBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back(
      {"SpawnMirethSkill7", {k::kVec3, k::kInt, k::kFloat, k::kFloat}, skill_thrust_bindings_local::skill_thrust});
}
