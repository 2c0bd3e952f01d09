// Sound effects of the visual effects: played by name, straight from the
// sound folder through DirectSound::PlayWaveOnce, at most once per name in
// any 0.05 s.
#pragma once

#include <cstdint>
#include <functional>

// The volume percent of the effect being updated (100 outside effect
// updates); the effect layer sets it around each update.
extern int32_t CurrentEffectVolume;

// Plays now, or after `delay` seconds through the delayed-sound handler the
// effect layer installs (the sound waits in its effect table). Returns false
// only when the delayed sound could not be made or the sound layer failed.
bool PlaySoundEffect(const char* name, int32_t percent, double delay);
// The playing part, also run by a delayed sound whose time has come, with
// the effect volume it captured: claims the name, then plays it at
// CurrentEffectVolume × percent / 100 × SoundEffectLevel / 100.
bool PlaySoundEffectNow(const char* name, int32_t percent);

using delayed_sound_fn = std::function<bool(const char* name, int32_t percent, double delay)>;
void SetDelayedSoundHandler(delayed_sound_fn handler);

// Told of every sound effect that is played, with its DirectSound volume,
// before the sound layer plays it (tests and the debug overlay listen).
using sound_effect_observer_fn = void (*)(const char* name, int32_t volume);
void SetSoundEffectObserver(sound_effect_observer_fn observer);

// True when the name was not claimed and is now, for 0.05 s of frame time.
bool ClaimSoundName(const char* name);
// Called once per frame with a non-zero frame step: claims run out.
void AgeSoundNames(double step);
// Drops every claim (when the effects are cleared).
void ClearSoundNames();
