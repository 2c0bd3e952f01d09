// The factory bindings of the ground fires (position, size; handed back
// unregistered, owned by the caller) and the rising bubble.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/ground_fire/ground_fire.h"

namespace ground_fire_bindings_local {

template <efEffect::CGroundFire* (*Spawn)(const D3DXVECTOR3&, float)>
CEffect* ground_fire(const effect_args_t& a, void*) {
  return Spawn(ArgPoint(a[0]), a[1].real());
}

CEffect* bubble(const effect_args_t& a, void*) {
  SpawnBubble(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

}  // namespace ground_fire_bindings_local

void AddGroundFireBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace ground_fire_bindings_local;
  into.push_back({"SpawnGroundFire", {k::kVec3, k::kFloat}, ground_fire<SpawnGroundFire>});
  into.push_back({"SpawnGroundFire2", {k::kVec3, k::kFloat}, ground_fire<SpawnGroundSmoke>});
  into.push_back({"SpawnSleepBubbles", {k::kVec3, k::kFloat}, bubble});
}
