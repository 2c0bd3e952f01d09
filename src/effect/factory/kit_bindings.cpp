// The kit's spawners bound to their rows.
#include "effect/factory/library_bindings.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/smoke/smoke_bindings.h"

namespace kit_bindings {

// SpawnThunderBall (position): the ball registers itself.
CEffect* thunder_ball(const effect_args_t& a, void*) {
  const float* p = a[0].vec3();
  return SpawnThunderBall(D3DXVECTOR3(p[0], p[1], p[2]));
}

}  // namespace kit_bindings

void AddKitBindings(std::vector<library_binding_t>& into) {
  AddSmokeBindings(into);
  into.push_back({"SpawnThunderBall", {effect_arg_kind_t::kVec3}, kit_bindings::thunder_ball});
}
