// The drains: the trios (position, second position, scale input, and for
// the delayed forms a delay), the offset drains (the whole request), the
// rising motes and the dark vortex.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/drains/drain.h"

namespace drains_bindings_local {

using trio_t = void (*)(const D3DXVECTOR3&, const D3DXVECTOR3&, float);
using delayed_trio_t = void (*)(const D3DXVECTOR3&, const D3DXVECTOR3&, float, double);

template <trio_t Trio>
CEffect* trio(const effect_args_t& a, void*) {
  Trio(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real());
  return nullptr;
}

// The delay comes as a constant or as the request's second parameter read
// as a float.
template <delayed_trio_t Trio>
CEffect* delayed_trio(const effect_args_t& a, void*) {
  Trio(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real(), a[3].real());
  return nullptr;
}

CEffect* from_offset(const effect_args_t& a, void*) {
  SpawnDrainFromOffset(a[0].whole());
  return nullptr;
}

CEffect* particles(const effect_args_t& a, void*) {
  SpawnDrainParticles(ArgPoint(a[0]), a[1].colour(), a[2].real(), a[3].integer());
  return nullptr;
}

}  // namespace drains_bindings_local

void AddDrainsBindings(std::vector<library_binding_t>& into) {
  namespace local = drains_bindings_local;
  using k = effect_arg_kind_t;
  const std::vector<k> trio_args{k::kVec3, k::kVec3, k::kFloat};
  const std::vector<k> delayed_args{k::kVec3, k::kVec3, k::kFloat, k::kFloat};
  into.push_back({"SpawnDrain", trio_args, local::trio<SpawnDrainTrioBlue>});
  into.push_back({"SpawnDrain2", trio_args, local::trio<SpawnDrainTrioPurple>});
  into.push_back({"SpawnDrain3", delayed_args, local::delayed_trio<SpawnDrainTrioBlueDelayed>});
  into.push_back({"SpawnDrain4", delayed_args, local::delayed_trio<SpawnDrainTrioPurpleDelayed>});
  into.push_back({"SpawnDrain5", delayed_args, local::delayed_trio<SpawnDrainTrioGreenDelayed>});
  into.push_back({"SpawnDrain6", {k::kRequest}, local::from_offset});
  into.push_back({"SpawnDrainParticles", {k::kVec3, k::kColour, k::kFloat, k::kInt}, local::particles});
  into.push_back({"SpawnGrudge", {k::kVec3, k::kFloat}, AtPointSize<SpawnDarkVortex>});
}
