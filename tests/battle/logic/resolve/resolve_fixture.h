// The resolution tests' fixture: a 9 x 9 room, a line reach of seven cells,
// the player facing north from the bottom row, named battle texts, and the
// player's gauges.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/order_dump.h"
#include "battle/logic/reach/reach_fixture.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/logic/use/skill_rows.h"
#include "battle/unit/player_points.h"
#include "data/script_variables.h"
#include "support/battle_texts.h"

namespace resolve_fixture {

using namespace reach_fixture;
using battle_fixture::record_t;
using battle_fixture::skill_row_t;
using battle_fixture::test_unit_t;
using battle_fixture::unit_recipe_t;
namespace battle = plovik::battle;

constexpr int32_t kLine = 0x22000010;  // seven cells ahead, the first unit
constexpr uint8_t kFoes = 0x20;        // byte 80: relation type 2
constexpr int32_t kSkill = 0x11000060;
constexpr int32_t kPlayerRace = battle_fixture::race_of_size(1);
constexpr int32_t kNamedItem = 0x05000010;  // named "Herb" in the texts

class ResolveTest : public ReachTest {
 protected:
  // Tables, ranges and the floor; the player at (4, 8) facing north.
  // `player_passives` name btPassive rows (of `passives`) the player carries.
  void world(const std::vector<skill_row_t>& skills, const std::vector<record_t>& units = {},
             const std::vector<record_t>& passives = {}, const std::vector<int32_t>& player_passives = {},
             const std::vector<record_t>& conditions = {}) {
    file("btRange", range_document({line_range(kLine, logic::kRangeFirstUnit | logic::kRangeWalkable, 7)}));
    set_tables(passives, conditions, skills, units);
    logic::free_range_table();
    // After the tables: mounting them resets the texts.
    test_support::set_battle_texts(
        {{1, {{kSkill, {"Spark"}}, {kPlayerRace, {"Hero"}}, {kNamedItem, {"Herb"}}}},
         {2, {{153, {"<unit> casts <skill>."}}, {160, {"<unit> uses <item>."}}}}});
    std::vector<std::string> rows(11, std::string(11, '#'));
    for (size_t y = 1; y <= 9; ++y)
      for (size_t x = 1; x <= 9; ++x) rows[y][x] = '1';
    ASSERT_TRUE(build_floor(std::vector<std::string_view>(rows.begin(), rows.end())));
    unit_recipe_t recipe = unit_recipe_t{}.at({4, 8}).facing(0).sides(1, 0);
    for (int32_t id : player_passives) recipe.passive(id);
    player_ = put_unit(recipe);
    plovik::data::set_ivalue(plovik::data::kMaxMp, 50);
    battle::unit::set_player_mp(20);
  }
  std::shared_ptr<test_unit_t> enemy(point_t at) { return put_unit(unit_recipe_t{}.at(at).sides(0, 1)); }
  // A skill row aimed along the line at foes.
  static skill_row_t aimed(int32_t id) { return skill_row_t(id).reach(kLine).flag(80, kFoes); }

  int8_t use(logic::use_t& made) { return logic::run_use(orders_, *player_, made, nullptr, nullptr, false); }
  battle::act::action_t* last_action() {
    return orders_.empty() ? nullptr : dynamic_cast<battle::act::action_t*>(orders_.back().get());
  }

  std::shared_ptr<test_unit_t> player_;
  battle::act::order_list_t orders_;
};

}  // namespace resolve_fixture
