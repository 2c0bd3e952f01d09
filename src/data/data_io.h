// The game-state interface on the global game state, for the camp and every
// scene outside a battle. Stateless: one instance serves everyone; the
// battle-floor operations refuse.
#pragma once

#include <memory>

#include "data/camp_io.h"

namespace plovik::data {

// Answers are worked out from the global state at each call and nothing is cached here, so a
// change made elsewhere shows up on the next query. Methods that take a list work on the list they
// are given, which need not be the bag. The inline overrides need no state: queries say no,
// actions refuse, and output lists come back empty.
class io_t : public camp::io_t {
 public:
  // A fixed answer, which callers can use to tell this implementation from one that runs a battle.
  bool in_battle() override { return false; }
  void unit_lists(camp::unit_lists_t& out) override;
  // There is nothing to wait for, so callers may query straight away.
  bool is_ready() override { return true; }
  int32_t active_player() override;
  void player_hp(camp::hp_pair_t& out) override;
  void player_points(camp::point_pair_t& out) override;
  void player_level_info(camp::level_info_t& out) override;
  void player_base_stats(camp::stats_t& out) override;
  void player_status(camp::status_display_t& out, const item_t* candidate, uint8_t compare,
                     int32_t colour) override;
  // Clears the list so that it agrees with battle_valet_count, which reports 0.
  void battle_valets(camp::unit_list_t& out) override { out.clear(); }
  int32_t battle_valet_count() override { return 0; }
  void party_states(std::vector<int32_t>& out) override { out.clear(); }
  void unit_level_pair(camp::point_pair_t& out, int32_t unit_kind) override;
  // Without a battle no unit stands on a floor, so the answer is no for whatever number is passed.
  bool unit_present(int32_t) override { return false; }
  void player_master_skills(master_list_t& out) override;
  void devil_info(std::shared_ptr<const info::devilinf_t>& out) override;
  void show_marker(camp::handle_t& out) override;
  int32_t show_skill_range(camp::handle_t& out, int32_t skill) override;
  int32_t show_skill_targets(camp::handle_t& out, int32_t skill, camp::cell_t cell) override;
  using camp::io_t::can_use_skill;
  using camp::io_t::use_skill;
  // Declaring this overload hides the base class versions that take a skill record. The using
  // lines above bring them back, so both forms can be called on this class.
  bool can_use_skill(int32_t) override { return false; }
  // Agrees with can_use_skill: a caller that skips the query is refused here.
  int32_t use_skill(int32_t, camp::cell_t) override { return camp::kRefused; }
  void skill_text(string_t& out, int32_t skill) override;
  bool skill_available(int32_t) override { return false; }
  int32_t use_skill2(int32_t, camp::cell_t) override { return camp::kRefused; }
  bool bag_accepts(const item_t& item) override;
  int32_t add_to_bag(const item_t& item) override;
  bool can_move(camp::list_t& list, int32_t index) override;
  void take_from_list(camp::action_result_t& out, camp::list_t& list, int32_t index, int32_t count) override;
  bool can_change_level(camp::list_t& list, int32_t index, int32_t delta) override;
  void change_level(camp::action_result_t& out, camp::list_t& list, int32_t index, int32_t delta) override;
  bool cannot_transfer(camp::list_t& destination, camp::list_t& source, int32_t index) override;
  int32_t transfer(camp::list_t& destination, camp::list_t& source, int32_t index, int32_t count) override;
  bool reserved() override { return false; }
  bool can_item_action(int32_t, int32_t) override { return false; }
  // Reports failure as false, unlike the integer actions, which return kRefused.
  bool item_action(int32_t, int32_t) override { return false; }
  bool can_use_item(int32_t index) override;
  bool can_item_special(int32_t, bool) override { return false; }
  bool can_equip(int32_t index, bool allow_sealed) override;
  bool can_unequip(int32_t index, bool allow_sealed) override;
  bool can_put_down(int32_t) override { return false; }
  int32_t use_item(int32_t index, int32_t ignored, int32_t flag_a, int32_t flag_b) override;
  int32_t use_item_on(int32_t, int32_t, int32_t) override { return camp::kRefused; }
  int32_t use_item_skill(int32_t, int32_t, int32_t) override { return camp::kRefused; }
  int32_t equip(int32_t index) override;
  int32_t unequip(int32_t index) override;
  // The bool reference is not written, so its value after the call is the one the caller put in.
  int32_t drop_item(int32_t, bool&) override { return camp::kRefused; }
  bool can_use_item_skill(const camp::request_t*) override { return false; }
  bool can_floor_special(const camp::request_t*) override { return false; }
  bool can_pick_up(const camp::floor_object_t*) override { return false; }
  bool pick_up(camp::floor_object_t*) override { return false; }
  // Says no without looking at the item, even for an index outside the bag.
  bool item_not_bound(int32_t) override { return false; }
  bool floor_bag_check(const camp::request_t*) override { return false; }
  bool floor_object_at(camp::cell_t) override { return false; }
  // Neither the request nor the cell is read, so a null request does no harm here.
  int32_t use_floor_object_skill(const camp::request_t*, camp::cell_t, int32_t, int32_t) override {
    return camp::kRefused;
  }
  int32_t floor_item_action(camp::cell_t, int32_t, int32_t, int32_t) override { return camp::kRefused; }
  int32_t use_skill_at(int32_t, camp::cell_t, int32_t) override { return camp::kRefused; }
  int32_t item_message(const item_t&, int32_t, int32_t) override { return camp::kRefused; }
  int32_t item_try(const item_t&, bool&) override { return camp::kRefused; }
  int32_t restore_items(const camp::request_t*, bool&, int32_t) override { return camp::kRefused; }
  int32_t floor_action(int32_t) override { return camp::kRefused; }
  // Returns a plain 0 rather than kRefused and changes nothing.
  int32_t renew_dung2(const camp::request_t*, camp::cell_t, camp::cell_t) override { return 0; }
  // The text comes by mutable reference but is left unchanged, and the request is not read.
  void notice(string_t&, const camp::request_t*) override {}
  void log_line(string_t&) override {}

  // The party passives' stat bonus on `base`.
  virtual void passive_stat_bonus(camp::stats_t& out, const camp::stats_t& base);
  // Answers yes without consulting the passives. It is virtual, so a derived class can put a real
  // lookup in its place.
  virtual bool player_has_passive107() { return true; }
};

// The shared instance.
std::shared_ptr<io_t> make_data_io();

}  // namespace plovik::data
