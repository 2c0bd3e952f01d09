// A camp for the purchase menus (youriki ranks, build-up levels): the growth
// fixture's recorded screen and sounds, with the valet Kuro in the valet
// map, rank prices and requirements, a level price table, an experience
// table and Kuro's master record of ranks mounted as data tables.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../table_archive.h"
#include "camp/facilities/purchase_menu.h"
#include "camp/menus/command_menu.h"
#include "data/level_cost.h"
#include "data/records.h"
#include "growth_fixture.h"

namespace camp_test {

constexpr int32_t kShiro = 0x00000322;
// Youriki rank 1 to 5 skills of Kuro.
constexpr int32_t kRankSkill = 0x10000001;

class purchase_fixture_t : public growth_fixture_t {
 protected:
  void SetUp() override {
    growth_fixture_t::SetUp();
    // Mounting drops the configuration and the texts: both come after it.
    mount_table_archive(home.path(), {{"btMaster", data_test::fld0({ranks(kKuro, 5), ranks(kShiro, 3)})},
                                      {"btLevel", data_test::fld0(experience_table())}});
    plovik::data::reset_level_cost_table();
    auto texts = growth_texts();
    for (auto& [id, text] : purchase_texts()) texts[0][id] = {text};
    texts[1][kShiro] = {"Shiro"};
    for (int32_t n = 0; n < 5; ++n) texts[1][kRankSkill + n] = {"R" + std::to_string(n + 1)};
    test_support::set_battle_texts(texts);
    set_config(999, 50, 10);
    // Ranks: five at most; rank t needs 10t of youriki and rank r to r + 1
    // costs 100(r + 1). Levels: cap 10; level l costs 2000 + 100(20 - l).
    for (int32_t r = 0; r < 5; ++r) {
      set(171 + 2 * (r + 1), 10 * (r + 1));
      set(174 + 2 * r, 100 * (r + 1));
    }
    set(172, 5);
    for (auto [id, value] : {std::pair{6, 10}, {9, 20}, {10, 2000}, {11, 1}, {12, 100}}) set(id, value);
  }
  void TearDown() override {
    unmount_table_archive();
    plovik::data::reset_level_cost_table();
    growth_fixture_t::TearDown();
  }

  static std::map<int32_t, std::string> purchase_texts() {
    return {{67, "Build-up"},
            {79, "Youriki"},
            {162, "+%d levels"},
            {164, "+%d ranks"},
            {189, "Whose level?"},
            {220, "Whose rank?"},
            {222, "At the rank limit"},
            {223, "Too little youriki"},
            {224, "Nobody"},
            {225, "At the level cap"},
            {234, "%s grew"},
            {235, "%s ranked up"},
            {236, "Now level %d"},
            {238, "Learned %s"}};
  }

  static void set(int32_t id, int32_t value) { (*plovik::battle::config().values)[id] = any::CAny(value); }

  // A master record with one rank skill for each rank 1 to `top`.
  static data_test::record_t ranks(int32_t valet, int32_t top) {
    using L = plovik::data::master_layout;
    using E = plovik::data::master_entry_layout;
    data_test::record_t r(L{}, valet);
    for (int32_t n = 0; n < top; ++n) {
      r.set(L::entries, n, E::skill, kRankSkill + n);
      r.set(L::entries, n, E::first_level, int16_t{0x7FFF});
      r.set(L::entries, n, E::end_level, static_cast<int16_t>(n + 1));
    }
    return r;
  }

  // Level l starts at 100l of experience, from level 6 on 400 more: level 5
  // spans 500 to 999, every other level 100.
  static std::vector<data_test::record_t> experience_table() {
    std::vector<data_test::record_t> rows;
    for (int32_t level = 0; level <= 30; ++level)
      rows.push_back(data_test::record_t(plovik::data::level_layout{})
                         .set(plovik::data::level_layout::experience, 100 * level + (level >= 6 ? 400 : 0)));
    return rows;
  }

  static void put_valet_at(int32_t id, int32_t level, int32_t experience = -1) {
    auto& valet = plovik::data::valet_section().for_write()[id];
    valet.unit_id = id;
    valet.level = valet.best_level = level;
    valet.experience = experience >= 0 ? experience : 100 * level + (level >= 6 ? 400 : 0);
  }

  // Opens the list command `command` of the command menu lists.
  std::shared_ptr<plovik::camp::itemlike_menu_t> open_list(
      const plovik::camp::menu_node_t::factory_fn& make) {
    std::shared_ptr<plovik::camp::menu_node_t> made;
    plovik::inputter::state_t input;
    input.accept_input = true;
    command->open_child(input, [&](const chain_t& chain) {
      made = make(chain);
      return made;
    });
    sounds();
    return std::dynamic_pointer_cast<plovik::camp::itemlike_menu_t>(made);
  }

  // Decides row `n` of `list` as its input would: the row must turn green
  // and `sound` play. Answers the submenu of type T now on top, if any.
  template <class T>
  std::shared_ptr<T> decide_row(widget_t& list, int32_t n, const std::string& sound) {
    plovik::inputter::state_t input;
    input.accept_input = true;
    list.on_decided(input, list.text_cell(n), list.item_data(n), false);
    EXPECT_EQ(sounds(), std::vector<std::string>{sound});
    EXPECT_EQ(list.text_cell(n)->colors[0], plovik::camp::kChosenRowColour);
    return std::dynamic_pointer_cast<T>(plovik::camp::camp_menu_stack().back().lock());
  }

  // Runs command `id` of a command menu; answers the list it opened.
  std::shared_ptr<plovik::camp::itemlike_menu_t> run_command(int32_t id) {
    auto menu = plovik::pre_shared::make_pre_shared<plovik::camp::command_menu_t>(*system, chain_t{});
    plovik::inputter::state_t input;
    input.accept_input = true;
    plovik::camp::command_actions().at(id)(*menu, input);
    EXPECT_FALSE(input.accept_input) << "the input is taken";
    return std::dynamic_pointer_cast<plovik::camp::itemlike_menu_t>(
        plovik::camp::camp_menu_stack().back().lock());
  }
};

}  // namespace camp_test
