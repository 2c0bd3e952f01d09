// The charm seals (position, colour index, size, success) and the capture
// (position, colour index, size) bound to their rows.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/charm_seals/charm_seals.h"

namespace charm_seals_bindings {

template <charm_seals_t Seals>
CEffect* seals(const effect_args_t& a, void*) {
  SpawnCharmSealsOf(Seals, ArgPoint(a[0]), a[1].integer(), a[2].real(), a[3].integer() != 0);
  return nullptr;
}

CEffect* capture(const effect_args_t& a, void*) {
  SpawnCapture(ArgPoint(a[0]), a[1].integer(), a[2].real());
  return nullptr;
}

}  // namespace charm_seals_bindings

void AddCharmSealsBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace b = charm_seals_bindings;
  const std::vector<k> seal_kinds{k::kVec3, k::kInt, k::kFloat, k::kInt};
  into.push_back({"SpawnCaptureCharm", seal_kinds, b::seals<charm_seals_t::one>});
  into.push_back({"SpawnCaptureCharmHigh", seal_kinds, b::seals<charm_seals_t::two>});
  into.push_back({"SpawnCaptureCharmSpecial", seal_kinds, b::seals<charm_seals_t::three>});
  into.push_back({"SpawnHokaku", {k::kVec3, k::kInt, k::kFloat}, b::capture});
}
