// The pillar's constructor (position, colour flag, start delay, size; the
// effect's own time waits out the delay too) and the ring of eight pillars
// (position, size).
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/lightning_pillar/lightning_pillar.h"

namespace lightning_pillar_bindings_local {

CEffect* pillar(const effect_args_t& a, void*) {
  const double delay = PillarStartDelay(a[2].real());
  if (auto* made = new (std::nothrow)
          efEffect::COlwynSkill7(ArgPoint(a[0]), static_cast<uint8_t>(a[1].integer()), delay, a[3].real()))
    made->elapsed = -delay;
  return nullptr;
}

CEffect* ring(const effect_args_t& a, void*) {
  SpawnOlwynSkill7Ring(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

}  // namespace lightning_pillar_bindings_local

void AddLightningPillarBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using namespace lightning_pillar_bindings_local;
  into.push_back({"efEffect::COlwynSkill7::COlwynSkill7", {k::kVec3, k::kInt, k::kFloat, k::kFloat}, pillar});
  into.push_back({"SpawnOlwynSkill7", {k::kVec3, k::kFloat}, ring});
}
