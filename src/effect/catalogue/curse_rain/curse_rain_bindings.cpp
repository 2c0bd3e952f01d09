// The curse rain (position, size; the factory makes the effect) and the
// charge burst (position, height, size) bound to their rows.
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/curse_rain/curse_rain.h"

namespace curse_rain_bindings {

CEffect* rain(const effect_args_t& a, void*) {
  new (std::nothrow) efEffect::CCurseRain(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* charge(const effect_args_t& a, void*) {
  SpawnChargeBurst(ArgPoint(a[0]), a[2].real(), a[1].real());
  return nullptr;
}

}  // namespace curse_rain_bindings

void AddCurseRainBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"efEffect::CCurseRain::CCurseRain", {k::kVec3, k::kFloat}, curse_rain_bindings::rain});
  into.push_back({"SpawnConcentrate8", {k::kVec3, k::kFloat, k::kFloat}, curse_rain_bindings::charge});
}
