// Falls to settle: real enemies of chosen sides, level and purse, a player
// whose experience grants are recorded, a configuration written by the test
// and hooks that write what they are told into one transcript.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../data/game_fixture.h"
#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/unit_types.h"
#include "battle/unit/valet_unit.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "support/battle_fixture.h"
#include "support/battle_texts.h"

namespace defeat_fixture {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
using config_t = std::map<size_t, game_test::config_value_t>;

// Unit records: every enemy race lies off the random item rule (+70 bit 0x80).
constexpr int32_t kFoeRace = 0x01000700;
constexpr int32_t kBlockerRace = 0x01000701;  // +70 bit 1
constexpr int32_t kKillerRace = 0x01000702;
constexpr int32_t kPotion = 0x02000100;  // an item of type 6
constexpr float kFoeWorth = 10.0f;       // the foe's base experience (+60)

// A unit whose experience grants are recorded: each grant moves it up by
// `levels_per_grant` levels (its base level too) and its maximum HP by 10
// per level, up to its cap.
class growing_unit_t : public test_unit_t {
 public:
  using test_unit_t::test_unit_t;
  int32_t base_level() override { return level_value; }
  int32_t level_cap() override { return cap; }
  double max_hp() override { return 100.0 + 10.0 * (level_value - 1); }
  unit::level_result_t add_exp(int32_t amount) override {
    grants.push_back(amount);
    const int32_t before = level_value;
    level_value = std::min(cap, level_value + levels_per_grant);
    if (level_value == before) return {};
    return {2, before, level_value};
  }
  int32_t fix_exp(int32_t reset) override {
    fixed.push_back(reset);
    return level_value;
  }
  int set_hp(double value, bool, double) override {
    hp_value = value;
    return 0;
  }

  std::vector<int32_t> grants;
  std::vector<int32_t> fixed;
  int32_t levels_per_grant = 0;
  int32_t cap = 99;
};

class DefeatTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({}, {}, {}, races());
    set_config({});
    plovik::data::ivalue_section().reset();
    plovik::data::set_dung2(nullptr);
    plovik::data::kill_set().reset();
    plovik::data::active_valets().reset();
    plovik::data::result_section().reset();
    // Experience counts at its full worth on this difficulty.
    difficulty_.set(plovik::data::difficulty_layout::factor, 1.0f, 2);
    mode_->difficulty =
        plovik::data::difficulty_record_t(reinterpret_cast<const uint8_t*>(difficulty_.bytes().data()));
  }
  void TearDown() override {
    logic::defeat_links() = {};
    plovik::data::set_dung2(nullptr);
    BattleTest::TearDown();
  }

  static std::vector<record_t> races() {
    using L = plovik::data::unit_layout;
    auto race = [](int32_t id, uint8_t byte70) {
      record_t r = race_row(id, 1);
      r.set(L::flags, byte70, 2).set(L::fourth_amount, kFoeWorth);
      return r;
    };
    return {race(kFoeRace, 0x80), race(kBlockerRace, 0x82), race(kKillerRace, 0x80), race_row(kPotion, 1, 6)};
  }

  // The configuration: what the test gives over the values the units and
  // the settlement read at their defaults.
  void set_config(config_t values) {
    const config_t defaults = {{8, 99999999}, {20, 0.5},  {21, 0.5},  {22, 1.0}, {23, 1.0},
                               {24, 0.2},     {26, 0.1},  {27, 0.4},  {41, 0.0}, {75, 2},
                               {97, 1.0},     {121, 0.0}, {138, 0.1}, {139, 1},  {162, 999}};
    for (const auto& [id, value] : defaults) values.try_emplace(id, value);
    file("btConfig", game_test::config_document(values));
    mount();
    plovik::data::reset_all_tables();
    plovik::battle::reset_config();
  }

  // A new enemy of the race at the cell, with its side bytes and level.
  std::shared_ptr<unit::enemy_unit_t> add_enemy(uint8_t foe, point_t cell = {4, 4}, int32_t race = kFoeRace,
                                                int32_t level = 1) {
    unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                          plovik::data::find_unit_record(race), cell.x,
                                                          cell.y, 2, type_of_sides(0, foe), {1u, 2u, 3u, 4u});
    init.made_new = true;
    init.start_level = level;
    auto made = std::make_shared<unit::enemy_unit_t>(init);
    mode_->units[made->id()] = made;
    return made;
  }
  // The player, whose grants are recorded.
  std::shared_ptr<growing_unit_t> add_player(double hp = 100.0) {
    const unit::unit_init_t init = unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), plovik::data::find_unit_record(race_of_size(1)), 2, 2, 4,
        type_of_sides(1, 0), {1u, 2u, 3u, 4u});
    auto made = std::make_shared<growing_unit_t>(init);
    made->hp_value = hp;
    mode_->units[made->id()] = made;
    mode_->player_ref.reset();
    return made;
  }

  // A valet of the race (its valet id) entered in the turn order under `order`.
  std::shared_ptr<unit::valet_unit_t> add_valet(int32_t race, uint32_t order, double hp) {
    unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                          plovik::data::find_unit_record(race), 1 + order, 1,
                                                          0, unit::type_word::kValet, {1u, 2u, 3u, 4u});
    init.valet_order = order;
    auto valet = std::make_shared<unit::valet_unit_t>(init);
    plovik::data::status().entry(race).hp = hp;
    mode_->units[valet->id()] = valet;
    mode_->add_valet(valet);
    return valet;
  }

  // Hooks that write one line per report into `transcript`.
  logic::defeat_hooks_t recording_hooks() {
    logic::defeat_hooks_t hooks;
    auto line = [this](std::string text) { transcript.push_back(std::move(text)); };
    hooks.experience = [line](unit::unit_t& gainer, unit::unit_t& enemy, int32_t amount) {
      line("experience " + std::to_string(gainer.id()) + " from " + std::to_string(enemy.id()) + " " +
           std::to_string(amount));
    };
    hooks.level = [line](unit::unit_t& unit, const logic::level_change_t& change, int32_t old_level) {
      line("level " + std::to_string(unit.id()) + " code " + std::to_string(change.code) + " " +
           std::to_string(change.previous_best) + "->" + std::to_string(change.best) + " old " +
           std::to_string(old_level));
    };
    hooks.dp = [line](int32_t amount) { line("dp " + std::to_string(amount)); };
    hooks.money = [line](unit::unit_t&, int32_t amount) { line("money " + std::to_string(amount)); };
    hooks.youriki = [line](unit::unit_t&, int32_t amount) { line("youriki " + std::to_string(amount)); };
    hooks.dropped = [line](unit::unit_t&, const plovik::battle::entry_t& item) {
      line("dropped " + std::to_string(item.object ? item.object->race_id() : 0));
    };
    hooks.held_unit = [line](int32_t id, int32_t second, int32_t level) {
      line("held " + std::to_string(id) + " " + std::to_string(second) + " " + std::to_string(level));
    };
    return hooks;
  }

  std::vector<std::string> transcript;
  record_t difficulty_{plovik::data::difficulty_layout{}, 1};
};

}  // namespace defeat_fixture
