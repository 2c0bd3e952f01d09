// The skill hit burst's builder bound to its row.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/skill_hit_burst/skill_hit_burst.h"

namespace skill_hit_burst_bindings_local {

CEffect* burst(const effect_args_t& a, void*) {
  efEffect::SpawnSkillHit1(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

}  // namespace skill_hit_burst_bindings_local

void AddSkillHitBurstBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnSkillHit1", {k::kVec3, k::kFloat}, skill_hit_burst_bindings_local::burst});
}
