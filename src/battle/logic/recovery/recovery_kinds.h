// The rule kinds that change a gauge directly: recovery (code 3), the fixed
// lowering of a gauge (code 26) and the TP a use that dealt any amount adds
// to the player (code 58).
#pragma once

#include <memory>

#include "battle/logic/use/action_base.h"

namespace plovik::battle::logic {

// Recovers (or, through the target's passive 45, hurts) a gauge by an
// amount worked out from a stat.
class repair_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Lowers a gauge by the row's fixed amount, with no lower limit.
class down_mtg_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// After every target: when some amount was dealt, adds TP to the player.
class add_tp_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(participant_list_t& all, bool done) override;

 private:
  // The player's record when the player took no part in the use.
  std::unique_ptr<participant_t> player_part_;
};

}  // namespace plovik::battle::logic
