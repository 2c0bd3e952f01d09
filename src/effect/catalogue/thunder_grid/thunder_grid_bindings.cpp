// The factory bindings of the thunder grids, under the names the effect id
// rows give them: the light and heavy grids (position, grid size, size,
// diamond flag) and the fixed grids of size 2 and 4 (position).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/thunder_grid/thunder_grid.h"

namespace thunder_grid_bindings_local {

template <thunder_grid_t Grid>
CEffect* sized(const effect_args_t& a, void*) {
  SpawnThunderGridOf(Grid, ArgPoint(a[0]), a[1].integer(), a[2].real(), a[3].integer() != 0);
  return nullptr;
}

}  // namespace thunder_grid_bindings_local

void AddThunderGridBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace thunder_grid_bindings_local;
  into.push_back({"SpawnThunderStrike", {k::kVec3, k::kInt, k::kFloat, k::kInt}, sized<thunder_grid_t::light>});
  into.push_back({"SpawnRoaringThunder", {k::kVec3, k::kInt, k::kFloat, k::kInt}, sized<thunder_grid_t::heavy>});
  into.push_back({"SpawnShock", {k::kVec3}, AtPoint<SpawnThunderGrid2>});
  into.push_back({"SpawnLightning", {k::kVec3}, AtPoint<SpawnThunderGrid4>});
}
