// The black hole (the whole request; the effect is handed back) and the
// kind-coloured domes (position, kind, size).
#include "effect/catalogue/black_hole/black_hole.h"
#include "effect/catalogue/catalogue_bindings.h"

namespace black_hole_bindings_local {

CEffect* black_hole(const effect_args_t& a, void*) { return SpawnBlackHole(a[0].whole()); }

template <void (*Spawn)(const D3DXVECTOR3&, int32_t, float)>
CEffect* kind_dome(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), a[1].integer(), a[2].real());
  return nullptr;
}

}  // namespace black_hole_bindings_local

void AddBlackHoleBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace black_hole_bindings_local;
  into.push_back({"SpawnBlackHole", {k::kRequest}, black_hole});
  into.push_back({"SpawnDomeKind", {k::kVec3, k::kInt, k::kFloat}, kind_dome<SpawnDomeKind>});
  into.push_back({"SpawnFacingRingKind", {k::kVec3, k::kInt, k::kFloat}, kind_dome<SpawnFacingRingKind>});
}
