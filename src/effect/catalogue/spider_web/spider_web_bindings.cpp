// The spider-web trap (size, then position), handed back for its holder to
// keep, and the one-shot web (position, size).
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/spider_web/spider_web.h"

namespace spider_web_bindings {

CEffect* set_trap(const effect_args_t& a, void*) {
  return new (std::nothrow) efEffect::CSetTrap(ArgPoint(a[1]), a[0].real());
}

}  // namespace spider_web_bindings

void AddSpiderWebBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"efEffect::CSetTrap::CSetTrap", {k::kFloat, k::kVec3}, spider_web_bindings::set_trap});
  into.push_back({"SpawnSpiderWeb", {k::kVec3, k::kFloat}, AtPointSize<SpawnSpiderWeb>});
}
