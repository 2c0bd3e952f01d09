// The working state of one resolution, shared by its steps (grouped by phase
// over the files of this folder).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/reach/reach.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/mode/battle_mode.h"

namespace plovik::battle::logic {

struct resolution_t {
  resolution_t(unit::unit_t& user, use_t& use, const resolve_args_t& args);

  unit::unit_t& user;
  std::shared_ptr<unit::unit_t> user_ref;
  use_t& use;
  const resolve_args_t& args;
  system_t::implement_t& battle;
  std::shared_ptr<unit::unit_t> player;
  bool is_player = false;
  bool is_valet = false;
  horizontal_t<int> start_cell;
  confusion_t confusion;
  bool turned = false;
  int32_t forced = 0;
  use_flags flags = 0;
  data::skill_record_t effective;

  std::shared_ptr<act::action_t> act;
  int32_t outcome = 0;
  bool row_chosen = false;
  area_t chosen_area{};
  point_list_t chosen_cells;
  reach_t reach;
  unit_list_t targets;

  std::vector<data::skill_record_t> rows;
  std::vector<kind_ptr> kinds;
  std::unique_ptr<participant_t> user_part;
  std::vector<std::unique_ptr<participant_t>> parts;
  participant_list_t all;

  uint8_t silent = 0;
  uint8_t show = 0;
  int32_t processed = 0;
  defeat_context_t defeat;
  std::shared_ptr<unit::unit_t> first_hit;
  std::vector<int32_t> user_cells;
  int32_t required = 0;
  bool has_required = false;
  std::weak_ptr<unit::object_t> announced_item;
  // A bag item has no floor object: its use is logged while it is in the bag.
  bool announced_from_bag = false;
  int32_t item_message = 0;
  int32_t result = 1;

  bool stood() const { return !targets.empty() || show; }
};

// Row flag byte `byte` (76 to 83) has any of `bits`.
inline bool row_flag(data::skill_record_t row, int byte, uint8_t bits) {
  return row && (row.flags(byte - 76) & bits) != 0;
}

// Battle message `id` with the unit's coloured name, as bytes.
basic_string_t<char> unit_message(int32_t id, unit::unit_t& unit);

// The rule steps, in the order resolve_use runs them.
void open_use(resolution_t& r);           // start, confusion, act action, display, announcement
void find_targets(resolution_t& r);       // reach, item targets, rows, target row, caused and silent uses
void make_participants(resolution_t& r);  // target order, participants, kinds, valets first
void run_global_before(resolution_t& r);
void run_targets(resolution_t& r);       // per-use lookups and every target
void run_global_after(resolution_t& r);  // after-steps and the user's own defeat
void finish_items(resolution_t& r);      // floor reveal, item message, throw
void end_use(resolution_t& r);           // costs, position records, item consumption, append

}  // namespace plovik::battle::logic
