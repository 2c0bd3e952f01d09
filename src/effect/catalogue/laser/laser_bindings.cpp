// The laser (position, size, heading), the last curse (position, size), a
// musical note (position, index, size) and the pale burst (position, size,
// delay). The effects register themselves; the factory hands back nothing.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/laser/laser.h"

namespace laser_bindings_local {

CEffect* laser(const effect_args_t& a, void*) {
  SpawnLaser(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

CEffect* note(const effect_args_t& a, void*) {
  SpawnMusicalNoteAround(ArgPoint(a[0]), a[1].integer(), a[2].real());
  return nullptr;
}

CEffect* burst(const effect_args_t& a, void*) {
  SpawnBall03Burst(ArgPoint(a[0]), a[1].real(), a[2].integer());
  return nullptr;
}

}  // namespace laser_bindings_local

void AddLaserBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace laser_bindings_local;
  into.push_back({"SpawnLaser", {k::kVec3, k::kFloat, k::kFloat}, laser});
  into.push_back({"SpawnLastCurse", {k::kVec3, k::kFloat}, AtPointSize<SpawnLastCurse>});
  into.push_back({"SpawnMusicNote", {k::kVec3, k::kInt, k::kFloat}, note});
  into.push_back({"SpawnBall03Burst", {k::kVec3, k::kFloat, k::kInt}, burst});
}
