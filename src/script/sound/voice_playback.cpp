/*
 * Opens voice files at the percent their group allows, plays them and keeps the buffers in one
 * list that the playing, timing and lip-sync questions walk. A finished voice stays in the list
 * until StopAllVoices empties it, so these questions ask each buffer whether it still plays. The
 * cut flag, set from outside, makes the next audible voice clear the list first.
 */
#include "script/sound/voice_playback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/sound/volume.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "script/scenario_state.h"
#include "script/sound/voice_groups.h"
#include "script/voice_services.h"

namespace {

constexpr DWORD kVoiceBufferFlags = 0x80;  // DSBCAPS_CTRLVOLUME
constexpr int32_t kVoiceKind = 2;

ds_sound_list_t g_voices;
bool g_voice_started = false;
bool g_cut_previous = false;
int32_t g_current_level = 10000;

}  // namespace

bool SoundIsPlaying(DSSound* sound) {
  if (!sound || !sound->Buffer()) return false;
  DWORD status = 0;
  return SUCCEEDED(sound->Buffer()->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}

HRESULT OpenVoice(const char* name, bool remember, DSSound** sound, int* volume) {
  if (sound) *sound = nullptr;
  const int v = GetVoiceVolume(name, remember);
  if (volume) *volume = v;
  // A silent voice is a success without a buffer, so callers have to test the sound pointer as
  // well as the result.
  if (v <= 0) return 0;
  const char* path = GetResourcePath(RESOURCE_FOLDER::VOICE, name);
  // While skipping, an existing file is left unopened, yet a missing one goes on to
  // CreateWaveBuffer. The percent has been handed out by then.
  if (Scenario().skip_mode && path && FileExists(path)) return 0;
  const float factor = VoicePower ? 2.0f : 1.0f;
  DirectSound* ds = GetDirectSound();
  if (!ds || !sound) return E_FAIL;
  return ds->CreateWaveBuffer(path, sound, kVoiceBufferFlags, 0, factor);
}

bool PlayVoice(const char* name, bool remember) {
  // Set before the file is opened, so a silent or unloadable voice counts as started too.
  g_voice_started = true;
  DSSound* raw = nullptr;
  int v = 0;
  if (FAILED(OpenVoice(name, remember, &raw, &v))) return false;
  if (!raw) return true;
  ds_sound_ptr sound(raw);
  // Cutting waits until the new buffer exists: a silent or failed voice leaves the old ones
  // playing. StopAllVoices also clears the flag, so the message's second voice plays beside its
  // first.
  if (g_cut_previous) StopAllVoices();
  if (VoiceServices().BacklogReplayingVoice())
    sound->SetName(("@@" + std::string(name)).c_str());
  else
    sound->SetName(name);
  sound->kind = kVoiceKind;
  sound->volume_percent = v;
  // Levels 0 to 10,000 become DirectSound's -10,000 to 0: level 9000 gives -1000. Percents of 100
  // and above leave that value unscaled.
  int32_t d = VoiceLevel - 10000;
  if (v < 100) {
    d = ScaleVolume(d, v / 100.0);
    g_current_level = d + 10000;
  } else {
    g_current_level = VoiceLevel;
  }
  sound->SetVolume(d);
  sound->Buffer()->Play(0, 0, 0);
  VoiceServices().RestartAutoWait();
  g_voices.push_back(std::move(sound));
  return true;
}

bool IsVoicePlaying() {
  return std::any_of(g_voices.begin(), g_voices.end(),
                     [](const ds_sound_ptr& s) { return SoundIsPlaying(s.get()); });
}

void StopAllVoices() {
  g_voices.clear();
  g_voice_started = false;
  g_cut_previous = false;
}

double GetVoiceTime(const char* name) {
  if (name && *name) {
    DSSound* raw = nullptr;
    // Opening with remember on makes this name its group's last voice, though it is only measured.
    // A silent or skipped voice has length 0.
    OpenVoice(name, true, &raw, nullptr);
    if (!raw) return 0;
    ds_sound_ptr sound(raw);
    double seconds = 0;
    if (FAILED(sound->GetDuration(&seconds))) return 0;
    return seconds;
  }
  double longest = 0;
  for (const ds_sound_ptr& s : g_voices) {
    if (!SoundIsPlaying(s.get())) continue;
    double left = 0;
    // A remaining time that is not finite is ignored, or it would win every comparison.
    if (SUCCEEDED(s->GetRemainingTime(&left)) && std::isfinite(left)) longest = std::max(longest, left);
  }
  return longest;
}

void SetVoiceCutPrevious(bool on) { g_cut_previous = on; }
bool VoiceStarted() { return g_voice_started; }
int32_t CurrentVoiceLevel() { return g_current_level; }
const ds_sound_list_t& VoiceList() { return g_voices; }

DWORD VoicePlayLevel() {
  DWORD loudest = 0;
  for (const ds_sound_ptr& s : g_voices) {
    if (!SoundIsPlaying(s.get())) continue;
    DWORD level = 0;
    if (SUCCEEDED(s->GetPlayLevel(&level))) loudest = std::max(loudest, level);
  }
  return loudest;
}

bool voice_services_t::PageHasVoice() { return VoiceStarted(); }
bool voice_services_t::AnyVoicePlaying() { return IsVoicePlaying(); }
bool voice_services_t::FirstVoicePlaying() { return IsVoicePlaying(); }
void voice_services_t::StopVoices() { StopAllVoices(); }
