// A camp over a small game for the trade lists: the data tests' tables
// (weapons, a protector, potions and herbs, the configuration) mounted, the
// battle texts the lists read, and the facility the test runs.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../data/game_fixture.h"
#include "camp/menus/item_rows.h"
#include "data/inventory.h"
#include "data/refine_prices.h"
#include "data/script_variables.h"
#include "facility_fixture.h"

namespace camp_test {

// The data tests' game, set up and torn down by hand inside a camp test.
struct game_world_t : game_test::GameTest {
  void TestBody() override {}
  using GameTest::config;
  using GameTest::mount_game;
  using GameTest::SetUp;
  using GameTest::TearDown;
};

// An identified item: a stack of `count_or_owner`, or equipment worn by that
// unit (0 none) at `level`.
inline plovik::data::item_t made(int32_t id, int32_t count_or_owner = 1, int32_t level = 0) {
  plovik::data::item_t item(id, 2);
  item.count_or_owner = count_or_owner;
  if (item.is_equipment()) item.set_level(level);
  return item;
}

class store_fixture_t : public facility_fixture_t {
 protected:
  void SetUp() override {
    facility_fixture_t::SetUp();
    world.SetUp();
    // Refine prices 100 (each step up to level 0), then 200, 300, 400, 500
    // and a free last level 5.
    world.config[9] = 5;
    world.config[10] = 100;
    world.config[11] = 1.0;
    world.config[12] = 100;
    world.mount_game();
    plovik::data::reset_refine_price_table();
    test_support::set_battle_texts({{0,
                                     {{57, {"Back", "back help"}},
                                      {58, {"Refine"}},
                                      {61, {"Entrust"}},
                                      {62, {"Withdraw"}},
                                      {63, {"Deliveries"}},
                                      {154, {"not enough money"}},
                                      {157, {"cannot refine this"}},
                                      {158, {"at the last level"}},
                                      {162, {"+%d"}},
                                      {174, {"nothing"}},
                                      {186, {"%s bag %u/%u"}},
                                      {187, {"%s storage %u/%u"}},
                                      {226, {"only weapons"}}}}});
    sounds();
  }
  void TearDown() override {
    facility_fixture_t::TearDown();
    world.TearDown();
    plovik::data::reset_refine_price_table();
  }

  static void set_money(int32_t amount) { plovik::data::set_ivalue(plovik::data::kMoney, amount); }
  static int32_t money() { return plovik::data::get_ivalue(plovik::data::kMoney); }

  // The sounds heard since the last call, the trade sound included.
  static std::vector<std::string> sounds() {
    std::vector<std::string> names;
    for (const char* name : {"se001", "se002", "se003", "se087"})
      if (!ClaimSoundName(name)) names.push_back(name);
    ClearSoundNames();
    return names;
  }

  // The list on top of the camp, if it is an item-like list.
  static std::shared_ptr<camp::itemlike_menu_t> top_list() {
    auto& stack = camp::camp_menu_stack();
    return stack.empty() ? nullptr : std::dynamic_pointer_cast<camp::itemlike_menu_t>(stack.back().lock());
  }
  // Opens the command `id`'s list from the command menu.
  std::shared_ptr<camp::itemlike_menu_t> open_command(camp::command_menu_t& commands, int32_t id) {
    decide(commands, id);
    return top_list();
  }
  // Decides the row of the list holding the item at `index` of its list.
  static void decide_item(camp::itemlike_menu_t& list, int32_t index) {
    menu2::CMenu2Item* cell = nullptr;
    const any::CAny* found = nullptr;
    list.widget->for_each_item([&](any::CAny& value, menu2::CMenu2Item& text, menu2::CMenu2Item*) {
      const auto* row = value.get_if<camp::row_value_t>();
      const auto* held = row ? dynamic_cast<const camp::item_data_t::holding_t*>(row->first.get()) : nullptr;
      if (!held || held->held_index() != index) return true;
      cell = &text;
      found = &value;
      return false;
    });
    ASSERT_NE(found, nullptr) << "no row for index " << index;
    plovik::inputter::state_t input;
    input.accept_input = true;
    const any::CAny value = *found;  // deciding may rebuild the list
    list.decide(*cell, value, input, false);
  }
  // The item ids and colours of the item rows of a list, as "id colour".
  static std::vector<std::string> item_rows(camp::itemlike_menu_t& list) {
    std::vector<std::string> out;
    list.widget->for_each_item([&](any::CAny& value, menu2::CMenu2Item&, menu2::CMenu2Item*) {
      const auto* row = value.get_if<camp::row_value_t>();
      const auto* item = row ? dynamic_cast<const camp::item_data_t*>(row->first.get()) : nullptr;
      if (item) {
        char text[32];
        std::snprintf(text, sizeof text, "%08X %08X", static_cast<unsigned>(item->item.id),
                      row->first->colour(row->second));
        out.push_back(text);
      }
      return true;
    });
    return out;
  }
  // A list's entries as "id x count" (1 for equipment).
  static std::vector<std::string> contents(const plovik::data::inventory_t& list) {
    std::vector<std::string> out;
    for (const auto& item : list) {
      char text[32];
      std::snprintf(text, sizeof text, "%08X x%d", static_cast<unsigned>(item.id),
                    item.is_equipment() ? 1 : item.count());
      out.push_back(text);
    }
    return out;
  }

  game_world_t world;
};

}  // namespace camp_test
