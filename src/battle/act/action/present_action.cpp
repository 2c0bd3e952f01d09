// A lone motion of a unit: the unit acts on itself with no skill row, in a
// playing of its own.
#include "battle/act/action/build_action.h"
#include "battle/act/context/context.h"
#include "battle/logic/orders/act_action.h"

namespace plovik::battle::act {

node_ptr present_action(Interface::interface_t& screen, int32_t motion_id, unit::unit_t& unit) {
  // Reaction voices 12, 13, 33 and 34 on the second half; the recovery is
  // not cut to the motion's end.
  constexpr uint8_t kLoneFlags = 0x03;
  constexpr int32_t kLoneTargets = 2;
  const user_t user(unit, false, false);
  action_t action(user, nullptr, kLoneFlags, data::skill_record_t(), data::skill_record_t());
  action.motion_id = motion_id;
  action.target_count = kLoneTargets;
  subject_t& subject = action.subjects.emplace_back(unit);
  subject.hit = 2;
  node_ptr node;
  {
    context_t context(&screen);
    node = build_action_act(action, context);
  }
  return node;
}

}  // namespace plovik::battle::act
