// The factory bindings of the rotate attacks.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/rotate_attack/rotate_attack.h"

void AddRotateAttackBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnRotateAttack", {k::kVec3, k::kFloat}, AtPointSize<SpawnRotateAttack>});
  // The table names differ from the functions here: "SpawnRotateAttack2" makes the double attack,
  // and "SpawnThunderBeam" below makes that double attack plus the beam, not a beam alone.
  into.push_back({"SpawnRotateAttack2", {k::kVec3, k::kFloat}, AtPointSize<SpawnRotateAttackDouble>});
  into.push_back({"SpawnThunderBeam", {k::kVec3, k::kFloat}, AtPointSize<SpawnRotateAttackBeam>});
}
