#include "effect/factory/library_bindings.h"

#include "framework/sound/play_sound_effect.h"

namespace {

using k = effect_arg_kind_t;

// PlaySoundEffect (name, volume percent, delay s); it makes no effect of
// its own to hand on.
CEffect* play_sound(const effect_args_t& a, void*) {
  PlaySoundEffect(a[0].string(), a[1].integer(), a[2].seconds());
  return nullptr;
}

}  // namespace

std::vector<library_binding_t> LibraryBindings() {
  std::vector<library_binding_t> made{{"PlaySoundEffect", {k::kString, k::kInt, k::kDouble}, play_sound}};
  AddKitBindings(made);
  return made;
}
