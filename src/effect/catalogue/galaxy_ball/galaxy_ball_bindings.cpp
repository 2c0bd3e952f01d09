// The factory binding of the galaxy ball (position, size, variant flag and
// the ball's duration in whole seconds).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/galaxy_ball/galaxy_ball.h"

namespace galaxy_ball_bindings_local {

CEffect* galaxy_ball(const effect_args_t& a, void*) {
  SpawnGalaxyBall(ArgPoint(a[0]), a[1].real(), a[2].integer() != 0 ? 1 : 0, a[3].seconds());
  return nullptr;
}

}  // namespace galaxy_ball_bindings_local

void AddGalaxyBallBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnLightningVolt2", {k::kVec3, k::kFloat, k::kInt, k::kDouble},
                  galaxy_ball_bindings_local::galaxy_ball});
}
