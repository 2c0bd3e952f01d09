// The resolution of one use of a skill or item by one unit: its entry points
// (the player's use and command, the bag item used backwards), the defeat
// step, the follow-up test, and the hooks through which it reaches rules that
// are not built here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

class warping_t;

// The confusion of a use: whether the user may be confused, and whether it is.
struct confusion_t {
  uint8_t has_confusion = 0;
  uint8_t confused = 0;
};

// Bit 0 announce the use; bit 2 with bit 0: the use costs nothing.
using use_flags = uint8_t;
inline constexpr use_flags kAnnounce = 0x01;
inline constexpr use_flags kCostFree = 0x04;
inline constexpr use_flags kPlayerUseFlags = 0x03;

// What the resolution hands to rules built elsewhere; an empty slot does nothing.
struct resolve_hooks_t {
  // The kinds the resolution adds on its own rows (inflict, bad condition, hug).
  std::function<kind_ptr(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                         data::skill_record_t item)>
      added_kind;
  // The condition change report of a unit on the act action (before and now ids).
  std::function<void(act::action_t& act, unit::unit_t& unit, const std::vector<int32_t>& before,
                     const std::vector<int32_t>& now)>
      condition_report;
  // A target's race change, called units and split (in that order when present).
  std::function<void(act::action_t& act, participant_t& target)> replace_units;
  // The condition signs of the participant's unit (clears `recheck`).
  std::function<void(act::action_t& act, participant_t& participant)> refresh_condition_signs;
  // The follow step of a unit of the player's side that did not move.
  std::function<void(act::order_list_t& orders, unit::unit_t& user)> standing_follow;
  // The follow update of a non-player user after its use.
  std::function<void(act::order_list_t& orders, unit::unit_t& user)> follow_update;
  // The aftermath of a boss's fall; `settle` is the resolution's defeat step
  // (act, defeat slot, reason slot, killer, victim, flag).
  std::function<void(unit::unit_t& user, act::action_t& act,
                     const std::function<bool(act::action_t&, int32_t&, int32_t*, unit::unit_t*,
                                              unit::unit_t&, bool)>& settle)>
      special_defeat;
};
resolve_hooks_t& resolve_hooks();

struct resolve_args_t {
  act::order_list_t* orders = nullptr;
  std::shared_ptr<act::action_t>* act_out = nullptr;
  bool turned = false;
  const confusion_t* confusion = nullptr;
  int32_t forced = 0;
  int32_t no_turn = 0;
  int32_t* follow_up = nullptr;
  const use_flags* flags = nullptr;
  std::shared_ptr<walk_record_t>* walk_out = nullptr;
  std::shared_ptr<warping_t> warping;
  // 0 the required entry through passive 116, 1 without the passive test, else none.
  int32_t required_mode = 0;
};

// 0 nothing happened, 1 the use resolved, 2 it resolved and grants the user a
// further action.
int32_t resolve_use(unit::unit_t& user, use_t& use, const resolve_args_t& args);

// The player's use: forced, announced; -1 when the user's cell changed, else
// 1 when something resolved, else 0.
int8_t run_use(act::order_list_t& orders, unit::unit_t& user, use_t& use, const confusion_t* confusion,
               std::shared_ptr<walk_record_t>* walk_out, bool turned);
// A new command, then the use.
int8_t run_command(act::order_list_t& orders, unit::unit_t& user, use_t& use,
                   std::shared_ptr<walk_record_t>* walk_out, bool turned);
// Moves the run's position records on and, for a unit, forgets the player's
// remembered targets.
void begin_command(unit::unit_t* unit);
// Uses the bag item of the unit's race id (the last one for race 0) facing
// backwards; whether it resolved.
bool use_bag_item_backwards(act::order_list_t& orders, unit::unit_t& unit);

// The state the defeat step shares over one resolution.
struct defeat_context_t {
  std::vector<std::shared_ptr<unit::unit_t>> defeated;
  uint8_t defeated_special = 0;
  uint8_t valet_fell = 0;
  data::skill_record_t effective;
  int32_t use_record_id = 0;
};
// A unit whose defeat slot holds something falls (reason 5 for a removal,
// 4 for a special fall, else 0); false when the slot holds nothing.
bool settle_defeat(defeat_context_t& context, act::action_t& act, int32_t& slot, int32_t* reason_out,
                   unit::unit_t* killer, unit::unit_t& victim, bool flag);
void on_defeat(defeat_context_t& context, act::action_t& act, unit::unit_t* killer, unit::unit_t& victim,
               int32_t reason);

// 1 when the player's use earns a follow-up attack, else 0.
int32_t follow_up_test(const use_t& use, participant_t& user, const participant_list_t& all);

// The TP message a drop from `before` to `after` gives: 34 to below 1, 33 to
// below 11 or 21, else 0.
int32_t tp_message(int32_t before, int32_t after);

}  // namespace plovik::battle::logic
