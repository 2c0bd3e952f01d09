/*
 * Keeps decoded sounds by name and plays them through duplicates of their DirectSound buffers. A
 * play first gets the shared buffer from find_or_load_se, then takes the lock again while start
 * works out the loudness and launches one or two copies. Because callers hold a shared pointer, a
 * sound evicted between those two steps stays alive. The lock must allow the same thread to enter
 * twice, since start can reach voice_volume, which takes it again.
 */
#include "framework/sound/sound_cache.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "framework/sound/volume.h"
#include "framework/sound/wave_data.h"
#include "platform/base/local_heap.h"
#include "plib/clock.h"
#include "plib/log.h"
#include "plib/resource_path.h"

namespace plovik::sound {

void reset_voice_table();  // voice_table.cpp

namespace {

// The stamp is the time of last use, by which eviction picks its victim. A name that failed to
// load keeps an entry with stamp 0.0 and no buffer.
struct entry_t {
  double stamp = 0.0;
  buffer_ptr buffer;
};

struct cache_t {
  critical_section_t lock;
  std::unordered_map<plovik::string_t, entry_t, plovik::string_hash_t> map;
  voice_volume_fn voice_volume;

  cache_t() {
    map.max_load_factor(1.0f);
    map.rehash(8);
  }
};

cache_t& cache() {
  static cache_t c;
  return c;
}

struct log_switch_t {
  // Missing files are expected here; the loaders stay quiet.
  log_switch_t() : saved(LogEnabled.load()) { LogEnabled = 0; }
  ~log_switch_t() { LogEnabled = saved; }
  int32_t saved;
};

// The factor is reused while the requested volume is unchanged. It also depends on the level
// settings and the voice volume function, so after a change to those invalidate_volumes must set
// it to NaN. For a voice, 80 percent at volume 0.5 gives 0.4; a kind that is neither effect nor
// voice gets 0 and does not play.
float effective_volume(buffer_t& b, float volume) {
  if (b.requested == volume && !std::isnan(b.factor)) return b.factor;
  float factor = 0.0f;
  const bool named = !b.name.empty();
  if (b.kind == kKindSoundEffect) {
    if (volume > 0.0f && SoundEffectLevel > 0 && named) factor = volume;
  } else if (b.kind == kKindVoice) {
    if (volume > 0.0f && VoiceLevel > 0 && named) {
      int32_t percent = voice_volume(b.name.c_str(), b.voice_flag);
      if (percent > 0) factor = static_cast<float>(percent) * volume / 100.0f;
    }
  }
  b.requested = volume;
  b.factor = factor;
  return factor;
}

// Makes and starts the buffers of one play. True when a buffer started.
bool start(buffer_t& b, int32_t level, ds_sound_list_t* collect, float volume, float pan) {
  DirectSound* ds = GetDirectSound();
  if (!ds || !b.pcm || b.size == 0) return false;
  const float factor = effective_volume(b, volume);
  // Written as a negation so that a NaN factor is refused too.
  if (!(factor > 0.0f)) return false;
  const LONG base = level - 10000;
  // A DirectSound volume cannot go above full, so a louder sound is split: factor 1.5 becomes two
  // copies at 0.75 each.
  const int copies = factor > 1.0f ? 2 : 1;
  const float each = copies == 2 ? factor / 2.0f : factor;
  bool started = false;
  ds_sound_ptr made[2];
  int count = 0;
  for (; count < copies; ++count) {
    DSSound* raw = nullptr;
    // If the second duplicate fails, the first still plays, at its half share.
    if (FAILED(ds->DuplicateBuffer(&raw, b.pcm))) break;
    made[count].reset(raw);
    if (pan != 0.0f) raw->Buffer()->SetPan(PanFromLinear(pan));
    raw->SetVolume(each == 1.0f ? base : ScaleVolume(base, each));
  }
  // Started together, so the two halves of a loud sound stay in step.
  for (int i = 0; i < count; ++i) {
    ds_sound_ptr& sound = made[i];
    // With a list, the caller takes over the started sounds, and one that fails to start is freed
    // on return. Without one, ownership passes to PlayAndRelease.
    if (collect) {
      if (SUCCEEDED(sound->Buffer()->Play(0, 0, 0))) {
        collect->push_back(std::move(sound));
        started = true;
      }
    } else if (SUCCEEDED(sound.release()->PlayAndRelease())) {
      started = true;
    }
  }
  if (collect && copies == 1 && count == 1) started = true;
  return started;
}

}  // namespace

critical_section_t& cache_lock() { return cache().lock; }

buffer_t::buffer_t()
    : factor(std::numeric_limits<float>::quiet_NaN()), requested(std::numeric_limits<float>::quiet_NaN()) {}

// Runs when the last holder lets go; eviction and reset drop just the cache's own reference.
buffer_t::~buffer_t() {
  if (pcm) pcm->Release();
}

void set_voice_volume_function(voice_volume_fn function) {
  critical_section_t::scoped_t guard(cache().lock);
  cache().voice_volume = std::move(function);
}

int32_t voice_volume(const char* name, uint8_t voice_flag) {
  // The function is copied under the lock and called after this guard ends, so a direct caller
  // does not hold the cache lock while it runs.
  voice_volume_fn function;
  {
    critical_section_t::scoped_t guard(cache().lock);
    function = cache().voice_volume;
  }
  if (function) return function(name, voice_flag);
  if (!name || !*name || *name == '*' || VoiceLevel <= 0) return 0;
  return 100;
}

// The lock is held through reading and decoding, so two threads asking for one name do not both
// load it, but other users of the cache wait meanwhile. The key is the name alone: a hit returns
// the buffer with the kind and voice flag of its first load.
buffer_ptr find_or_load_se(const char* name, uint8_t voice_flag, int32_t kind) {
  if (!name || !*name) return nullptr;
  cache_t& c = cache();
  critical_section_t::scoped_t guard(c.lock);
  plovik::string_t key(name);
  auto [it, inserted] = c.map.try_emplace(key);
  if (it->second.buffer) {
    it->second.stamp = GetMonotonicTime();
    return it->second.buffer;
  }
  DirectSound* ds = GetDirectSound();
  if (!ds) return nullptr;

  auto b = std::make_shared<buffer_t>();
  WAVEFORMATEX format{};
  uint32_t size = 0;
  IDirectSoundBuffer* pcm = nullptr;
  {
    log_switch_t quiet;
    // The gain is worked into the PCM on loading, so a change of VoicePower reaches a cached voice
    // only after it is loaded again.
    const float gain = VoicePower && kind == kKindVoice ? 2.0f : 1.0f;
    const char* path =
        GetResourcePath(kind == kKindVoice ? RESOURCE_FOLDER::VOICE : RESOURCE_FOLDER::SOUND, name);
    void* data = nullptr;
    if (path) size = LoadWaveData(path, &format, &data, 0, gain);
    local_block_t<uint8_t> owned(static_cast<uint8_t*>(data));
    // A failed buffer is turned into size 0, so one test below covers both failures. The decoded
    // bytes are freed at the end of this block.
    if (size && FAILED(ds->CreateSourceBuffer(&pcm, &format, owned.get(), size))) size = 0;
  }
  if (size == 0) return nullptr;  // the entry stays empty: the next request tries again
  b->name = key;
  b->kind = kind;
  b->voice_flag = voice_flag;
  b->size = size;
  b->format = format;
  b->pcm = pcm;
  // 88200 bytes at 176400 bytes a second last 0.5 s. With no byte rate the duration is a tiny
  // positive number, which avoids dividing by zero.
  b->duration = format.nAvgBytesPerSec ? static_cast<double>(size) / format.nAvgBytesPerSec
                                       : std::numeric_limits<double>::denorm_min();
  it->second.stamp = GetMonotonicTime();
  it->second.buffer = b;

  if (c.map.size() > kCacheCapacity) {
    auto oldest = c.map.end();
    for (auto e = c.map.begin(); e != c.map.end(); ++e) {
      // The entry just loaded is passed over, so a new sound cannot evict itself.
      if (e == it) continue;
      if (oldest == c.map.end() || e->second.stamp < oldest->second.stamp) oldest = e;
    }
    if (oldest != c.map.end()) c.map.erase(oldest);
  }
  return b;
}

// Uses the given volume as it is, without the factor that start applies.
bool play_se_at_volume(const char* name, LONG volume, DWORD flags) {
  buffer_ptr b = find_or_load_se(name, 0, kKindSoundEffect);
  if (!b) return false;
  critical_section_t::scoped_t guard(cache().lock);
  DirectSound* ds = GetDirectSound();
  if (!ds || !b->pcm) return false;
  (void)flags;  // a copy has the controls of the decoded buffer (volume and pan)
  DSSound* copy = nullptr;
  if (FAILED(ds->DuplicateBuffer(&copy, b->pcm))) return false;
  copy->SetVolume(volume);
  return SUCCEEDED(copy->PlayAndRelease());
}

// The base level is SoundEffectLevel even for a voice, though effective_volume still needs
// VoiceLevel above 0 for one.
buffer_ptr play(int32_t kind, float volume, const char* name, float pan, ds_sound_list_t* collect) {
  if (!(volume > 0.0f) || SoundEffectLevel <= 0 || !name || !*name) return nullptr;
  buffer_ptr b = find_or_load_se(name, 0, kind);
  if (!b) return nullptr;
  critical_section_t::scoped_t guard(cache().lock);
  return start(*b, SoundEffectLevel, collect, volume, pan) ? b : nullptr;
}

buffer_ptr play_se(const char* name, float volume, float pan, ds_sound_list_t* collect) {
  // "*abc" plays "abc" from the voice folder; a lone "*" leaves an empty name, which plays
  // nothing.
  if (name && *name == '*') return play(kKindVoice, volume, name + 1, pan, collect);
  return play(kKindSoundEffect, volume, name, pan, collect);
}

// Unlike play, this takes its base from VoiceLevel, and loads the sound before start looks at the
// volume.
buffer_ptr play_voice(int32_t kind, const char* name, uint8_t voice_flag, float volume, float pan) {
  buffer_ptr b = find_or_load_se(name, voice_flag, kind);
  if (!b) return nullptr;
  critical_section_t::scoped_t guard(cache().lock);
  return start(*b, VoiceLevel, nullptr, volume, pan) ? b : nullptr;
}

void reset() {
  {
    cache_t& c = cache();
    critical_section_t::scoped_t guard(c.lock);
    c.map.clear();
  }
  // Called after the guard's block has ended, so the cache lock taken here is not held while the
  // voice table is reset.
  reset_voice_table();
}

void invalidate_volumes() {
  cache_t& c = cache();
  critical_section_t::scoped_t guard(c.lock);
  for (auto& [name, entry] : c.map)
    if (entry.buffer) entry.buffer->factor = std::numeric_limits<float>::quiet_NaN();
}

size_t cache_size() {
  critical_section_t::scoped_t guard(cache().lock);
  return cache().map.size();
}

// An entry left by a failed load does not count here, though cache_size includes it. The check
// leaves the stamp alone, so it does not delay eviction.
bool is_cached(const char* name) {
  if (!name) return false;
  critical_section_t::scoped_t guard(cache().lock);
  auto it = cache().map.find(plovik::string_t(name));
  return it != cache().map.end() && it->second.buffer;
}

}  // namespace plovik::sound
