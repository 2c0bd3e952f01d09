/*
 * Carries out the scenario's commands for music, sound effects, voices, background voices and
 * movies. While the replay flag is set, music commands only note the wanted track and volume, and
 * voices, one-shot effects and movies don't play; looping effects still start. The track last
 * asked for is kept in a script variable, against which a repeated request is checked. Looping
 * effects sit in one table that owns a reference to each buffer until it is stopped.
 */
#include "script/sound/sound_commands.h"

#include <bit>
#include <cstring>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/settings/main_settings.h"
#include "app/settings/volume_levels.h"
#include "framework/movie/ds_movie9.h"
#include "framework/sound/music.h"
#include "framework/sound/volume.h"
#include "plib/resource_path.h"
#include "script/choice_services.h"
#include "script/host/script_vars.h"
#include "script/host/variable_viewer.h"
#include "script/scenario_state.h"
#include "script/scene_services.h"
#include "script/sound/back_voice.h"
#include "script/sound/voice_playback.h"
#include "script/voice_services.h"

namespace {

constexpr DWORD kSoundBufferFlags = 128;
constexpr int32_t kSoundKind = 1;
constexpr const char* kMusicVar = "MusicNo";

std::vector<looping_sound_t> g_looping;

// The double just below 0: a channel's wait counts as over at its next step.
const double kJustBelowZero = std::bit_cast<double>(uint64_t{0x8010000000000000});

bool replaying() { return ScenarioSoundReplay().replaying; }

// A new or stopped voice can change which channels must be silent, so every channel is examined at
// its next update instead of when its wait runs out.
void wake_back_voices() {
  for (auto& [number, channel] : BackVoiceChannels()) channel->timer = kJustBelowZero;
}

void drop_looping_entry(DSSound* buffer) {
  for (auto it = g_looping.begin(); it != g_looping.end(); ++it) {
    if (it->buffer != buffer) continue;
    it->buffer->Release();
    g_looping.erase(it);
    return;
  }
}

// Empties a channel: its line fades out, it stops, its names go.
void clear_channel(BackVoiceChannel& channel) {
  channel.FadeOutCurrent();
  channel.enabled = false;
  channel.order.clear();
  channel.lines.clear();
}

}  // namespace

scenario_sound_replay_t& ScenarioSoundReplay() {
  static scenario_sound_replay_t state;
  return state;
}

const std::vector<looping_sound_t>& LoopingSounds() { return g_looping; }

void ReleaseLoopingSounds() {
  std::vector<looping_sound_t> entries;
  // The table is emptied before the first buffer is released, so it never lists one that is gone.
  entries.swap(g_looping);
  for (looping_sound_t& e : entries) {
    if (!e.buffer) continue;
    if (e.buffer->Buffer()) e.buffer->Buffer()->Stop();
    e.buffer->Release();
  }
}

// Maps a percentage of a level to DirectSound's scale, where 0 is full volume and -10000 silence:
// 50 percent of level 8000 gives 4000 - 10000 = -6000.
int32_t PercentVolume(int32_t percent, int32_t level) { return percent * level / 100 - 10000; }

void Script_playmusic(int32_t track, uint32_t mode, int32_t volume) {
  scenario_sound_replay_t& replay = ScenarioSoundReplay();
  // Read before it is cleared: after a load has stopped the music, the same track must start again
  // although MusicNo already holds it.
  const bool stopped_by_load = replay.music_stopped_by_load;
  if (!replay.replaying) replay.music_stopped_by_load = false;
  // Asking for the current track again changes nothing, not even the volume; track 0 always
  // passes.
  if (track != 0 && track == GetScriptVar(kMusicVar) && !stopped_by_load) return;
  if (replay.replaying) {
    replay.pending_track = track;
    replay.pending_mode = mode;
    replay.pending_volume = volume;
    SetScriptVar(kMusicVar, track);
    return;
  }
  if (track == 0) {
    StopMusic();
    SetScriptVar(kMusicVar, 0);
  } else {
    SetScriptVar(kMusicVar, track);
    StopMusic();
    PlayMusic(track, GetResourcePath(RESOURCE_FOLDER::BGM, track), static_cast<int32_t>(mode));
    if (GetMusicWindow()) {
      // Unlike PercentVolume, this subtracts no 10000: 50 percent of level 8000 stays 4000.
      const int32_t level = volume * MusicLevel / 100;
      MusicLevels().current = level;
      MusicLevels().target = level;
      SendMusicMessage(WM_MUSIC_LEVEL, static_cast<WPARAM>(level), 0);
      SendMusicMessage(WM_MUSIC_PAUSE, 0, 0);
    }
  }
  RefreshVariableViewer();
}

void Script_stopmusic() {
  if (replaying()) {
    ScenarioSoundReplay().pending_track = 0;
    SetScriptVar(kMusicVar, 0);
    return;
  }
  StopMusic();
  SetScriptVar(kMusicVar, 0);
  RefreshVariableViewer();
}

void Script_playsound(const char* file, const char* channel, int32_t volume, int32_t loop) {
  if (SoundEffectLevel == 0) return;
  const bool named = channel && *channel;
  DirectSound* ds = GetDirectSound();
  if (named && ds && ds->FindBuffer(channel)) Script_stopsound(channel);
  // A negative value means the default: a named channel loops, an unnamed sound plays once.
  if (loop < 0) loop = named ? 1 : 0;
  // A loop must still be sounding when the replay ends, while a one-shot would be over, so only
  // the loop is started.
  if (replaying() && loop != 1) return;
  if (!ds || !file) return;
  DSSound* sound = nullptr;
  if (FAILED(ds->CreateWaveBuffer(GetResourcePath(RESOURCE_FOLDER::SOUND, file), &sound, kSoundBufferFlags, 0,
                                  1.0f)) ||
      !sound)
    return;
  sound->kind = kSoundKind;
  sound->volume_percent = volume;
  if (named) sound->SetName(channel);
  sound->SetVolume(PercentVolume(volume, SoundEffectLevel));
  if (loop == 1) {
    sound->Buffer()->Play(0, 0, DSBPLAY_LOOPING);
    g_looping.push_back(looping_sound_t{sound, named ? channel : "", loop, volume, file});
  } else {
    sound->PlayAndDelete();
  }
}

void Script_stopsound(const char* channel) {
  // No channel means every looping sound; one-shots play on.
  if (!channel || !*channel) {
    ReleaseLoopingSounds();
    return;
  }
  DirectSound* ds = GetDirectSound();
  if (!ds) return;
  DSSound* buffer = ds->FindBuffer(channel);
  if (!buffer) return;
  if (buffer->Buffer()) buffer->Buffer()->Stop();
  bool listed = false;
  for (const looping_sound_t& e : g_looping) listed = listed || e.buffer == buffer;
  // The table's reference is the buffer's own; a one-shot frees itself on
  // its timer once stopped.
  if (listed) drop_looping_entry(buffer);
}

void Script_fadesound(const char* channel, int32_t volume, double seconds) {
  DirectSound* ds = GetDirectSound();
  if (!ds || !channel) return;
  DSSound* buffer = ds->FindBuffer(channel);
  if (!buffer) return;
  // The stored percentage changes at once, the audible volume over the fade; 1.5 seconds become
  // 1500 ms.
  buffer->volume_percent = volume;
  buffer->FadeVolume(PercentVolume(volume, SoundEffectLevel), static_cast<DWORD>(seconds * 1000));
}

void Script_volume(int32_t volume, double seconds) {
  if (replaying()) {
    ScenarioSoundReplay().pending_volume = volume;
    return;
  }
  const int32_t target = volume * MusicLevel / 100;
  if (Scenario().skip_mode) {
    MusicLevels().current = target;
    MusicLevels().target = target;
    SendMusicMessage(WM_MUSIC_LEVEL, static_cast<WPARAM>(target), 0);
    return;
  }
  FadeMusic(static_cast<DWORD>(seconds * 1000), target);
}

bool Script_playvoice(const char* file, bool play_while_skipping) {
  // Recorded before the replay check, so replayed lines reach the backlog without being heard,
  // unless system flag 6 is set.
  if (!SceneServices().SystemFlag(6)) VoiceServices().BacklogRecordVoice(file);
  if (replaying()) return true;
  wake_back_voices();
  ScenarioRunState& state = Scenario();
  // Skip mode is lifted for the PlayVoice call alone and put back only if it was on.
  const bool lift_skip = play_while_skipping && state.skip_mode;
  if (lift_skip) state.skip_mode = false;
  const bool started = PlayVoice(file, true);
  if (lift_skip) state.skip_mode = true;
  return started;
}

void Script_stopvoice() {
  StopAllVoices();
  wake_back_voices();
}

void Script_fadevoice(int32_t volume, double seconds) {
  const int32_t target = PercentVolume(volume, VoiceLevel);
  const DWORD duration = static_cast<DWORD>(seconds * 1000);
  for (const ds_sound_ptr& s : VoiceList()) {
    s->volume_percent = volume;
    s->FadeVolume(target, duration);
  }
}

void Script_backvoice(int32_t number, const char* const* names, int count) {
  // Number 0 is refused because Script_stopbackvoice takes it as all channels.
  if (number == 0) return;
  auto& channels = BackVoiceChannels();
  auto& slot = channels[number];
  if (!slot) slot = std::make_unique<BackVoiceChannel>();
  clear_channel(*slot);
  // Empty names are left out but still count towards the limit of ten.
  for (int i = 0; i < count && i < kBackVoiceMaxLines; ++i)
    if (names[i] && *names[i]) slot->lines.emplace_back(names[i]);
  // During a replay or a restore the lines are stored but the channel stays disabled.
  if (!replaying() && !VoiceServices().RestoringScene()) slot->enabled = !slot->lines.empty();
}

void Script_stopbackvoice(int32_t number) {
  auto& channels = BackVoiceChannels();
  if (number == 0) {
    for (auto& [n, channel] : channels) clear_channel(*channel);
    return;
  }
  auto it = channels.find(number);
  if (it != channels.end()) clear_channel(*it->second);
}

bool Script_playmovie(const char* file) {
  // The face and the scene's objects go even when the movie is then skipped or can't be opened.
  SceneServices().ClearFaceImage();
  SceneServices().RemoveSceneObjects();
  if (replaying() || SceneServices().SystemFlag(10)) return false;
  if (!file || FAILED(OpenMovie(GetResourcePath(RESOURCE_FOLDER::MOVIE, file)))) return false;
  if (CurrentMovie()) {
    ChoiceServices().AttachMovieCallback();
    DSMovie9::Play();
    DSMovie9::SetVolume(ComputeMusicAttenuation(100));
  }
  if (!AppSettings.MsgSkipLowCancel) {
    ScenarioRunState& state = Scenario();
    state.skip_mode = false;
    state.auto_mode = false;
    state.skip_request = false;
  }
  SetMouseCursorKind(0);
  return true;
}

// Covers voices, background voices and looping effects; one-shot effects and music get no call
// here.
void ResetScenarioSounds() {
  StopAllVoices();
  ClearBackVoices();
  ReleaseLoopingSounds();
}
