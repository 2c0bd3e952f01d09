// The scenario's sound, music, voice and movie commands, the looping-sound
// table they keep, and what the replay of a loaded scene leaves to them
// (nothing is heard while it runs; the music wanted at its end waits).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/sound/direct_sound.h"

// The replay's share of the sound commands.
struct scenario_sound_replay_t {
  bool replaying = false;
  bool music_stopped_by_load = false;  // set by the load: the next _playmusic restarts
  int32_t pending_track = 0;
  uint32_t pending_mode = 0;
  int32_t pending_volume = 100;
};
scenario_sound_replay_t& ScenarioSoundReplay();

struct looping_sound_t {
  DSSound* buffer = nullptr;  // the table's reference
  std::string channel;
  int32_t loop = 0;
  int32_t volume_percent = 0;
  std::string file;  // the sound's name in the sound folder, to start it again
};
const std::vector<looping_sound_t>& LoopingSounds();
void ReleaseLoopingSounds();

// DirectSound volume of percent p at level L: p * L / 100 - 10000.
int32_t PercentVolume(int32_t percent, int32_t level);

void Script_playmusic(int32_t track, uint32_t mode, int32_t volume);
void Script_stopmusic();
void Script_playsound(const char* file, const char* channel, int32_t volume, int32_t loop);
void Script_stopsound(const char* channel);
void Script_fadesound(const char* channel, int32_t volume, double seconds);
void Script_volume(int32_t volume, double seconds);
bool Script_playvoice(const char* file, bool play_while_skipping);
void Script_stopvoice();
void Script_fadevoice(int32_t volume, double seconds);
// Up to ten names; null and empty names are left out.
void Script_backvoice(int32_t channel, const char* const* names, int count);
void Script_stopbackvoice(int32_t channel);
bool Script_playmovie(const char* file);

// The scenario reset: every voice, background voice and looping sound stops.
void ResetScenarioSounds();
