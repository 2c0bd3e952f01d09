// The game-state interface while a floor runs: the camp menus, the quick
// keys and the rules read and change the game state through it with the
// live battle in view. The player's points and skills come from the player
// unit on the grid, skills and items are handed to the turn as a use of the
// player, and items can be thrown, put down, picked up and swapped with what
// lies under the player. It holds no state of its own: every answer is
// computed from the battle and the game data at the time of the call.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/rules/use.h"
#include "data/data_io.h"
#include "stratum/grid/grid_types.h"

namespace plovik::driver {
class node_t;
}

namespace plovik::battle {

class main_t;
namespace logic {
class use_t;
}
namespace unit {
class unit_t;
class player_unit_t;
class lower_t;
class litem_t;
class ltrap_t;
}  // namespace unit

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
  // An item used from the bag or underfoot: by its record's sub-type the use
  // gets a completion callback (1 an appraisal of `third`, 3 the pair
  // message of `second` and `third`, 6 one that adds nothing), then it goes
  // on as run_player_use.
  int32_t run_item_use(unit::player_unit_t& player, const data::item_t& item, logic::use_t& use,
                       inputter::state_t* input, const data::item_t* second, const data::item_t* third);
  // Floor items of the id not yet known become known, each with its footer.
  void identify_floor_items(int32_t id, logic::use_t::suborder_list_t& list);
  // The use of the item lying underfoot through its skill, when the player
  // may make it; none otherwise.
  std::optional<logic::use_t> underfoot_use(const data::item_t& item, unit::player_unit_t& player,
                                            int32_t parameter);
  // Hands the use to the player's turn with the player's pending extra action.
  void hand_to_turn(unit::player_unit_t& player, logic::use_t& use);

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
  // Bag entries are named by their index; items underfoot by a copy of the
  // item (the floor item that matches it is looked up again). A bound item
  // (sealed equipment with an owner) is refused by every operation.

  // What a throw hands to the turn: who throws, the floor item in flight
  // (kept hidden until the start node is released), the action skill of
  // the throw kind and the thrown item's own throw skill.
  struct throw_record_t {
    std::shared_ptr<unit::unit_t> player;
    std::shared_ptr<unit::lower_t> thrown;
    data::skill_record_t action;
    data::skill_record_t skill;
    std::shared_ptr<driver::node_t> start;
  };
  // The action skill of throw kind 0, 1, 2 or -1; null for any other kind.
  static data::skill_record_t action_skill(int32_t kind);
  // The skill an item is thrown with, by its record's type and sub-id; the
  // plain throw skill when none fits, null when even that one is missing.
  static data::skill_record_t throw_skill(int32_t item_id);
  // Checks the throw of a bag entry, then puts one of it on the floor under
  // the player and takes it from the bag. A refused throw changes nothing.
  bool prepare_throw(int32_t index, throw_record_t& out, int32_t kind);

  // The floor item under the player that equals `item` (or, failing that,
  // is of its kind), and the trap there of that record.
  std::shared_ptr<unit::litem_t> find_item_underfoot(const data::item_t& item);
  std::shared_ptr<unit::ltrap_t> find_trap_underfoot(data::unit_record_t record);
  // The message of the player's equipment set (passive kinds 58, 59) that
  // the worn equipment fulfils, or 0.
  int32_t equipment_set_message();
  // The HP gauge after the player's equipment changed.
  void refresh_player_hp();
  // Ends an equip: the settled position, the gauge, the sealing's show, and
  // the turn as a stand command. `menu` may be null. 6.
  int32_t finish_item_action(const std::shared_ptr<driver::node_t>& chain, int32_t code,
                             inputter::state_t* menu);
  // Picks up the floor item matching `item` through the controller's
  // pick-up event: 2 taken, -1 not. With `code` the new entry is equipped
  // and the equip result written there; `quiet` drops the event's messages
  // when the item was taken.
  int32_t take_underfoot(const data::item_t& item, int32_t* code, bool quiet, horizontal_t<int>* cell,
                         int32_t* index);

  // Checks (throw kinds are the camp's aim modes 0 to 2).
  bool aim_targets_free(int32_t index, int32_t kind) override;      // the throw is safe
  bool aim_targets_occupied(int32_t index, int32_t kind) override;  // the throw has a target
  bool can_use_item(int32_t index) override;
  // 0 no usable skill or no player, 1 the player can use it, -1 not now.
  int32_t item_skill_state(int32_t index);
  bool can_aim_item(int32_t index, bool special) override;  // can throw
  bool can_put_down(int32_t index) override;
  bool can_use_floor_item(const data::item_t& item) override;
  bool can_act_on_floor_item(const data::item_t& item) override;  // can throw it
  bool can_equip_floor_item(const data::item_t& item) override;   // can pick up and equip
  bool can_pick_up_item(const data::item_t& item) override;
  bool item_not_bound(int32_t index) override;
  bool can_swap_item(int32_t index) override;  // the bag entry may go down for the swap
  bool can_swap_floor_item(const data::item_t& item) override;
  bool can_use_object_skill(int32_t unit_id) override;  // a trap of that record is underfoot

  // Actions.
  int32_t equip(int32_t index) override;
  int32_t unequip(int32_t index) override;
  int32_t drop_item(int32_t index, bool& play_sound) override;                       // put down
  int32_t aim_item(int32_t index, inputter::state_t& input, int32_t kind) override;  // throw
  int32_t act_on_floor_item(const std::shared_ptr<data::item_t>& item, bool& play_sound,
                            inputter::state_t& input, int32_t kind) override;  // throw from underfoot
  int32_t equip_floor_item(const std::shared_ptr<data::item_t>& item, bool& play_sound,
                           inputter::state_t& input) override;  // pick up and equip
  int32_t pick_up_item(const std::shared_ptr<data::item_t>& item, bool& play_sound) override;
  int32_t swap_item(const std::shared_ptr<data::item_t>& item, bool& play_sound, int32_t index) override;
  int32_t use_object_skill(int32_t unit_id) override;  // steps on the trap underfoot
  // Uses of the item's own skill, handed to the turn; the appraised or
  // paired items the camp chose ride along unread.
  // The item's skill with a chosen parameter, straight to the turn.
  int32_t use_item_skill(int32_t index, int32_t parameter, int32_t ignored) override;
  int32_t use_floor_item_skill(const std::shared_ptr<data::item_t>& item, int32_t parameter) override;
  int32_t use_item_with(int32_t index, inputter::state_t& input, const data::item_t* before,
                        const data::item_t* target) override;
  int32_t use_floor_item(const std::shared_ptr<data::item_t>& item, inputter::state_t& input) override;
  int32_t use_floor_item_with(const std::shared_ptr<data::item_t>& item, inputter::state_t& input,
                              const data::item_t* before, const data::item_t* target) override;
};

}  // namespace plovik::battle
