// Code 34: the target drops to 1 hit point; the player's sacrifice marks the floor.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "battle/logic/drop_sacrifice/drop_sacrifice_kinds.h"
#include "battle/logic/drop_sacrifice/reacting.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/theft/theft_support.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/script_variables.h"

namespace plovik::battle::logic {
namespace sacrifice_local {

// The smallest double above 1: the unit stays alive by a hair.
const double kLeftHp = std::nextafter(1.0, 2.0);
constexpr int32_t kSetHp = 21;
constexpr int32_t kLeftMessage = 28;
constexpr int32_t kSacrificeMessage = 129;
constexpr int32_t kSacrificeReaction = 12;
// The floor state's mark of a sacrifice; the player's turn end settles it to 1.
constexpr int32_t kSacrificeMark = -1;

void mark_floor(system_t::implement_t* battle) {
  if (battle && battle->general) battle->general->mirrored_value = kSacrificeMark;
  if (data::get_ivalue(data::kSacrificeCounter) != 1) data::set_ivalue(data::kSacrificeCounter, 1);
}

}  // namespace sacrifice_local
using namespace sacrifice_local;

bool sacrifice_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  if (subject.hit < 2 || !unit || unit->hp() < 1.0 || unit->race_flag()) return false;
  const double current = participant_t::stat(target, target, 9);
  set_gauge(kSetHp, kLeftHp, target);
  // A change is always recorded, at least the least positive amount, so the
  // presentation shows the blow even on a unit already at 1 HP.
  const double lost = current - kLeftHp;
  change_gauge(false, kLeftHp, current, 0, subject, target, -std::max(lost, DBL_MIN));

  message_t left(kLeftMessage, 0);
  unit::coloured_name(left, *unit);
  left.replace_num(1);
  push_message_line<4>(*act, left);

  if (lost > 0.0 && reacts(subject, *unit) && (act->action_flags & 0x01) && !(row.flags(77 - 76) & 0x20))
    subject.reactions.push_back(kSacrificeReaction);

  if (ally_flags(*unit) & kAllyPlayer) {
    mark_floor(system ? system : unit->owner);
    push_unit_line<4>(*act, kSacrificeMessage, *unit);
  }
  return true;
}

}  // namespace plovik::battle::logic
