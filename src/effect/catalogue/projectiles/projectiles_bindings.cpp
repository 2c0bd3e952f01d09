// The thrown arrows: (flight time,) start, target, (arc height,) size, and
// for the burst arrow its start delay.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/projectiles/projectile.h"

namespace projectiles_bindings_local {

// Reads its arguments by position; the flight time comes first here, though SpawnArrow takes it
// last. The result is null even when an arrow was made, so the caller gets no handle to it.
CEffect* arrow(const effect_args_t& a, void*) {
  SpawnArrow(ArgPoint(a[1]), ArgPoint(a[2]), a[3].real(), a[4].real(), a[0].real());
  return nullptr;
}

CEffect* trail_arrow(const effect_args_t& a, void*) {
  SpawnTrailArrow(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real(), a[3].real());
  return nullptr;
}

// Flight time and delay lead the list, and the delay is read with seconds() from its kDouble slot.
CEffect* burst_arrow(const effect_args_t& a, void*) {
  SpawnBurstArrow(ArgPoint(a[2]), ArgPoint(a[3]), a[4].real(), a[5].real(), a[0].real(), a[1].seconds());
  return nullptr;
}

}  // namespace projectiles_bindings_local

void AddProjectilesBindings(std::vector<library_binding_t>& into) {
  namespace local = projectiles_bindings_local;
  using k = effect_arg_kind_t;
  // A kind list and the indexes its adapter reads must change together.
  into.push_back({"SpawnProjectile", {k::kFloat, k::kVec3, k::kVec3, k::kFloat, k::kFloat}, local::arrow});
  into.push_back({"SpawnProjectile2", {k::kVec3, k::kVec3, k::kFloat, k::kFloat}, local::trail_arrow});
  into.push_back({"SpawnProjectile3",
                  {k::kFloat, k::kDouble, k::kVec3, k::kVec3, k::kFloat, k::kFloat},
                  local::burst_arrow});
}
