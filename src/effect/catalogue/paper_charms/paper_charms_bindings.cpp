// The paper charms bound to their rows: the rings and the attack (caster,
// target, radius), the heart circle (centre, radius).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/paper_charms/paper_charms.h"

namespace paper_charms_bindings {

template <void (*Spawn)(const D3DXVECTOR3&, const D3DXVECTOR3&, float)>
CEffect* ring(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real());
  return nullptr;
}

CEffect* attack(const effect_args_t& a, void*) {
  SpawnCharmAttack(ArgPoint(a[0]), ArgPoint(a[1]));
  return nullptr;
}

}  // namespace paper_charms_bindings

void AddPaperCharmsBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace b = paper_charms_bindings;
  const std::vector<k> ring_kinds{k::kVec3, k::kVec3, k::kFloat};
  into.push_back({"SpawnTorvekHold", ring_kinds, b::ring<SpawnCharmBindRing>});
  into.push_back({"SpawnTorvekGourai", ring_kinds, b::ring<SpawnCharmThunderRing>});
  into.push_back({"SpawnTorvekAttack", {k::kVec3, k::kVec3}, b::attack});
  into.push_back({"SpawnTorvekSexy", {k::kVec3, k::kFloat}, AtPointSize<SpawnCharmHeartCircle>});
}
