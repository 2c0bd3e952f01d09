// What the battle calls of the battle rules (actions, resolution, effect kinds
// and order building), filled by the rules when they register. An empty entry
// answers as a floor without rules: no orders, nothing resolved, nothing
// placeable; each entry's comment gives that answer. Call them through
// call_or / call_if (battle/link_call.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "stratum/grid/grid_types.h"

namespace plovik::Xorshift {
template <int Bits>
struct xorshift_t;
}  // namespace plovik::Xorshift

namespace plovik::battle::act {
class order_t;
class suborder_t;
// Built by the rules, played in list order.
using order_list_t = std::vector<std::shared_ptr<order_t>>;
}  // namespace plovik::battle::act

namespace plovik::battle::unit {
class object_t;
class unit_t;
class player_unit_t;
class enemy_unit_t;
struct skill_list_t;  // a computer-controlled unit's skill list
}  // namespace plovik::battle::unit

namespace plovik::data {
class item_t;
class skill_record_t;
class condition_record_t;
}  // namespace plovik::data

namespace plovik::battle {

class system_t;

namespace logic {
class use_t;           // a use of a skill or item handed to the rules
struct walk_record_t;  // a multi-step walk the rules hand back
class vision_t;        // a unit's vision record
class range_t;         // an attack range record
class target_area_t;   // an area the rules test targets in
class use_command_t;   // the player's action record of a use callback
}  // namespace logic

using cell_t = horizontal_t<int>;
using area_t = h_rect_t<int>;
using object_ptr = std::shared_ptr<unit::object_t>;

// Where a unit or floor object may stand: the area is size × size at the cell.
struct placement_t {
  const void* record = nullptr;
  int32_t size = 1;
  // 1 units; 3 to 11 floor objects; others open floor only.
  int32_t kind = 0;
  // Keeps a cell outside the rooms off every room's edge and a room cell off its exits.
  bool room_option = false;
  // Floor objects: 0 any floor object blocks; else only the items whose id is not this one.
  int32_t object_filter = 0;
};

// What the take and repositioning rules read of one effect row.
struct skill_row_t {
  int32_t effect = 0;
  int32_t condition = 0;
  int32_t amounts[3] = {};
};

// A group of targets: cells and the objects in them.
struct target_group_t {
  std::vector<cell_t> cells;
  std::vector<object_ptr> objects;
};

// The race a mutant turns into.
struct mutation_target_t {
  std::string name;
  int32_t value = 0;
  const void* race = nullptr;
};

// What the sight passes collect.
struct sight_result_t {
  std::vector<std::pair<uint32_t, std::shared_ptr<void>>> visibility;
  std::vector<std::shared_ptr<void>> discard;
  std::vector<uint32_t> mark;
};

// ---- io: what the game-state interface's previews ask of the rules ----
// A target group of a skill as the preview takes it: its cells, the objects
// in them and the two reference points the nearest group is chosen by.
struct preview_group_t {
  std::vector<cell_t> cells;
  std::vector<object_ptr> objects;
  cell_t first_point;
  cell_t second_point;
};
struct preview_targets_t {
  std::vector<preview_group_t> groups;
  // Only the group nearest to the user counts.
  bool nearest_only = false;
};

struct rules_table_t {
  // Actions and resolution.

  // Resolves a use into orders and an optional walk; negative stops the caller (absent: -1).
  std::function<int32_t(act::order_list_t& out, unit::unit_t& unit, logic::use_t& use,
                        std::shared_ptr<logic::walk_record_t>& walk)>
      run_use;
  // Starts a player command: bumps the progress counters, clears their lists (absent: nothing).
  std::function<void(unit::player_unit_t& player)> begin_command;
  // Moves the unit one cell (direction 0 to 8) and appends its orders (absent: false).
  std::function<bool(act::order_list_t& out, unit::unit_t& unit, int32_t direction)> walk_step;
  // The direction the unit can step in, a free side of a blocked diagonal, or -1 (absent: -1).
  std::function<int32_t(unit::unit_t& unit, int32_t direction, float angle)> step_direction;
  // A target of probe kind 8, 7 or 1 in that direction within reach (absent: none).
  std::function<object_ptr(act::order_list_t& scratch, unit::unit_t& unit, int32_t kind,
                           const logic::vision_t& vision, int32_t direction)>
      probe_target;
  // The grid points an attack reaches in a facing (absent: none).
  std::function<std::vector<cell_t>(const logic::range_t& range, unit::unit_t& unit, int32_t facing)>
      lay_out_reach;
  // The target area of a range record with its flag set (absent: null).
  std::function<std::shared_ptr<logic::target_area_t>(unit::unit_t& unit, cell_t cell,
                                                      const logic::vision_t& vision)>
      area_reach;
  // The target area of a range record with its flag clear (absent: null).
  std::function<std::shared_ptr<logic::target_area_t>(cell_t cell, int32_t range, int32_t width,
                                                      const logic::vision_t& vision, unit::unit_t& unit)>
      shaped_reach;
  // Target groups of a skill's first record for the user (absent: none).
  std::function<std::vector<target_group_t>(const data::skill_record_t& skill, unit::unit_t& user)>
      targets_of_skill;
  // A skill's effect rows in resolution order (absent: none).
  std::function<std::vector<data::skill_record_t>(const data::skill_record_t& skill)> skill_rows;
  // Reach value of a skill list, stored with the list (absent: 0).
  std::function<int32_t(const unit::skill_list_t& list, unit::unit_t& unit)> skill_list_reach;
  // Whether the condition took effect (absent: false).
  std::function<bool(unit::unit_t& unit, const data::condition_record_t& condition, int32_t amount)>
      apply_condition;
  // A chance of at least 1 is true, above 0 a draw of the unit's engine decides (absent: false).
  std::function<bool(unit::enemy_unit_t& enemy, double chance)> mutation_roll;
  // The race kept in the enemy's decision log (absent: empty name, no race).
  std::function<mutation_target_t(unit::enemy_unit_t& enemy)> mutation_target;
  // Effect type 55's destination search (absent: false, none found).
  std::function<bool(const skill_row_t& row, std::vector<cell_t>& destinations, unit::unit_t& user)>
      repos_valet_destinations;
  // The follow-up valet's new unit on the floor (absent: none).
  std::function<std::shared_ptr<unit::unit_t>(system_t& battle, int32_t valet)> enter_follow_valet;
  // Sight by room and by distance (absent: nothing seen or collected).
  std::function<void(unit::player_unit_t& player, int32_t value, int32_t room, sight_result_t& out)>
      sight_by_room;
  std::function<void(unit::player_unit_t& player, int32_t value, sight_result_t& out)> sight_by_distance;
  // Empties the seen set of the player's decision log, the sight passes' working set (absent: nothing).
  std::function<void(unit::player_unit_t& player)> clear_seen;
  // A unit's three decision logs into and out of its saved form (absent: nothing).
  std::function<void(unit::unit_t& unit, void* saved)> write_logs;
  std::function<void(const void* saved, void* init)> read_logs;
  // The cells the unit's decision log remembers standing on, newest first, as
  // linear cell indexes; none when it has no log yet (absent: none).
  std::function<std::vector<int32_t>(unit::unit_t& unit)> remembered_cells;
  // The unit's decision log, made on first use (absent: null).
  std::function<std::shared_ptr<void>(unit::unit_t& unit)> decision_log_of;
  // 1 found, 2 lost, other values nothing (absent: 0).
  std::function<int32_t(unit::unit_t& unit, int32_t mode)> check_follow;
  // Append the unit's orders and set or clear its follow mark (absent: nothing).
  std::function<void(unit::unit_t& unit, act::order_list_t& out, unit::player_unit_t& player)>
      on_follow_found;
  std::function<void(unit::unit_t& unit, act::order_list_t& out, unit::player_unit_t& player)> on_follow_lost;
  // Follow flag set and marked in the decision log (absent: false).
  std::function<bool(unit::unit_t& unit)> follow_marked;
  // The token that keeps a marked follower's figure hidden when a saved
  // battle is restored, made when missing (absent: the unit's own, if any).
  std::function<std::shared_ptr<void>(unit::unit_t& unit)> follow_token;
  // Passives of kind 25 allow the skill (absent: true, nothing sealed).
  std::function<bool(unit::unit_t& unit, const data::skill_record_t& skill)> skill_not_sealed;
  // Not sealed and the MP covers the cost (absent: true).
  std::function<bool(unit::unit_t& unit, const data::skill_record_t& skill)> can_use_skill;
  // Whether the player may move in this step (absent: true).
  std::function<bool(unit::player_unit_t& player)> may_move;
  // The action-restriction state 0 to 5 at the end of a turn (absent: 0).
  std::function<int32_t(unit::player_unit_t& player)> restriction_state;
  // Whether the area at the cell takes the placement (absent: false).
  std::function<bool(const placement_t& placement, system_t& battle, cell_t cell)> can_place;
  // The grid offset of spiral index i turned by direction d (absent: unset offset).
  std::function<cell_t(int32_t index, int32_t direction)> spiral_offset;

  // Effect kinds and order building.

  // Resolves the player's action and the turn's phases into orders (absent: nothing).
  std::function<void(int32_t step, unit::unit_t& actor, act::order_list_t& out,
                     std::function<bool(act::order_list_t&)> action, bool action_flag, bool extra)>
      run_turn;
  // Appends the turn-end order (absent: nothing).
  std::function<void(act::order_list_t& out)> push_turnend;
  // Orders of a turn's end; orders that defeat every enemy (absent: none).
  std::function<act::order_list_t(system_t& battle)> turn_end_orders;
  std::function<act::order_list_t(system_t& battle)> massacre_orders;
  // Appends a still order facing the direction; answers false (absent: false).
  std::function<bool(act::order_list_t& out, unit::unit_t& unit, int32_t direction)> still_order;
  // The first and the second use callbacks (absent: false).
  std::function<bool(act::order_list_t& out, logic::use_command_t& action, int32_t flick)> use_once;
  std::function<bool(act::order_list_t& out, logic::use_command_t& action, int32_t flick)> use_twice;
  // The orders that put a unit's figure on its cell (absent: nothing).
  std::function<void(act::order_list_t& out, unit::unit_t& unit)> placement_orders;
  // The player's turn-1 orders beside the followers' (absent: nothing).
  std::function<void(act::order_list_t& out, unit::player_unit_t& player, int32_t cell,
                     std::pair<int32_t, int32_t> vision)>
      turn_one_orders;
  // Plays the orders of the unit's current cell (absent: nothing).
  std::function<void(unit::unit_t& unit)> settle_position;
  // Writes the unit's kind-16 passive mask into the reveal word (absent: nothing).
  std::function<void(unit::unit_t& unit)> update_reveal;
  // Nearest cell taking the placement around a start (absent: {start, false}).
  std::function<std::pair<cell_t, bool>(cell_t start, int32_t direction, const placement_t& placement,
                                        bool skip_start, const cell_t* target)>
      nearest_free_neighbour;
  // Grid distance of two areas (absent: -1).
  std::function<int32_t(area_t a, area_t b)> grid_distance;
  // A race's capture record (absent: null).
  std::function<const void*(const void* race)> find_capture_record;
  // The byte of the player's pending extra action (absent: 0).
  std::function<uint8_t(unit::player_unit_t& player)> pc_flag;
  // The object the player's decision log keeps for the screen figure (absent: null).
  std::function<std::shared_ptr<void>(unit::player_unit_t& player)> pc_figure_object;
  // Slot 33: advances the unit's conditions (absent: nothing).
  std::function<void(unit::unit_t& unit)> advance_conditions;
  // Slot 44 (absent: false).
  std::function<bool(unit::unit_t& unit)> ai_flag;
  // Slot 37 of valets and enemies (absent: null).
  std::function<std::shared_ptr<void>(unit::unit_t& unit)> extra_list;
  // A boss's shuffle: calls `advance` on each engine of the unit's ai log
  // (the four, then the further one when the log has it; absent: nothing).
  std::function<void(unit::unit_t& unit,
                     const std::function<void(Xorshift::xorshift_t<64>& engine)>& advance)>
      shuffle_ai_engines;

  // ---- io: the game-state interface ----
  // The target groups of a skill record for the user (absent: none).
  std::function<preview_targets_t(const data::skill_record_t& skill, unit::unit_t& user)> skill_targets;
  // A thrown item's range resolved again from the target cell with the
  // skill's reach id and the user's kind-86 passive entries; none for an item
  // whose range variant is 0 or one of 0x220000F0, F1, F5, F6, F7 (absent: none).
  std::function<preview_targets_t(const data::item_t& item, const data::skill_record_t& skill, cell_t from,
                                  unit::unit_t& user)>
      range_from_cell;
  // Effect type 55's destination cells for a skill record (absent: none).
  std::function<std::vector<cell_t>(const data::skill_record_t& skill, unit::unit_t& user)>
      repos_destinations;
  // Clears the byte of the player's pending extra action (absent: nothing).
  std::function<void(unit::player_unit_t& player)> clear_pc_flag;
  // What a use's completion callback appends to the use's suborders: a log
  // line shown after the use's effect, and a floor object's footer text
  // (absent: nothing appended).
  std::function<void(std::vector<std::unique_ptr<act::suborder_t>>& list, const std::string& text)>
      append_log_line;
  std::function<void(std::vector<std::unique_ptr<act::suborder_t>>& list, uint32_t unit_id,
                     const std::string& text)>
      append_footer;
  // Takes the orders waiting in the player's decision log (absent: none).
  std::function<act::order_list_t(unit::player_unit_t& player)> take_player_orders;
};

// The process-wide table; empty until the rules register.
rules_table_t& rules_table();

}  // namespace plovik::battle
