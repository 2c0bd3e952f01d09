// The factory bindings of the energy ball (position, colour type, size) and
// magma (position, size), both handed back to the caller.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/energy_ball/energy_ball.h"

namespace energy_ball_bindings_local {

CEffect* energy_ball(const effect_args_t& a, void*) {
  return SpawnEnergyBall(ArgPoint(a[0]), a[1].integer(), a[2].real());
}

CEffect* magma(const effect_args_t& a, void*) { return SpawnMagma(ArgPoint(a[0]), a[1].real()); }

}  // namespace energy_ball_bindings_local

void AddEnergyBallBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnEnergyBall", {k::kVec3, k::kInt, k::kFloat}, energy_ball_bindings_local::energy_ball});
  into.push_back({"SpawnMagma", {k::kVec3, k::kFloat}, energy_ball_bindings_local::magma});
}
