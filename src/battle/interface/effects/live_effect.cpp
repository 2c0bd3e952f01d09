// Whether an effect pointer still names a live effect.
#include "battle/interface/effects/effects.h"
#include "core/layer3d/scene_services.h"

namespace plovik::Interface {

bool is_live_effect(core::layer3d::effect_t* effect) {
  const core::layer3d::services_t& s = core::layer3d::services();
  return effect != nullptr && s.is_registered_effect && s.is_registered_effect(effect);
}

}  // namespace plovik::Interface
