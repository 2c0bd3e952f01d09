// Code 8: the level change by the target's side, with the hit points a
// raised maximum adds.
#include <algorithm>
#include <cmath>

#include "battle/logic/level_curse/kind_lines.h"
#include "battle/logic/level_curse/level_curse_kinds.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/relation/relation.h"
#include "plib/saturate.h"

namespace plovik::battle::logic {
namespace level_kind_local {

enum message_id : int32_t { kLevelRose = 3, kLevelFell = 4 };
constexpr uint8_t kPlayerBit = 0x01;
constexpr uint8_t kBossBit = 0x02;

bool is_player(const unit::unit_t& unit) { return (ally_flags(unit) & kPlayerBit) != 0; }

}  // namespace level_kind_local
using namespace level_kind_local;

// The boss bit is tested first, so it wins over other foe flags: 0x02 or 0x03 reads parameter 2,
// 0x01 reads parameter 1, and no flags reads parameter 0.
int32_t level_change_for(const participant_t& target, data::skill_record_t row) {
  if (!target.unit_ptr) return 0;
  const uint8_t foe = foe_flags(*target.unit_ptr);
  return row.int_param((foe & kBossBit) ? 2 : foe != 0 ? 1 : 0);
}

// Only the direction is checked, not the size: a level 3 unit passes with a change of -5, and
// apply limits the result. At level 1 a fall is refused, as is a rise at the cap.
int32_t level_change_allowed(const participant_t& target, data::skill_record_t row) {
  unit::unit_t* unit = target.unit_ptr;
  if (!unit || unit->race_flag() || is_player(*unit)) return kCheckFailed;
  const int32_t change = level_change_for(target, row);
  if (change == 0) return kCheckFailed;
  const bool movable = change > 0 ? unit->level() < unit->level_cap() : unit->level() > 1;
  return movable ? kCheckPassed : kCheckFailed;
}

bool level_t::is_hit(participant_t& target) {
  if (!target.unit_ptr) return false;
  // A unit that passed once in this use passes again, whatever its level is now.
  if (memo.contains(target.unit_ptr)) return true;
  if (level_change_allowed(target, row) != kCheckPassed) return false;
  // Only passes are stored, unlike in remembered_chance, so a refused unit is tested afresh next
  // time.
  memo.emplace(target.unit_ptr, true);
  return true;
}

bool level_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  // The target is tested again here without is_hit, since apply does not rely on the memo.
  if (subject.hit < 2 || !unit || unit->hp() < 1.0 || unit->race_flag() || is_player(*unit)) return false;
  // Both values must be read before set_level, as the gain is measured against the old maximum and
  // added to the old hit points.
  const double base_before = unit->base_max_hp();
  const double shown_before = unit->shown_hp();
  // The addition saturates instead of overflowing, and the floor is level 1: level 3 with -5 gives
  // -2, raised to 1.
  const int32_t wanted = std::max(saturating_add(unit->level(), level_change_for(target, row)), 1);
  const int32_t moved = unit->set_level(wanted).code;
  // An unmoved level still counts as applied, but shows and logs nothing.
  if (moved == 0) return true;

  // Only whole points of the new maximum count, as the gauge shows them.
  const double gained = std::floor(unit->base_max_hp()) - std::floor(base_before);
  // A lowered maximum gives no positive gain, so hit points are not written here. This comes
  // before the order below, which reads them.
  if (gained >= 1.0) unit->set_hp(shown_before + gained, false);
  act->push<act::show_levelup_t>(act::snapshot_of(*unit), unit->level(), unit->shown_hp(), unit->max_hp(),
                                 unit->in_pinch() ? 1 : 0, -1, true);
  push_unit_line<8>(*act, moved > 0 ? kLevelRose : kLevelFell, *unit);
  return true;
}

}  // namespace plovik::battle::logic
