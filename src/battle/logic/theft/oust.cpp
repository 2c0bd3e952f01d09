// Code 23: the target's removable passives move to the user.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/theft/theft_kinds.h"
#include "battle/logic/theft/theft_support.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/removable_passives.h"

namespace plovik::battle::logic {
namespace oust_local {

constexpr int32_t kNameGroup = 1;
enum oust_message : int32_t { kOustedByFoe = 177, kOusted = 178 };

bool valet_user(unit::unit_t& unit) { return ally_flags(unit) & kAllyValet; }

}  // namespace oust_local
using namespace oust_local;

// Needs a victim whose race_flag is clear and at least one passive that this ouster may remove.
// The ouster's valet flag enters that test and again the move in apply, so both judge by the same
// rule.
bool oust_t::is_hit(participant_t& target) {
  unit::unit_t* victim = target.unit_ptr;
  unit::unit_t* ouster = user ? user->unit_ptr : nullptr;
  if (!victim || !ouster || victim->race_flag()) return false;
  const data::condition_set_t* own = victim->own_passives();
  if (!own || !data::any_removable_passive(*own, valet_user(*ouster))) return false;
  memo.emplace(victim, true);
  return true;
}

bool oust_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t& victim = *target.unit_ptr;
  if (victim.hp() < 1.0) return false;
  // Below hit 2, is_hit does not run. A failure raises hit 0 to 1 and leaves other values as they
  // are. Passing is_hit also proves user and its unit non-null, which the lines below rely on.
  if (subject.hit < 2 || !is_hit(target)) {
    if (subject.hit == 0) subject.hit = 1;
    return false;
  }
  unit::unit_t& ouster = *user->unit_ptr;
  // An ouster aimed at itself succeeds with nothing moved; past this point the two passive sets
  // belong to different units.
  if (&ouster == &victim) return true;
  const data::removable_move_t move =
      data::move_removable_passives(victim.own_passives_mut(), ouster.own_passives_mut(), valet_user(ouster));
  if (!move.moved) return true;

  const std::vector<int32_t> ouster_now = ouster.passive_ids();
  std::vector<int32_t> reported;
  const int32_t message_id = ally_flags(ouster) == 0 ? kOustedByFoe : kOusted;
  for (const int32_t id : ouster_now) {
    // Passives in to_ids get no line: with to_ids 3 and 8 and present ids 3, 5 and 8, only 5 is
    // named. The binary search needs to_ids ascending.
    if (std::binary_search(move.to_ids.begin(), move.to_ids.end(), id)) continue;
    const string_t& name = text(kNameGroup, id);
    if (name.empty()) continue;
    message_t line(message_id, 0);
    unit::coloured_name(line, victim).replace_text(placeholder_str, name, nullptr);
    if (line.view().empty()) continue;
    reported.push_back(id);
    push_message_line<4>(*act, line);
  }
  user->recheck = 1;
  target.recheck = 1;
  // Both reports come after the move, so the present ids already show its result; reported holds
  // just the ids whose line was pushed, not those without a name.
  report_conditions(*act, ouster, move.to_ids, ouster_now, reported, false);
  report_conditions(*act, victim, move.from_ids, victim.passive_ids(), reported, false);
  return true;
}

}  // namespace plovik::battle::logic
