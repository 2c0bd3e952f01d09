// The factory binding of the ground flames (the whole request, the colour
// and the big flag), handed back unregistered.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/flames/flames.h"
#include "effect/factory/effect_request.h"

namespace flames_bindings_local {

CEffect* ground_flame(const effect_args_t& a, void*) {
  return SpawnGroundFlame(a[0].whole(), a[1].colour(), a[2].integer() != 0);
}

}  // namespace flames_bindings_local

void AddFlamesBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back(
      {"SpawnGroundFlame", {k::kRequest, k::kColour, k::kInt}, flames_bindings_local::ground_flame});
}
