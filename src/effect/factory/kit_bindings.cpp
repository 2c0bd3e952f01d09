// The kit's spawners bound to their rows.
#include "effect/factory/library_bindings.h"
#include "effect/lightning/thunder_ball.h"

namespace {

using k = effect_arg_kind_t;

// SpawnThunderBall (position).
CEffect* thunder_ball(const effect_args_t& a, void*) {
  const float* p = a[0].vec3();
  return SpawnThunderBall(D3DXVECTOR3(p[0], p[1], p[2]));
}

}  // namespace

void AddKitBindings(std::vector<library_binding_t>& into) {
  into.push_back({"SpawnThunderBall", {k::kVec3}, thunder_ball});
}
