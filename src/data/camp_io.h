// The one interface through which the camp menus, the script functions and
// the battle screen read and change the game state without knowing whether a
// battle runs. data::io_t serves every scene outside a battle; the battle's
// implementation derives from it. Callers hold it through a shared pointer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/growth.h"
#include "data/queries.h"
#include "plib/basic_string.h"

namespace plovik::data {
class item_t;
class inventory_t;
template <class T>
class lazy_t;
}  // namespace plovik::data

namespace plovik::inputter {
struct state_t;
}

namespace plovik::battle {
class message_t;
}

namespace plovik::camp {

// Objects of the battle floor, defined by the battle system.
struct request_t;
struct floor_object_t;

struct cell_t {
  int32_t x = 0;
  int32_t y = 0;
};

struct hp_pair_t {
  double current = 0.0;
  double maximum = 0.0;
};
struct point_pair_t {
  int32_t current = 0;
  int32_t maximum = 0;
};
struct level_info_t {
  int32_t unit_id = 0;
  int32_t level = 0;
  int32_t best_level = 0;
  int32_t experience = 0;
  int32_t remaining = 0;  // experience still needed for the next level
  int32_t extra = 0;
  bool valid = true;
};
struct status_display_t {
  std::array<int32_t, 4> stats{};
  std::array<int32_t, 4> differences{};
  string_t weapon;
  string_t protector;
  string_t accessory;
};
struct action_result_t {
  int32_t code = 0;  // kDone or kRefused
  int32_t amount = 0;
};
constexpr int32_t kDone = 2;
constexpr int32_t kRefused = -1;

using handle_t = std::shared_ptr<void>;
using unit_list_t = std::vector<handle_t>;
struct unit_lists_t {
  unit_list_t first;
  unit_list_t second;
};
using list_t = data::lazy_t<data::inventory_t>;

// A viewer handle as the skill previews give it; `dim` also makes the
// balloon translucent while the handle lives.
struct preview_t {
  handle_t handle;
  bool dim = false;
};

// What lies at the player's cell in a battle: copies of the items there and
// the skill ids of the floor objects there.
struct underfoot_t {
  std::vector<std::shared_ptr<const data::item_t>> items;
  std::vector<int32_t> object_skills;
  bool empty() const { return items.empty() && object_skills.empty(); }
};
using stats_t = data::unit_stats_t;

// One skill of a skill list: its id and the list's byte for it (the
// player's grant flag; for devil skills whether it may be used now).
struct skill_entry_t {
  int32_t skill = 0;
  uint8_t flag = 0;
};
using skill_list_t = std::vector<skill_entry_t>;

class io_t {
 public:
  // What the camp item-menu actions return; the camp defines the values.
  enum result_id : int32_t {};

  virtual ~io_t();
  virtual bool in_battle() = 0;
  virtual void unit_lists(unit_lists_t& out) = 0;
  virtual bool is_ready() = 0;
  virtual bool player_has_passive37();
  // The floor restricts devil skills and repositioning.
  virtual bool floor_flag();
  virtual int32_t active_player() = 0;
  virtual void player_hp(hp_pair_t& out) = 0;
  virtual void player_points(point_pair_t& out) = 0;
  virtual void player_level_info(level_info_t& out) = 0;
  virtual void player_base_stats(stats_t& out) = 0;
  virtual void player_status(status_display_t& out, const data::item_t* candidate, uint8_t compare,
                             int32_t colour) = 0;
  virtual void player_status4(status_display_t& out, const data::item_t* candidate, uint8_t compare,
                              int32_t colour);
  virtual void player_status1(status_display_t& out);
  virtual void battle_valets(unit_list_t& out) = 0;
  virtual int32_t battle_valet_count() = 0;
  virtual void party_states(std::vector<int32_t>& out) = 0;
  // Puts the confirmed party in place of `before`: on the floor in a battle,
  // nothing outside one. Answers a close action (0 outside a battle).
  virtual int32_t apply_party_change(inputter::state_t& input, const std::vector<int32_t>& before,
                                     const std::vector<int32_t>& after);
  virtual void unit_level_pair(point_pair_t& out, int32_t unit_kind) = 0;
  virtual bool unit_present(int32_t unit_id) = 0;
  virtual void player_master_skills(data::master_list_t& out) = 0;
  virtual void devil_info(std::shared_ptr<const info::devilinf_t>& out) = 0;
  virtual void show_marker(handle_t& out) = 0;
  virtual int32_t show_skill_range(handle_t& out, int32_t skill) = 0;
  virtual int32_t show_skill_targets(handle_t& out, int32_t skill, cell_t cell) = 0;
  virtual bool can_use_skill(int32_t skill) = 0;
  virtual int32_t use_skill(int32_t skill, cell_t target) = 0;
  virtual void skill_text(string_t& out, int32_t skill) = 0;
  // The range preview of a skill; outside a battle nothing.
  virtual preview_t skill_preview(data::skill_record_t skill);
  // The preview of an action skill done with an item (`own`: the item's own
  // skill record, or null); outside a battle nothing.
  virtual preview_t item_skill_preview(data::skill_record_t action, data::skill_record_t own);
  // The skill lists of the camp's skill menus: by default the active
  // player's learned grants and the devil grants, each in its order.
  virtual void player_skills(skill_list_t& out);
  virtual void devil_skills(skill_list_t& out);
  // A preview that shows nothing on the floor; outside a battle none.
  virtual handle_t clear_preview();
  // Using a skill from the camp's skill menus (a null record is refused):
  // a close action 0 to 6, or -1. Outside a battle false and -1.
  virtual bool can_use_skill(data::skill_record_t skill);
  virtual int32_t use_skill(data::skill_record_t skill, inputter::state_t& input);
  virtual bool can_use_devil_skill(data::skill_record_t skill);
  virtual int32_t use_devil_skill(data::skill_record_t skill, inputter::state_t& input);
  // Whether the aimed item command `mode` (0 to 2) finds a free or an
  // occupied target; outside a battle false.
  virtual bool aim_targets_free(int32_t index, int32_t mode);
  virtual bool aim_targets_occupied(int32_t index, int32_t mode);
  virtual bool skill_available(int32_t skill) = 0;
  virtual int32_t use_skill2(int32_t skill, cell_t target) = 0;
  virtual bool bag_accepts(const data::item_t& item) = 0;
  virtual int32_t add_to_bag(const data::item_t& item) = 0;
  virtual bool can_move(list_t& list, int32_t index) = 0;
  virtual void take_from_list(action_result_t& out, list_t& list, int32_t index, int32_t count) = 0;
  virtual bool can_change_level(list_t& list, int32_t index, int32_t delta) = 0;
  virtual void change_level(action_result_t& out, list_t& list, int32_t index, int32_t delta) = 0;
  virtual bool cannot_transfer(list_t& destination, list_t& source, int32_t index) = 0;
  virtual int32_t transfer(list_t& destination, list_t& source, int32_t index, int32_t count) = 0;
  virtual bool reserved() = 0;
  virtual bool can_item_action(int32_t index, int32_t kind) = 0;
  virtual bool item_action(int32_t index, int32_t kind) = 0;
  virtual bool can_use_item(int32_t index) = 0;
  virtual int32_t item_use_count(int32_t index);
  virtual bool can_item_special(int32_t index, bool flag) = 0;
  virtual bool can_equip(int32_t index, bool allow_sealed) = 0;
  virtual bool can_unequip(int32_t index, bool allow_sealed) = 0;
  virtual bool can_put_down(int32_t index) = 0;
  virtual int32_t use_item(int32_t index, int32_t ignored, int32_t flag_a, int32_t flag_b) = 0;
  virtual int32_t use_item_on(int32_t index, int32_t target, int32_t user) = 0;
  virtual int32_t use_item_skill(int32_t index, int32_t target, int32_t user) = 0;
  virtual int32_t equip(int32_t index) = 0;
  virtual int32_t unequip(int32_t index) = 0;
  virtual int32_t drop_item(int32_t index, bool& out_flag) = 0;
  virtual bool can_use_item_skill(const request_t* request) = 0;
  virtual bool can_floor_special(const request_t* request) = 0;
  virtual bool can_pick_up(const floor_object_t* object) = 0;
  virtual bool pick_up(floor_object_t* object) = 0;
  virtual bool item_not_bound(int32_t index) = 0;
  virtual bool floor_bag_check(const request_t* request) = 0;
  virtual bool floor_object_at(cell_t cell) = 0;
  virtual int32_t use_floor_object_skill(const request_t* request, cell_t cell, int32_t value,
                                         int32_t kind) = 0;
  virtual int32_t floor_item_action(cell_t cell, int32_t ignored, int32_t value, int32_t kind) = 0;
  virtual int32_t use_skill_at(int32_t skill, cell_t cell, int32_t value) = 0;
  virtual int32_t item_message(const data::item_t& item, int32_t ignored, int32_t value) = 0;
  virtual int32_t item_try(const data::item_t& item, bool& out_flag) = 0;
  virtual int32_t restore_items(const request_t* request, bool& out_flag, int32_t index) = 0;
  virtual int32_t floor_action(int32_t value) = 0;
  virtual int32_t renew_dung2(const request_t* request, cell_t first, cell_t second) = 0;
  virtual void notice(string_t& out, const request_t* request) = 0;
  virtual void log_line(string_t& out) = 0;
  // What lies at the player's feet; nothing outside a battle.
  virtual void underfoot(underfoot_t& out);
  // The underfoot commands on a copy of the item lying there. The operations
  // answer -1 (refused) or a close action 0 to 6, and clear `play_sound`
  // when they played their own sound. Outside a battle: false and -1.
  virtual bool can_use_floor_item(const data::item_t& item);
  virtual bool can_equip_floor_item(const data::item_t& item);
  virtual bool can_act_on_floor_item(const data::item_t& item);
  virtual bool can_pick_up_item(const data::item_t& item);
  virtual bool can_swap_floor_item(const data::item_t& item);
  virtual bool can_use_object_skill(int32_t skill);
  virtual int32_t use_floor_item(const std::shared_ptr<data::item_t>& item, inputter::state_t& input);
  virtual int32_t equip_floor_item(const std::shared_ptr<data::item_t>& item, bool& play_sound,
                                   inputter::state_t& input);
  // `mode` 0 to 2: the three actions on an item (rows 99, 100, 101).
  virtual int32_t act_on_floor_item(const std::shared_ptr<data::item_t>& item, bool& play_sound,
                                    inputter::state_t& input, int32_t mode);
  virtual int32_t pick_up_item(const std::shared_ptr<data::item_t>& item, bool& play_sound);
  virtual int32_t use_object_skill(int32_t skill);
  // The item lying underfoot used through its skill with a chosen parameter,
  // handed to the turn. Outside a battle -1.
  virtual int32_t use_floor_item_skill(const std::shared_ptr<data::item_t>& item, int32_t parameter);

  // The aimed commands on a bag item (rows 99, 100, 101: `mode` 0 to 2).
  // Outside a battle false and -1.
  virtual bool can_aim_item(int32_t index, bool flag);
  virtual int32_t aim_item(int32_t index, inputter::state_t& input, int32_t mode);
  // Using an item on another item of the bag: `before` the target as it was
  // before the use changed it, `target` the target now (null for none). The
  // bag form answers by default as use_item with the two presences; the form
  // for an item lying underfoot refuses outside a battle.
  virtual int32_t use_item_with(int32_t index, inputter::state_t& input, const data::item_t* before,
                                const data::item_t* target);
  virtual int32_t use_floor_item_with(const std::shared_ptr<data::item_t>& item, inputter::state_t& input,
                                      const data::item_t* before, const data::item_t* target);
  // Swapping the item underfoot for the bag item at `index`; clears
  // `play_sound` when it played its own sound. Outside a battle false and -1.
  virtual bool can_swap_item(int32_t index);
  virtual int32_t swap_item(const std::shared_ptr<data::item_t>& item, bool& play_sound, int32_t index);
  // A text shown to the player, and a battle message for the battle log.
  virtual void show_message(const string_t& text);
  virtual void log_message(const battle::message_t& message);
};

}  // namespace plovik::camp
