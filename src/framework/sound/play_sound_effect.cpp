/*
 * Plays effect sounds by name while keeping the same name from sounding twice in quick succession.
 * A request with a delay goes to the installed handler; others claim the name, work out a volume,
 * inform the observer and play through the sound cache, with a direct file play as fallback.
 * Claims run down as AgeSoundNames is called, so without those calls a played name stays blocked.
 */
#include "framework/sound/play_sound_effect.h"

#include <algorithm>
#include <map>
#include <string>

#include "framework/sound/direct_sound.h"
#include "framework/sound/sound_cache.h"
#include "framework/sound/volume.h"
#include "plib/resource_path.h"

int32_t CurrentEffectVolume = 100;

namespace {

constexpr double kClaimSeconds = 0.05;
constexpr DWORD kEffectSoundFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;

std::map<std::string, double>& claims() {
  static std::map<std::string, double> names;
  return names;
}

delayed_sound_fn& delayed_handler() {
  static delayed_sound_fn handler;
  return handler;
}

sound_effect_observer_fn observer = nullptr;

}  // namespace

void SetSoundEffectObserver(sound_effect_observer_fn f) { observer = f; }

bool ClaimSoundName(const char* name) {
  // An existing claim keeps its remaining time, so repeated requests do not prolong it. A null
  // name shares the claim of the empty one.
  auto [it, inserted] = claims().try_emplace(name ? name : "", kClaimSeconds);
  return inserted;
}

void AgeSoundNames(double step) {
  auto& names = claims();
  for (auto it = names.begin(); it != names.end();) {
    // With steps of 0.016 a claim goes 0.034, 0.018, 0.002 and is erased on the fourth step.
    it->second -= step;
    it = it->second <= 0.0 ? names.erase(it) : std::next(it);
  }
}

void ClearSoundNames() { claims().clear(); }

void SetDelayedSoundHandler(delayed_sound_fn handler) { delayed_handler() = std::move(handler); }

bool PlaySoundEffectNow(const char* name, int32_t percent) {
  // A name still claimed, or muted sound, counts as success: silence is the intended result.
  if (!ClaimSoundName(name)) return true;
  if (SoundEffectLevel == 0 || CurrentEffectVolume == 0) return true;
  // Integer steps from left to right: 50 × 80 / 100 = 40, then 40 × 8000 / 100 = 3200, which is
  // passed on as −6800.
  int32_t level = CurrentEffectVolume * percent / 100 * SoundEffectLevel / 100;
  level = std::clamp(level, 0, 10000);
  if (observer) observer(name ? name : "", level - 10000);
  DirectSound* ds = GetDirectSound();
  if (!ds) return false;
  // Decoded once per name and kept in the sound cache; every play copies it.
  if (plovik::sound::play_se_at_volume(name, level - 10000, kEffectSoundFlags)) return true;
  // A name the cache cannot load goes the long way, which reports why.
  if (plovik::sound::is_cached(name ? name : "")) return false;
  const char* path = GetResourcePath(RESOURCE_FOLDER::SOUND, name ? name : "");
  if (!path) return false;
  return SUCCEEDED(ds->PlayWaveOnce(level - 10000, path, kEffectSoundFlags, 1.0f));
}

bool PlaySoundEffect(const char* name, int32_t percent, double delay) {
  if (delay > 0.0) {
    delayed_sound_fn& handler = delayed_handler();
    return handler && handler(name, percent, delay);
  }
  return PlaySoundEffectNow(name, percent);
}
