// The combo bursts bound to their rows: the two fixed pairs at a position
// and size, and the pair by kind from the whole request. None hands its
// effect back: the table owns it.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/combo/combo.h"

namespace combo_bindings {

CEffect* by_kind(const effect_args_t& a, void*) {
  SpawnComboByKind(a[0].whole());
  return nullptr;
}

}  // namespace combo_bindings

void AddComboBindings(std::vector<library_binding_t>& into) {
  using namespace combo_bindings;
  using k = effect_arg_kind_t;
  into.push_back({"SpawnCombo1", {k::kVec3, k::kFloat}, AtPointSize<SpawnCombo1>});
  into.push_back({"SpawnCombo2", {k::kVec3, k::kFloat}, AtPointSize<SpawnCombo2>});
  into.push_back({"SpawnComboByKind", {k::kRequest}, by_kind});
}
