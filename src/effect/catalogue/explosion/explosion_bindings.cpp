// The factory binding of the explosion: from the whole request.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/explosion/explosion.h"

namespace explosion_bindings_local {

CEffect* explosion(const effect_args_t& a, void*) {
  SpawnExplosion(a[0].whole());
  return nullptr;
}

}  // namespace explosion_bindings_local

void AddExplosionBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnExplosion", {k::kRequest}, explosion_bindings_local::explosion});
}
