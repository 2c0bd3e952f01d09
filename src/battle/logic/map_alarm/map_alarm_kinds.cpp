// The factory entry of the map, log and alarm kinds, the two kinds without an
// effect of their own, the route scramble and the decisions' verdicts.
#include "battle/logic/map_alarm/map_alarm_kinds.h"

#include <memory>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace map_alarm_local {

// Effect codes matched against row.type() in make_map_alarm_kind. Five of them are also the keys
// under which register_map_alarm sets its evaluators, so a changed value shifts both lookups.
enum map_alarm_code : int32_t {
  kCodeCombine = 22,
  kCodeReverseLog = 25,
  kCodeForgetMap = 27,
  kCodeForgetItem = 29,
  kCodeHit = 30,
  kCodeAlert = 31,
  kCodeDealert = 52,
  kCodeLoss = 56,
};

enum map_alarm_verdict : int32_t { kAlarmVerdictGood = 0, kAlarmVerdictNone = 2 };

constexpr uint8_t kAlarmPlayerBit = 0x01;

// A unit without a battle, or a battle without its general record, counts as not alarmed.
bool alarmed(const unit::unit_t& unit) {
  const system_t::implement_t* battle = unit.owner;
  return battle && battle->general && battle->general->alert;
}

// The exits of every room of the floor, one list a room.
std::vector<std::vector<int32_t>> exit_lists(system_t::implement_t& battle) {
  std::vector<std::vector<int32_t>> lists;
  // Without a grid the result stays empty, and reverse_memory is then handed that empty list.
  const stratum::implement_t* grid = battle.stratum ? battle.stratum->implementation() : nullptr;
  if (!grid) return lists;
  lists.reserve(grid->room_doors.size());
  // A room without doors still adds an empty list, so a position in the result matches the same
  // position in room_doors.
  for (const auto& doors : grid->room_doors) lists.emplace_back(doors.begin(), doors.end());
  return lists;
}

}  // namespace map_alarm_local
using namespace map_alarm_local;

bool combine_t::apply(act::subject_t&, participant_t&) { return false; }

bool hit_t::is_hit(participant_t&) { return true; }

bool hit_t::apply(act::subject_t&, participant_t&) { return true; }

bool rev_log_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  // The effect needs a hit value of at least 2 and a living unit without the race flag; anything
  // else reports that nothing was applied.
  if (subject.hit < 2 || !unit || unit->hp() < 1.0 || unit->race_flag()) return false;
  // Only an NPC with a battle and a decision log has its memory reversed. Any other unit that
  // passed the test above still counts as affected, since true is returned either way.
  if (dynamic_cast<unit::npc_unit_t*>(unit) && unit->owner)
    if (ai_t* log = npc_log(*unit)) {
      const h_rect_t<int>& area = unit->area();
      // The top-left cell stands for the whole area, also for a unit larger than one cell.
      log->reverse_memory(exit_lists(*unit->owner), stratum::cell_index({area.x0, area.y0}));
    }
  return true;
}

int32_t combine_worth(unit::unit_t&, unit::unit_t&, data::skill_record_t) { return kAlarmVerdictNone; }

int32_t forget_item_worth(unit::unit_t&, unit::unit_t& target, data::skill_record_t) {
  // The target is tested before the bag because counting can mark items unknown on the way; a
  // target without the player bit never sets that off.
  if (target.race_flag() || !(ally_flags(target) & kAlarmPlayerBit)) return kAlarmVerdictNone;
  return count_forgettable_identified() > 0 ? kAlarmVerdictGood : kAlarmVerdictNone;
}

int32_t alarm_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t) {
  // Serves both code 31 and code 56, so a floor already on alarm rules out the loss countdown as
  // well. The user must carry no ally flag and the target no foe flag.
  if (target.race_flag() || ally_flags(user) != 0 || alarmed(user) || foe_flags(target) != 0)
    return kAlarmVerdictNone;
  return areas_adjacent(user.area(), target.area()) ? kAlarmVerdictGood : kAlarmVerdictNone;
}

int32_t dealert_worth(unit::unit_t& user, unit::unit_t&, data::skill_record_t) {
  // The target plays no part: only the user's side and the alarm state decide.
  return ally_flags(user) != 0 && alarmed(user) ? kAlarmVerdictGood : kAlarmVerdictNone;
}

kind_ptr make_map_alarm_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                             data::skill_record_t item) {
  if (!row) return nullptr;
  switch (row.type()) {
    case kCodeCombine:
      return std::make_unique<combine_t>(act, user, use, row, item);
    case kCodeReverseLog:
      return std::make_unique<rev_log_t>(act, user, use, row, item);
    case kCodeForgetMap:
      return std::make_unique<forget_map_t>(act, user, use, row, item);
    case kCodeForgetItem:
      return std::make_unique<forget_item_t>(act, user, use, row, item);
    case kCodeHit:
      return std::make_unique<hit_t>(act, user, use, row, item);
    case kCodeAlert:
      return std::make_unique<alert_t>(act, user, use, row, item);
    case kCodeDealert:
      return std::make_unique<dealert_t>(act, user, use, row, item);
    case kCodeLoss:
      return std::make_unique<loss_t>(act, user, use, row, item);
    default:
      return nullptr;
  }
}

void register_map_alarm(rules_table_t&) {
  // Codes 25, 27 and 30 get no evaluator here, and the rules table itself is left untouched.
  set_evaluator(kCodeCombine, &combine_worth);
  set_evaluator(kCodeForgetItem, &forget_item_worth);
  set_evaluator(kCodeAlert, &alarm_worth);
  set_evaluator(kCodeLoss, &alarm_worth);
  set_evaluator(kCodeDealert, &dealert_worth);
}

}  // namespace plovik::battle::logic
