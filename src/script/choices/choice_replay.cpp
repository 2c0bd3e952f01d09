#include "script/choices/choice_replay.h"

choice_replay_t& ChoiceReplay() {
  static choice_replay_t replay;
  return replay;
}

void RecordReplayChoice(int32_t x, int32_t y) { ChoiceReplay().choices.emplace_back(x, y); }

bool NextReplayChoice(std::pair<int32_t, int32_t>& out) {
  choice_replay_t& replay = ChoiceReplay();
  const size_t at = replay.replay_position++;
  if (at >= replay.choices.size()) return false;
  out = replay.choices[at];
  return true;
}

bool DecisionReplays() {
  choice_replay_t& replay = ChoiceReplay();
  if (replay.skip_to_choice) {
    replay.replay_stopped = true;
    return false;
  }
  return replay.replaying;
}
