#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/hit_companions/hit_companions.h"

namespace {

using k = effect_arg_kind_t;

// The table gives the spiral its radius and base delay first.
CEffect* bind_smoke_spiral(const effect_args_t& a, void*) {
  SpawnSmokeSpiral(ArgPoint(a[2]), a[3].colour(), a[4].real(), a[5].real(), a[0].real(), a[1].seconds());
  return nullptr;
}

// The table repeats the shards, each call a step later.
CEffect* bind_ice_shards(const effect_args_t& a, void*) {
  SpawnIceShards(ArgPoint(a[1]), a[2].real(), a[0].seconds());
  return nullptr;
}

CEffect* bind_lightning_run(const effect_args_t& a, void*) {
  SpawnLightningRun(ArgPoint(a[0]), a[1].real(), a[2].seconds(), a[3].seconds());
  return nullptr;
}

}  // namespace

void AddHitCompanionsBindings(std::vector<library_binding_t>& into) {
  into.push_back({"SpawnFireHitMark",
                  {k::kFloat, k::kDouble, k::kVec3, k::kColour, k::kFloat, k::kFloat},
                  bind_smoke_spiral});
  into.push_back({"SpawnIceHitMark", {k::kDouble, k::kVec3, k::kFloat}, bind_ice_shards});
  into.push_back({"SpawnLightningRun", {k::kVec3, k::kFloat, k::kDouble, k::kDouble}, bind_lightning_run});
}
