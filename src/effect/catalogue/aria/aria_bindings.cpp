// The aria chant circles bound to their rows; both hand the aria back for a
// holder to drive.
#include "effect/catalogue/aria/aria.h"
#include "effect/catalogue/catalogue_bindings.h"

namespace aria_bindings {

CEffect* from_request(const effect_args_t& a, void*) { return SpawnAriaFromRequest(a[0].whole()); }

// Position, colour set, size and the duration in seconds.
CEffect* aria(const effect_args_t& a, void*) {
  return SpawnAria(ArgPoint(a[0]), a[1].integer(), a[2].real(), a[3].real());
}

}  // namespace aria_bindings

void AddAriaBindings(std::vector<library_binding_t>& into) {
  using namespace aria_bindings;
  using k = effect_arg_kind_t;
  into.push_back({"SpawnAriaFromRequest", {k::kRequest}, from_request});
  into.push_back({"SpawnAria", {k::kVec3, k::kInt, k::kFloat, k::kFloat}, aria});
}
