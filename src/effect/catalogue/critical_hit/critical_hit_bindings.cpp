// The factory bindings of the critical hit's two forms, at the request's
// position.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/critical_hit/critical_hit.h"

namespace critical_hit_bindings_local {

template <critical_hit_t Form>
CEffect* critical_hit(const effect_args_t& a, void*) {
  SpawnCriticalHitOf(Form, ArgPoint(a[0]));
  return nullptr;
}

}  // namespace critical_hit_bindings_local

void AddCriticalHitBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace critical_hit_bindings_local;
  into.push_back({"SpawnCriticalHit", {k::kVec3}, critical_hit<critical_hit_t::blue>});
  into.push_back({"SpawnCriticalHit2", {k::kVec3}, critical_hit<critical_hit_t::red>});
}
