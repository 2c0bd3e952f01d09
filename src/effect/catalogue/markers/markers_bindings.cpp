// The field markers of ids 691 to 694, each bound under its own name
// (position, size) and handed back unregistered for its holder.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/markers/markers.h"

namespace markers_bindings_local {

template <auto Spawn>
CEffect* marker(const effect_args_t& a, void*) {
  return Spawn(ArgPoint(a[0]), a[1].real());
}

}  // namespace markers_bindings_local

void AddMarkersBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace markers_bindings_local;
  into.push_back({"SpawnTwinkle", {k::kVec3, k::kFloat}, marker<SpawnTwinkle>});
  into.push_back({"SpawnCircleTrap", {k::kVec3, k::kFloat}, marker<SpawnCircleTrap>});
  into.push_back({"SpawnMagicBarrier", {k::kVec3, k::kFloat}, marker<SpawnMagicBarrier>});
  into.push_back({"SpawnEncount", {k::kVec3, k::kFloat}, marker<SpawnEncount>});
}
