// The trap indicators of ids 469 to 479: one spawner over the row table,
// each row bound under its own name (position, size); the trap is handed
// back unregistered for its holder.
#include <utility>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/trap/trap.h"

namespace trap_bindings_local {

template <int32_t Row>
CEffect* trap(const effect_args_t& a, void*) {
  return SpawnTrapIndicator(Row, ArgPoint(a[0]), a[1].real());
}

template <std::size_t... I>
void add_rows(std::vector<library_binding_t>& into, std::index_sequence<I...>) {
  using k = effect_arg_kind_t;
  (into.push_back({kTrapRows.rows[I].builder, {k::kVec3, k::kFloat}, trap<static_cast<int32_t>(I)>}), ...);
}

}  // namespace trap_bindings_local

void AddTrapBindings(std::vector<library_binding_t>& into) {
  trap_bindings_local::add_rows(into, std::make_index_sequence<kTrapRows.size()>());
}
