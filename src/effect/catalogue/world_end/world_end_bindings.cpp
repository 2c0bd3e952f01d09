#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/world_end/world_end.h"

namespace {

using k = effect_arg_kind_t;

// Size, centre, colour A, colour B; the effect belongs to the table.
CEffect* world_end(const effect_args_t& a, void*) {
  new (std::nothrow) efEffect::CWorldEnd(ArgPoint(a[1]), a[2].colour(), a[3].colour(), a[0].real());
  return nullptr;
}

}  // namespace

void AddWorldEndBindings(std::vector<library_binding_t>& into) {
  into.push_back(
      {"efEffect::CWorldEnd::CWorldEnd", {k::kFloat, k::kVec3, k::kColour, k::kColour}, world_end});
}
