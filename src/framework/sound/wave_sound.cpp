/*
 * Passes one wave file on to the sound system's CreateWaveBuffer; a null out pointer fails before
 * anything else.
 */
#include "framework/sound/wave_sound.h"

#include "framework/sound/direct_sound.h"

HRESULT LoadWaveSound(const char* path, DSSound** out, DWORD flags, DWORD reserved, float volume) {
  if (!out) return E_FAIL;
  DirectSound* sound = GetDirectSound();
  if (!sound) {
    *out = nullptr;
    return E_FAIL;
  }
  return sound->CreateWaveBuffer(path, out, flags, reserved, volume);
}
