/*
 * Keeps one shared sound function, which can be replaced through the reference hud_sound()
 * returns.
 */
#include "battle/interface/cockpit/hud_sound.h"

#include "framework/sound/sound_cache.h"

namespace plovik::Interface {

hud_sound_t& hud_sound() {
  static hud_sound_t play = [](const char* name, float volume) { sound::play_se(name, volume, 0.0f); };
  return play;
}

void play_hud_sound(const char* name, float volume) {
  // An empty function plays nothing.
  if (const hud_sound_t& play = hud_sound()) play(name, volume);
}

}  // namespace plovik::Interface
