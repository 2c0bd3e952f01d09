// The game-state interface while a floor runs: the camp menus, the quick
// keys and the rules read and change the game state through it with the
// live battle in view. The player's points and skills come from the player
// unit on the grid, skills and items are handed to the turn as a use of the
// player, and items can be thrown, put down, picked up and swapped with what
// lies under the player. It holds no state of its own: every answer is
// computed from the battle and the game data at the time of the call.
#pragma once

#include <memory>
#include <vector>

#include "battle/battle_holder.h"
#include "data/data_io.h"

namespace plovik::battle {

class main_t;
namespace logic {
class use_t;
}
namespace unit {
class player_unit_t;
}

class io_t : public data::io_t {
 public:
  // `main` may be null (the rules' temporary interfaces have one, the
  // camp's always).
  io_t(system_t::implement_t& system, main_t* main) : system(&system), main(main) {}

  system_t::implement_t* system = nullptr;  // not owned
  main_t* main = nullptr;                   // not owned

  // ---- io: the state slots, skill use and previews, the party change ----
  // (io_state.cpp, io_use.cpp, io_preview.cpp, io_party.cpp)

  bool in_battle() override { return true; }
  // Both forms of what lies under the player: copies of the floor items and
  // the unit records (ids) of the traps and zones that count.
  void unit_lists(camp::unit_lists_t& out) override;
  void underfoot(camp::underfoot_t& out) override;
  bool is_ready() override;
  bool player_has_passive37() override;
  // The floor to which the party's valets are not brought.
  bool floor_flag() override;
  void player_hp(camp::hp_pair_t& out) override;
  void player_points(camp::point_pair_t& out) override;
  void player_base_stats(camp::stats_t& out) override;
  // Shared ints: the valet ids on the floor, in unit-map order.
  void battle_valets(camp::unit_list_t& out) override;
  int32_t battle_valet_count() override;
  // Seven ints a party member: id, level, 0, 0, 0, id, on the floor with HP.
  void party_states(std::vector<int32_t>& out) override;
  void unit_level_pair(camp::point_pair_t& out, int32_t unit_id) override;
  bool unit_present(int32_t unit_id) override;
  void player_master_skills(data::master_list_t& out) override;
  void devil_info(std::shared_ptr<const info::devilinf_t>& out) override;
  void show_marker(camp::handle_t& out) override;
  void passive_stat_bonus(camp::stats_t& out, const camp::stats_t& base) override;
  bool player_has_passive107() override;
  // A notice box held as a modal view of the controller; a log line after
  // the first queue's tail.
  void show_message(const string_t& text) override;
  void log_message(const battle::message_t& message) override;
  void notice(string_t& text, const camp::request_t* request) override;
  void log_line(string_t& text) override;

  // Skill use: -1 refused, else 6 (the menu closes).
  using data::io_t::can_use_skill;
  using data::io_t::use_skill;
  bool can_use_skill(int32_t skill) override;
  int32_t use_skill(int32_t skill, camp::cell_t target) override;
  bool can_use_skill(data::skill_record_t skill) override;
  int32_t use_skill(data::skill_record_t skill, inputter::state_t& input) override;
  bool can_use_devil_skill(data::skill_record_t skill) override;
  int32_t use_devil_skill(data::skill_record_t skill, inputter::state_t& input) override;
  bool skill_available(int32_t skill) override;
  int32_t use_skill2(int32_t skill, camp::cell_t target) override;
  // The devil-skill line of a btDeviltry id; empty for other ids.
  void skill_text(string_t& out, int32_t skill) override;
  // The common end of every skill or item use: resolved at once for a record
  // with the at-once flag and no second record, else handed to the turn.
  // `input` (may be null) is the menu's state, whose keys the use takes.
  int32_t run_player_use(unit::player_unit_t& player, inputter::state_t* input, logic::use_t& use);

  // Previews: the handle keeps the overlays (and the arrow) on the floor;
  // the answer or `dim` tells that a marked cell lies below the player's row.
  int32_t show_skill_range(camp::handle_t& out, int32_t skill) override;
  int32_t show_skill_targets(camp::handle_t& out, int32_t skill, camp::cell_t cell) override;
  camp::preview_t skill_preview(data::skill_record_t skill) override;
  camp::preview_t item_skill_preview(data::skill_record_t action, data::skill_record_t own) override;
  camp::handle_t clear_preview() override;
  camp::preview_t preview_use(data::skill_record_t row, const data::item_t* item, bool with_targets);
  // The facing arrow of a type-1 row, joined to `preview`.
  void add_facing_arrow(camp::preview_t& preview, data::skill_record_t row);

  // The party change on the floor: valets left out go, those kept take
  // their new turn order, the panels follow once the first queue has played.
  int32_t apply_party_change(inputter::state_t& input, const std::vector<int32_t>& before,
                             const std::vector<int32_t>& after) override;

  // ---- items: the item and floor-object slots ----
};

}  // namespace plovik::battle
