// The battle voice table "btVoice": a unit's spoken line for a situation,
// chosen at random among up to three alternatives, and the choice among
// several candidate situations by their priority.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/sound/sound_cache.h"
#include "framework/sound/voice_layout.h"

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

// One record of the table, as loaded.
struct voice_record_t {
  static constexpr uint32_t kSize = voice_layout::size;
  static constexpr size_t kNameSize = voice_layout::name0.width;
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

// A line chosen from the table, ready to play: a copy of its record, so a
// reset of the table leaves it whole. Each play draws among its names.
struct voice_line_t {
  voice_record_t record;
};
using voice_ptr = std::shared_ptr<const voice_line_t>;

struct voice_set_t {
  voice_ptr voice;  // empty: nothing to play
  voice_t line;     // the candidate it was made for, as given
};

// One voice for the candidates, chosen as play_voice_set tries them (the
// first that can play), without playing it. Empty when no candidate has a
// record, when the volume is not above 0 or voices are off.
voice_set_t make_set(const std::vector<voice_t>& lines, float volume);
// Starts the voice at `volume` (1.0 normal; the voice level and the
// per-character voice volume apply on top).
buffer_ptr play_line(const voice_ptr& voice, float volume);

// The records of a table file's bytes (whole records only), in file order.
std::vector<voice_record_t> read_voice_records(const uint8_t* begin, size_t count);

// The loaded records, sorted by key (loads the table when needed).
const std::vector<voice_record_t>& voice_records();
const voice_record_t* find_voice_record(int32_t key);
// The priority of a situation (0 for one without a header record).
int32_t situation_priority(uint32_t situation);

}  // namespace plovik::sound
