// The ice needle row: position, size, facing value.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/ice_needles/ice_needle_row.h"

namespace ice_needles_bindings_local {

// Hands no effect back to the caller: the result is null on every call.
CEffect* row(const effect_args_t& a, void*) {
  SpawnIceNeedles(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

}  // namespace ice_needles_bindings_local

void AddIceNeedlesBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  // The kinds listed must match the order in which `row` reads them: a point, then two floats.
  into.push_back({"SpawnIceNeedle2", {k::kVec3, k::kFloat, k::kFloat}, ice_needles_bindings_local::row});
}
