// Sound effects and voice lines by name. A name is read and decoded once; its
// PCM stays in a cache of at most 128 names (the least recently used one is
// evicted), and every play makes a buffer that shares that PCM.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/sound/direct_sound.h"
#include "plib/basic_string.h"

namespace plovik::sound {

// Kinds: 1 sound effect (sound folder), 2 voice (voice folder); 0 reads from
// the sound folder too.
constexpr int32_t kKindSoundEffect = 1;
constexpr int32_t kKindVoice = 2;
constexpr size_t kCacheCapacity = 128;

// A decoded sound, shared by the cache and by whoever played it.
struct buffer_t {
  plovik::string_t name;
  uint8_t voice_flag = 0;  // handed to the per-character voice volume
  int32_t kind = 0;
  uint32_t size = 0;  // PCM bytes
  WAVEFORMATEX format{};
  double duration = 0.0;  // seconds
  // The effective volume factor and the requested volume it was computed
  // for (NaN until computed).
  float factor;
  float requested;
  // The PCM, in a buffer that every play duplicates.
  IDirectSoundBuffer* pcm = nullptr;

  buffer_t();
  ~buffer_t();
  buffer_t(const buffer_t&) = delete;
  buffer_t& operator=(const buffer_t&) = delete;
};
using buffer_ptr = std::shared_ptr<buffer_t>;

// Volume: 1 is the level unchanged, 0 or below plays nothing, above 1 is
// louder (two buffers play together). Pan: -1 left, 0 centre, 1 right.
// With a collecting list the started buffers are appended to it.
buffer_ptr play_se(const char* name, float volume, float pan, ds_sound_list_t* collect = nullptr);
buffer_ptr play(int32_t kind, float volume, const char* name, float pan, ds_sound_list_t* collect = nullptr);
buffer_ptr play_voice(int32_t kind, const char* name, uint8_t voice_flag, float volume, float pan);
buffer_ptr find_or_load_se(const char* name, uint8_t voice_flag, int32_t kind);
// Plays a sound effect once at a DirectSound volume (hundredths of a decibel,
// 0 full, −10000 silent) from the decoded copy of its name. False when the
// name cannot be loaded (nothing is played) or the copy did not start.
bool play_se_at_volume(const char* name, LONG volume, DWORD flags);

// Empties the cache and the voice tables (they load again on next use).
void reset();
// The name the game-data reset knows it by.
inline void reset_cache() { reset(); }
// Forgets every computed volume factor, so the next play computes it again
// (after the settings change).
void invalidate_volumes();

// The per-character voice volume (a percentage; 0 or less: not played),
// which the scenario engine supplies. Without one: 0 for an empty name, a
// name starting with "*" or a voice level of 0; else 100.
using voice_volume_fn = std::function<int32_t(const char* name, uint8_t voice_flag)>;
void set_voice_volume_function(voice_volume_fn function);
int32_t voice_volume(const char* name, uint8_t voice_flag);

// For tests and the debug overlay.
size_t cache_size();
bool is_cached(const char* name);

// The sound-effect cache lock (taken before the DirectSound lock).
critical_section_t& cache_lock();

}  // namespace plovik::sound
