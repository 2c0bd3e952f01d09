/*
 * Makes the fatal hit reachable through the binding table: the row gives a name and four argument
 * kinds, and the bound function unpacks them in that same order.
 */
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/fatal_hit/fatal_hit.h"

namespace fatal_hit_bindings_local {

// (position, colour, size, shard colour).
CEffect* fatal_hit(const effect_args_t& a, void*) {
  SpawnFatalHit(ArgPoint(a[0]), a[1].colour(), a[2].real(), a[3].colour());
  return nullptr;
}

}  // namespace fatal_hit_bindings_local

void AddFatalHitBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnFatalHit", {k::kVec3, k::kColour, k::kFloat, k::kColour}, fatal_hit_bindings_local::fatal_hit});
}
