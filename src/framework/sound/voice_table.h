// The battle voice table "btVoice": a unit's spoken line for a situation,
// chosen at random among up to three alternatives, and the choice among
// several candidate situations by their priority.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/sound/sound_cache.h"

namespace plovik::sound {

// A line of the table: id (low 16 bits used), group, situation (low 8 bits).
struct voice_t {
  uint32_t id = 0;
  uint8_t group = 0;
  uint32_t situation = 0;

  int32_t key() const {
    return static_cast<int32_t>((id & 0xFFFFu) | uint32_t{group} << 16 | (situation & 0xFFu) << 24);
  }
  static voice_t from_key(int32_t key) {
    const auto k = static_cast<uint32_t>(key);
    return voice_t{k & 0xFFFFu, static_cast<uint8_t>(k >> 16), k >> 24};
  }
  friend bool operator==(const voice_t&, const voice_t&) = default;
};

struct voice_result_t {
  buffer_ptr buffer;  // the sound that started, or empty
  voice_t voice;      // the line that played
};

// One record of the table (44 bytes on disk).
struct voice_record_t {
  static constexpr uint32_t kSize = 44;
  static constexpr size_t kNameSize = 12;
  int32_t key = 0;
  int16_t priority = 0;               // of the situation (header records, line id 0)
  uint8_t flags = 0;                  // bit 0: the voice flag
  char names[3][kNameSize + 1] = {};  // zero-terminated; a leading "*" marks a sound effect
};

// Plays the line of a key, when the table has that exact key.
buffer_ptr play_voice_key(const voice_t& voice, float volume, float pan);
// Plays one of the candidates (emptied afterwards): with several, shuffled,
// then by the priority of their situations, lowest first, until one starts.
voice_result_t play_voice_set(std::vector<voice_t>& candidates, float volume, float pan);

// The loaded records, sorted by key (loads the table when needed).
const std::vector<voice_record_t>& voice_records();
const voice_record_t* find_voice_record(int32_t key);
// The priority of a situation (0 for one without a header record).
int32_t situation_priority(uint32_t situation);

}  // namespace plovik::sound
