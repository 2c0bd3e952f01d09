// The factory binding of the ground flames (the whole request, the colour
// and the big flag), handed back unregistered.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/flames/flames.h"
#include "effect/factory/effect_request.h"

namespace {

CEffect* ground_flame(const effect_args_t& a, void*) {
  return SpawnGroundFlame(a[0].whole(), a[1].colour(), a[2].integer() != 0);
}

}  // namespace

void AddFlamesBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnGroundFlame", {k::kRequest, k::kColour, k::kInt}, ground_flame});
}
