#include "effect/base/effect_table.h"
#include "effect/camera/effect_camera.h"
#include "effect/frame/effect_frame.h"
#include "framework/sound/play_sound_effect.h"

void ClearEffects() {
  // A deletion may delete others (an owner's children), and an ending effect
  // may register a new one (a fade) in a slot already swept: the count is
  // read again each time, and the table is swept again while it holds any.
  constexpr int kMaxSweeps = 8;
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    bool any = false;
    for (size_t i = 0; i < effect_table.slots.size(); ++i) {
      CEffect* effect = effect_table.slots[i];
      if (!effect) continue;
      any = true;
      effect_table.slots[i] = nullptr;
      delete effect;
    }
    if (!any) break;
  }
  FreeEffectTable();
  for (int32_t& live : effect_table.live) live = 0;
  ClearSoundNames();
  CurrentEffectVolume = 100;
  EffectCameraAnimation& a = effect_camera_animation;
  a.keys.clear();
  a.times.clear();
  a.active = false;
  a.duration = 0;
  a.stored_duration = 0;
}
