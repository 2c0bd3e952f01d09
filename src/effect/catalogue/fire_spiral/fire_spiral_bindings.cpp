/*
 * Fills the caller's binding table with six spawners, pairing a lookup name and its argument kinds
 * with the function to run. The kinds are positional, so their order must match the indices the
 * function reads.
 */
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/fire_spiral/fire_spiral.h"

namespace {

using k = effect_arg_kind_t;

// Position, size, speed.
CEffect* fire_spiral(const effect_args_t& a, void*) {
  // Null is returned whatever was spawned, so the caller gets no effect to hold.
  SpawnFireSpiral(ArgPoint(a[0]), a[1].real(), a[2].seconds());
  return nullptr;
}

}  // namespace

void AddFireSpiralBindings(std::vector<library_binding_t>& into) {
  into.push_back({"SpawnConcentrate9", {k::kVec3, k::kFloat, k::kDouble}, fire_spiral});
  into.push_back({"SpawnFire7", {k::kVec3, k::kFloat}, AtPointSize<SpawnFireSpiralRings>});
  into.push_back({"SpawnByako2", {k::kVec3, k::kFloat}, AtPointSize<SpawnByakoRain>});
  into.push_back({"SpawnReturnSickle", {k::kVec3, k::kFloat}, AtPointSize<SpawnWindBurstHit>});
  into.push_back({"SpawnConcentrate10", {k::kVec3, k::kFloat}, AtPointSize<SpawnWindBurstFlash>});
  into.push_back({"SpawnSickleFlash", {k::kVec3, k::kFloat}, AtPointSize<SpawnFloorWindBurstHit>});
}
