// The heal spawners (position, size, the unit's height), one binding per row
// of their table.
#include <utility>

#include "effect/catalogue/area_healing/area_healing.h"
#include "effect/catalogue/catalogue_bindings.h"

namespace area_healing_bindings_local {

template <int32_t Row>
CEffect* heal(const effect_args_t& a, void*) {
  SpawnHealRow(Row, ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

template <std::size_t... I>
void add_rows(std::vector<library_binding_t>& into, std::index_sequence<I...>) {
  using k = effect_arg_kind_t;
  (into.push_back(
       {kHealRows.rows[I].builder, {k::kVec3, k::kFloat, k::kFloat}, heal<static_cast<int32_t>(I)>}),
   ...);
}

}  // namespace area_healing_bindings_local

void AddAreaHealingBindings(std::vector<library_binding_t>& into) {
  area_healing_bindings_local::add_rows(into, std::make_index_sequence<kHealRows.size()>());
}
