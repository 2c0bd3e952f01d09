// The cluster bombs bound to their rows: each from the request's position.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/cluster_bombs/fire_cluster_bomb.h"
#include "effect/catalogue/cluster_bombs/ice_cluster_bomb.h"

void AddClusterBombsBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  // The id rows name the bombs after the chant circle they open with.
  into.push_back({"SpawnAria2", {k::kVec3}, AtPoint<SpawnTessilBomb>});
  into.push_back({"SpawnAria3", {k::kVec3}, AtPoint<SpawnBriselBomb>});
}
