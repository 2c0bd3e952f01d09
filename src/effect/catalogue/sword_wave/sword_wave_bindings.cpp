// The factory binding of the sword skill wave: size, height, position,
// heading, bolts flag. The wave registers itself; the factory hands back
// nothing.
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/sword_wave/sword_wave.h"

namespace sword_wave_bindings_local {

CEffect* sword_wave(const effect_args_t& a, void*) {
  new (std::nothrow) efEffect::CSwordSkill(
      ArgPoint(a[2]), a[3].real(), static_cast<uint8_t>(a[4].integer() != 0), a[0].real(), a[1].real());
  return nullptr;
}

}  // namespace sword_wave_bindings_local

void AddSwordWaveBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"efEffect::CSwordSkill::CSwordSkill",
                  {k::kFloat, k::kFloat, k::kVec3, k::kFloat, k::kInt},
                  sword_wave_bindings_local::sword_wave});
}
