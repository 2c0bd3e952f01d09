/*
 * Steps the camera animation and every effect slot once per frame, then the sound names. The step
 * travels through the shared EffectFrameStep, which UpdateEffects sets before the loop and zeroes
 * after it, so UpdateEffect sees a step of 0 outside that loop. An effect whose Update returns
 * false is deleted, or just unregistered if it is kept.
 */
#include "effect/base/effect_table.h"
#include "effect/base/shared_values.h"
#include "effect/camera/effect_camera.h"
#include "effect/frame/effect_frame.h"
#include "framework/sound/play_sound_effect.h"

bool UpdateEffects(double step) {
  effect_camera_animation.Advance(step);
  effect_camera_animation.Apply();
  EffectFrameStep = step;
  // Effects appended meanwhile wait for the next frame.
  const int32_t n = effect_table.slot_count();
  for (int32_t i = 0; i < n; ++i) UpdateEffect(effect_table.slots[static_cast<size_t>(i)]);
  if (EffectFrameStep != 0) AgeSoundNames(step);
  EffectFrameStep = 0;
  return true;
}

bool UpdateEffect(CEffect* effect) {
  if (!effect) return false;
  double s = (effect->time_mask & CurrentTimeMask) != 0 ? EffectFrameStep : 0.0;
  if (effect->elapsed < 0) {
    effect->elapsed += s;
    if (effect->elapsed < 0) return true;
    s = effect->elapsed;
    effect->elapsed = 0;
  }
  // With elapsed at −0.01 and a step of 0.03, 0.02 is left after the delay, yet an effect not yet
  // started gets its first Update with step 0 at elapsed 0.
  if (!effect->started()) s = 0;
  const int32_t volume = CurrentEffectVolume;
  CurrentEffectVolume = effect->volume_percent;
  if (effect->time_mask & kEffectGroupSpawned) SpawnGroupFlag = true;
  effect->elapsed += s;
  const bool going = effect->Update(s);
  if (going) {
    effect->flags |= kEffectFlagStarted;
  } else if (effect->kept()) {
    effect->Unregister();
    effect->flags |= kEffectFlagStarted;
  } else {
    delete effect;
  }
  SpawnGroupFlag = false;
  CurrentEffectVolume = volume;
  return going;
}
