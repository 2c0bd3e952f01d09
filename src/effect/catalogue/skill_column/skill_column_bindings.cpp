// The skill hit column's builders bound to their rows.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/skill_column/skill_column.h"

namespace skill_column_bindings_local {

// Reads the delay with seconds(), the counterpart of the kDouble in its row.
CEffect* single(const effect_args_t& a, void*) {
  efEffect::SpawnSkillHit10(ArgPoint(a[0]), a[1].real(), a[2].seconds());
  return nullptr;
}

// The form is a template argument, so each row stores its own plain function and the caller's
// arguments cannot choose the form.
template <efEffect::skill_column_t Form>
CEffect* form(const effect_args_t& a, void*) {
  efEffect::SpawnSkillColumn(Form, ArgPoint(a[0]), a[1].real());
  return nullptr;
}

}  // namespace skill_column_bindings_local

void AddSkillColumnBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using efEffect::skill_column_t;
  using namespace skill_column_bindings_local;
  // The kinds must stay in step with the indices the builder reads: a[0] position, a[1] radius,
  // a[2] delay.
  into.push_back({"SpawnSkillHit10", {k::kVec3, k::kFloat, k::kDouble}, single});
  into.push_back({"SpawnFinisherA1", {k::kVec3, k::kFloat}, form<skill_column_t::circles>});
  into.push_back({"SpawnFinisherA2", {k::kVec3, k::kFloat}, form<skill_column_t::hexagon>});
  into.push_back({"SpawnSkillHit10_2", {k::kVec3, k::kFloat}, form<skill_column_t::row>});
}
