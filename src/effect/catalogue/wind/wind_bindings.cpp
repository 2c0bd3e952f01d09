// The wind builders bound to their rows.
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/wind/wind.h"

namespace wind_bindings {

using k = effect_arg_kind_t;

// The spawner is a template argument, so both wind sonics share this adapter and differ in their
// rows.
template <efEffect::CWindSonic* (*Spawn)(const D3DXVECTOR3&, float)>
CEffect* wind_sonic(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), a[1].real());
  // The spawner's pointer is dropped, unlike in the two tornado adapters, which return their
  // effect.
  return nullptr;
}

CEffect* tornado(const effect_args_t& a, void*) {
  return new (std::nothrow) efEffect::CTornado(ArgPoint(a[0]), a[1].real(), a[2].real());
}

CEffect* move_tornado(const effect_args_t& a, void*) { return SpawnMoveTornado(a[0].whole()); }

}  // namespace wind_bindings

void AddWindBindings(std::vector<library_binding_t>& into) {
  using namespace wind_bindings;
  into.push_back({"SpawnWindSonic", {k::kVec3, k::kFloat}, wind_sonic<SpawnWindSonic>});
  into.push_back({"SpawnWindSonicTrail", {k::kVec3, k::kFloat}, wind_sonic<SpawnWindSonicTrail>});
  // The two floats are the ring width, then the height, as the constructor takes them.
  into.push_back({"efEffect::CTornado::CTornado", {k::kVec3, k::kFloat, k::kFloat}, tornado});
  into.push_back({"SpawnMoveTornado", {k::kRequest}, move_tornado});
}
