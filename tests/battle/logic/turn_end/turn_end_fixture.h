// A floor for the turn-end pass: the battle rules registered, the
// configuration the pass reads at the game's defaults, a difficulty whose
// keep-1-HP flag a test may set, and passive rows that give a held
// condition a per-turn HP effect.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../data/game_fixture.h"
#include "battle/logic/orders/order_dump.h"
#include "battle/logic/turn_end/turn_end.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/player_points.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_types.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/script_variables.h"
#include "support/battle_fixture.h"
#include "support/battle_texts.h"

void register_battle_logic();

namespace turn_end_fixture {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;
using config_t = std::map<size_t, game_test::config_value_t>;

// Held conditions whose rows carry the effects under test.
constexpr int32_t kPlain = 0x24000030;   // an ordinary condition
constexpr int32_t kSticky = 0x24000001;  // its loss has its own text
constexpr int32_t kBoost = 0x24000031;   // a condition granting kind-44 scaling

// The texts the reports write, "<num>" kept visible.
inline const test_support::battle_texts_t& report_texts() {
  static const test_support::battle_texts_t texts = {{2,
                                                      {{23, {"<unit> loses <num>"}},
                                                       {24, {"<unit> sticky <num>"}},
                                                       {26, {"<unit> gains <num>"}},
                                                       {206, {"<unit> sticky gain <num>"}},
                                                       {139, {"<unit> falls"}},
                                                       {140, {"<unit> is beaten"}}}}};
  return texts;
}

class TurnEndTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    saved_hooks_ = logic::turn_end_hooks();
    register_battle_logic();
    set_config({});
    plovik::data::set_status(nullptr);
    plovik::data::set_dung2(nullptr);
    plovik::data::set_dungeon(nullptr);
    plovik::data::ivalue_section().reset();
    plovik::data::result_section().reset();
    // The party's passive set is built from the bag, which earlier tests may have filled.
    plovik::data::bag_section().reset();
    plovik::data::invalidate_passives();
    test_support::set_battle_texts(report_texts());
    ASSERT_TRUE(build_floor({"########", "#111111#", "#111111#", "#111111#", "########"}));
  }
  void TearDown() override {
    logic::turn_end_hooks() = saved_hooks_;
    plovik::data::set_status(nullptr);
    plovik::data::set_dung2(nullptr);
    plovik::data::set_dungeon(nullptr);
    plovik::data::invalidate_passives();
    BattleTest::TearDown();
  }

  // The values the pass reads, at the game's defaults unless given.
  void set_config(config_t values) {
    const config_t defaults = {{3, 100},  {24, 0.2},   {83, 0.05}, {84, 20},  {86, 0.0},
                               {87, 200}, {88, 200.0}, {89, 1.0},  {90, 0.5}, {91, 10000}};
    for (const auto& [id, value] : defaults) values.try_emplace(id, value);
    file("btConfig", game_test::config_document(values));
    mount();
    plovik::data::reset_all_tables();
    plovik::battle::reset_config();
  }

  // Tables in which each listed condition holds one row of the kind with
  // the value, read alike by allies (+32) and foes (+36).
  struct effect_row_t {
    int32_t condition;
    int32_t kind;
    float value;
    int32_t second = 0;
  };
  void set_effects(const std::vector<effect_row_t>& rows) {
    std::vector<record_t> passives;
    std::vector<record_t> conditions;
    for (const effect_row_t& row : rows) {
      passives.push_back(
          passive_row(row.condition, row.kind, row.condition, row.value, row.value, row.second));
      conditions.push_back(condition_row(row.condition));
    }
    set_tables(passives, conditions);
    set_config({});
    test_support::set_battle_texts(report_texts());
  }

  // Keeps allied units at 1 HP, as some difficulties do.
  void keep_one_hp() {
    difficulty_.set(plovik::data::difficulty_layout::flag_byte, 0x04);
    mode_->difficulty =
        plovik::data::difficulty_record_t(reinterpret_cast<const uint8_t*>(difficulty_.bytes().data()));
  }

  std::shared_ptr<unit::player_unit_t> add_player() {
    const unit::unit_init_t init = unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), plovik::data::find_unit_record(race_of_size(1)), 2, 2, 4,
        unit::type_word::kPlayer, {1u, 2u, 3u, 4u});
    auto made = std::make_shared<unit::player_unit_t>(init);
    mode_->units[made->id()] = made;
    mode_->player_ref.reset();
    return made;
  }

  // The dump lines of the orders of one kind.
  static std::vector<std::string> lines_of(const act::order_list_t& orders, const std::string& kind) {
    std::vector<std::string> out;
    for (const auto& order : orders) {
      const std::string line = act::dump_order(*order);
      if (line.rfind(kind, 0) == 0) out.push_back(line);
    }
    return out;
  }

  record_t difficulty_{plovik::data::difficulty_layout{}, 1};

 private:
  logic::turn_end_hooks_t saved_hooks_;
};

}  // namespace turn_end_fixture
