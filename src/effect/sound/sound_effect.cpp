#include "effect/sound/sound_effect.h"

#include <new>

#include "framework/sound/play_sound_effect.h"

namespace {

constexpr int32_t kSoundPass = 16;

}  // namespace

CSoundEffect::CSoundEffect(const char* name, int32_t percent, double delay)
    : CEffect(kSoundPass, -delay), name(name ? name : ""), percent(percent) {
  Register(kRegisterFreeSlot);
}

bool CSoundEffect::Update(double) {
  // The current effect volume is this effect's own while it is updated: the
  // volume captured when the sound was asked for.
  PlaySoundEffectNow(name.c_str(), percent);
  return false;
}

void InstallDelayedSounds() {
  SetDelayedSoundHandler([](const char* name, int32_t percent, double delay) {
    return new (std::nothrow) CSoundEffect(name, percent, delay) != nullptr;
  });
}
