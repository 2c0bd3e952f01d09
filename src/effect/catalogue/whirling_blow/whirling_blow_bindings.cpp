// The factory binding of the whirling blow (position, size).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/whirling_blow/whirling_blow.h"

namespace whirling_blow_bindings_local {

CEffect* rotate_blow(const effect_args_t& a, void*) {
  SpawnRotateBlow(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

}  // namespace whirling_blow_bindings_local

void AddWhirlingBlowBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnRotateBlow", {k::kVec3, k::kFloat}, whirling_blow_bindings_local::rotate_blow});
}
