// The crystal group builders bound to their rows (ids 48, 49, 50 and 414).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/ice_crystals/ice_crystals.h"

namespace ice_crystals_bindings {

using k = effect_arg_kind_t;

// Reads the arguments by position, in the order of the kind list given with the row below. The
// result is null because the pieces run by themselves and there is no single effect to hand back.
CEffect* group(const effect_args_t& a, void*) {
  ice_crystals::SpawnIceCrystals(ArgPoint(a[0]), a[1].real(), a[2].real(), a[3].real(), a[4].real(),
                                 a[5].real(), a[6].seconds());
  return nullptr;
}

CEffect* tower(const effect_args_t& a, void*) {
  ice_crystals::SpawnIceCrystalTower(ArgPoint(a[0]), a[1].real(), a[2].seconds());
  return nullptr;
}

}  // namespace ice_crystals_bindings

// Each kind list must match what its builder reads: for group that is a point, five floats and a
// time in seconds.
void AddIceCrystalsBindings(std::vector<library_binding_t>& into) {
  using namespace ice_crystals_bindings;
  into.push_back({"SpawnEffectModel2",
                  {k::kVec3, k::kFloat, k::kFloat, k::kFloat, k::kFloat, k::kFloat, k::kDouble},
                  group});
  into.push_back({"SpawnGlaciation2", {k::kVec3}, AtPoint<ice_crystals::SpawnGlaciation>});
  into.push_back({"SpawnGlacialEnd", {k::kVec3, k::kFloat, k::kDouble}, tower});
  into.push_back({"SpawnGlaciationBurst", {k::kVec3}, AtPoint<ice_crystals::SpawnIceCrystalRing>});
}
