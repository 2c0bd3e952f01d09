// The speech scheduler: units' voice lines played so that a speaker never
// talks over itself. Lines of codes 1 and 3 to 14 play at once; any other
// line waits until its speaker is free again (0.25 s after its last line
// began), in one scheduler node at most, program-wide; a line may make
// another speaker reply. Times are on the monotonic clock, not game time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle/battle_screen.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "framework/sound/voice_table.h"

namespace plovik::core {
class core_t;
}

namespace plovik::Interface {

// What the scheduler uses of the clock and the sound layer; tests put
// recorders in place and put the defaults back after.
struct speech_services_t {
  // Seconds, never decreasing (ReadMonotonicClock).
  std::function<double()> clock;
  // One voice for the lines at volume 1.0, with the line it was made for
  // (sound::make_set); an empty voice when none can play.
  std::function<sound::voice_set_t(const std::vector<sound::voice_t>& lines)> make;
  // Starts a voice at volume 1.0 (sound::play_line).
  std::function<void(const sound::voice_ptr& voice)> play;
  // A sound effect by name (sound::play_se).
  std::function<void(const char* name, float volume)> play_se;
};
speech_services_t& speech_services();
speech_services_t default_speech_services();

// When each speaker (race id) may speak again; a speaker not listed is free.
std::map<int32_t, double>& next_free_times();

// Speaks one line on `core`; a line without a speaker or a code is dropped.
void speak_line(core::core_t& core, const speech_line_t& line, const response_map_t& responses);
// Speaks a list: one voice at once from the lines of codes 1 and 3 to 14,
// then one per speaker from the others, each speaker's waiting if it is busy.
void speak_lines(core::core_t& core, std::vector<speech_line_t> lines, const response_map_t& responses);

// The scheduler node: each frame it plays every waiting speaker's entries
// whose time has come, and ends itself once nothing waits.
class speak_t : public advancer::node_t, public suicider::node_t {
 public:
  // Lines of one speaker and the replies that came with them.
  struct entry_t {
    std::vector<speech_line_t> lines;
    response_map_t responses;
  };

  // Registered with the core's advancers and owned by the core.
  speak_t(const std::shared_ptr<speak_t>& self, core::core_t& core);

  void advance(const inputter::state_t& state) override;

  // Waiting entries by speaker, ascending; a speaker with none is not listed.
  std::map<int32_t, std::deque<entry_t>> pending;
  core::core_t* core;
};

// The scheduler while one runs, else null.
std::shared_ptr<speak_t> running_speech();

}  // namespace plovik::Interface
