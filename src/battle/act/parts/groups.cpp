/*
 * Turns the plain numbers of a motion row into what the figure parts work with: flag bits become
 * groups of figures, and an end base becomes a time of the action. The groups are then matched
 * against an action's user and subjects to pick unit ids.
 */
#include <cmath>

#include "battle/act/parts/parts.h"
#include "battle/act/timeline/timing.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

figure_groups_t figure_groups_t::for_step(int32_t flags) {
  const bool subjects = (flags & kSubjectGroupBit) != 0;
  // The strong bit adds to the weak group: 0x400000 takes weak subjects only, 0x410000 takes both.
  // Without the subject bit it has no effect and the user is taken alone.
  return {(flags & kUserGroupBit) != 0 || !subjects, subjects, subjects && (flags & kStrongSubjectsBit) != 0};
}

figure_groups_t figure_groups_t::for_fade(int32_t flags) {
  if (!(flags & (kUserGroupBit | kSubjectGroupBit))) return {true, true, true};
  const bool subjects = (flags & kSubjectGroupBit) != 0;
  return {(flags & kUserGroupBit) != 0, subjects, subjects && (flags & kStrongSubjectsBit) != 0};
}

double step_end_base(const timing_t& times, int32_t base) {
  switch (base) {
    case 1:
      return times.react + times.late_gap;
    case 2:
      return times.late;
    case 3:
      return times.recover;
    default:
      return times.end;
  }
}

// The numbering differs from the step's scale: 1 is the strike here but the reaction plus the late
// gap there, and 0 is the action's start instead of its end.
double move_end_base(const timing_t& times, int32_t base) {
  switch (base) {
    case 0:
      return 0.0;
    case 1:
      return times.strike;
    case 2:
      return times.react;
    case 3:
      return times.late;
    case 4:
      return times.recover;
    default:
      return times.end;
  }
}

node_ptr wait_after(Interface::interface_t& screen, const node_ptr& node, double seconds) {
  if (std::isnan(seconds)) return node;
  return driver::push(node, screen.wait_time(seconds));
}

void chosen_units(const action_t& action, const figure_groups_t& groups, std::vector<unit::unit_id_t>& out) {
  if (groups.user) out.push_back(action.user.unit_id);
  if (!groups.any_subjects()) return;
  for (const subject_t& subject : action.subjects)
    if (groups.takes(subject)) out.push_back(subject.unit_id);
}

}  // namespace plovik::battle::act
