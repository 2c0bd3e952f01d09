// The healing spiral's constructor (position, particle factor, colour,
// glint count, glint size, radius, height) and the point cures (position,
// size), one spawner over their row table; the rows marked so hand their
// cure back.
#include <new>
#include <utility>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/healing/healing.h"

namespace healing_bindings_local {

CEffect* healing(const effect_args_t& a, void*) {
  new (std::nothrow) efEffect::CHealing(ArgPoint(a[0]), a[1].real(), a[2].colour(), a[3].count(), a[4].real(),
                                        a[5].real(), a[6].real());
  return nullptr;
}

template <int32_t Row>
CEffect* point_cure(const effect_args_t& a, void*) {
  CEffect* cure = SpawnPointCure(Row, ArgPoint(a[0]), a[1].real());
  return kPointCures.rows[Row].returned ? cure : nullptr;
}

template <std::size_t... I>
void add_cures(std::vector<library_binding_t>& into, std::index_sequence<I...>) {
  using k = effect_arg_kind_t;
  (into.push_back({kPointCures.rows[I].builder, {k::kVec3, k::kFloat}, point_cure<static_cast<int32_t>(I)>}),
   ...);
}

}  // namespace healing_bindings_local

void AddHealingBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace healing_bindings_local;
  into.push_back({"efEffect::CHealing::CHealing",
                  {k::kVec3, k::kFloat, k::kColour, k::kInt, k::kFloat, k::kFloat, k::kFloat},
                  healing});
  add_cures(into, std::make_index_sequence<kPointCures.size()>());
}
