// The decisions a saved game recorded since its save point, and where the
// replay of a loaded game stands in them; the choice and link commands read
// them while replaying and append every decision the player makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct choice_replay_t {
  std::vector<std::pair<int32_t, int32_t>> choices;  // (Result, Code) or (link index, Code)
  size_t replay_position = 0;
  bool replaying = false;
  bool skip_to_choice = false;  // the replay stops at the next decision
  bool replay_stopped = false;
};
choice_replay_t& ChoiceReplay();

// Appends one decision to the record.
void RecordReplayChoice(int32_t x, int32_t y);
// The recorded decision at the replay position, which moves on either way;
// false when the record is used up.
bool NextReplayChoice(std::pair<int32_t, int32_t>& out);
// The rule the decision commands share: a pending skip-to-choice stops the
// replay (and the command runs for real); true when the command replays.
bool DecisionReplays();
