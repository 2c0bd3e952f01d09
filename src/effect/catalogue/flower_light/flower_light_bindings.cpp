// The flower light bound to its row (size, then position); the light is
// handed back for its holder to keep.
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/flower_light/flower_light.h"

namespace flower_light_bindings {

CEffect* flower_light(const effect_args_t& a, void*) {
  return new (std::nothrow) efEffect::CFlowerLight(ArgPoint(a[1]), a[0].real());
}

}  // namespace flower_light_bindings

void AddFlowerLightBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back(
      {"efEffect::CFlowerLight::CFlowerLight", {k::kFloat, k::kVec3}, flower_light_bindings::flower_light});
}
