// The theft tests' fixture: a small room with the player, a valet and real
// enemies that carry items and money, item records of the theft
// categories, the messages the kinds log, a configuration written by the
// test, and an act action with participants for calling a kind directly.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../data/game_fixture.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/theft/theft_kinds.h"
#include "battle/logic/use/action_base.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/use.h"
#include "battle/unit/enemy_unit.h"
#include "data/battle/btConfig.h"
#include "data/inventory.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "support/battle_fixture.h"
#include "support/battle_texts.h"

namespace theft_fixture {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
using config_t = std::map<size_t, game_test::config_value_t>;
using item_t = plovik::data::item_t;

constexpr int32_t kFoeRace = 0x01000700;
constexpr int32_t kSpecialRace = 0x01000701;  // +72 bit 1: takes only the special category
constexpr int32_t kPalRace = 0x01000702;      // the valet's race
// Items of the theft categories.
constexpr int32_t kHerb = 0x02000100;     // type 6, 0x21000040: weight 10
constexpr int32_t kPebble = 0x02000101;   // type 6, 0x21000062: weight 1
constexpr int32_t kTrinket = 0x02000102;  // type 6, no category: weight 0
constexpr int32_t kGem = 0x02000103;      // type 6, 0x21000060: the special category
constexpr int32_t kSword = 0x03000100;    // type 7, 0x21000020
constexpr int32_t kGuard = 0x24000300;    // passive 12: nothing can be stolen or taken

// Orders rows by their id (the first word), as the tables are looked up.
inline bool by_id(const record_t& a, const record_t& b) {
  int32_t x = 0, y = 0;
  std::memcpy(&x, a.bytes().data(), sizeof x);
  std::memcpy(&y, b.bytes().data(), sizeof y);
  return x < y;
}

inline record_t item_row(int32_t id, int32_t type, int32_t category) {
  using L = plovik::data::unit_layout;
  record_t r = race_row(id, 1, type);
  r.set(L::category, category).set(L::stack_limit_or_weapon_kind, 9).set(L::initial_stack, 2);
  return r;
}

class TheftTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    using L = plovik::data::unit_layout;
    // Byte 70 bit 7 keeps new enemies from carrying a random item.
    record_t foe = race_row(kFoeRace, 1);
    foe.set(L::flags, uint8_t{0x80}, 2);
    record_t special = race_row(kSpecialRace, 1);
    special.set(L::flags, uint8_t{0x80}, 2).set(L::flags, uint8_t{0x02}, 4);
    std::vector<record_t> units = {foe,
                                   special,
                                   race_row(kPalRace, 1),
                                   item_row(kHerb, 6, 0x21000040),
                                   item_row(kPebble, 6, 0x21000062),
                                   item_row(kTrinket, 6, 0),
                                   item_row(kGem, 6, 0x21000060),
                                   item_row(kSword, 7, 0x21000020)};
    units.insert(units.end(), extra_units_.begin(), extra_units_.end());
    std::stable_sort(units.begin(), units.end(), &by_id);
    file("btDropped", data_test::fld0(drops_));
    std::vector<record_t> passives = {passive_row(kGuard, 12)};
    passives.insert(passives.end(), extra_passives_.begin(), extra_passives_.end());
    set_tables(passives, {}, {}, units);
    set_config({});
    set_texts();
    ASSERT_TRUE(build_floor({"#######", "#11111#", "#11111#", "#11111#", "#######"}));
    logic::register_decision_log_services(battle::rules_table());
    player_ = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
    pal_ = put_unit(unit_recipe_t{}.race(kPalRace).at({2, 1}).sides(2, 0));
    plovik::data::set_ivalue(plovik::data::kMoney, 0);
  }

  // The configuration: the test's values over the defaults the kinds and the bag read.
  void set_config(config_t values) {
    for (const auto& [id, value] : game_test::default_config()) values.try_emplace(id, value);
    values.try_emplace(8, 99999999);
    values.try_emplace(24, 0.2);
    values.try_emplace(76, 0.1);
    file("btConfig", game_test::config_document(values));
    // The tables stay loaded: the units' records keep pointing into them.
    mount();
    battle::reset_config();
    set_texts();
  }

  static void set_texts() {
    test_support::set_battle_texts({{1,
                                     {{race_of_size(1), {"Hero"}},
                                      {kFoeRace, {"Imp"}},
                                      {kSpecialRace, {"Magpie"}},
                                      {kPalRace, {"Pal"}},
                                      {kHerb, {"Herb"}},
                                      {kPebble, {"Pebble"}},
                                      {kGem, {"Gem"}},
                                      {kSword, {"Sword"}}}},
                                    {2,
                                     {{111, {"Robbed of <item>"}},
                                      {194, {"Got <item>"}},
                                      {224, {"<unit> found nothing"}},
                                      {270, {"Gained <num>"}},
                                      {271, {"Lost <num>"}},
                                      {272, {"<unit> took nothing"}},
                                      {177, {"<unit> lost <str>"}},
                                      {178, {"<unit> gave up <str>"}}}}});
  }

  // A new enemy of the race at the cell.
  std::shared_ptr<battle::unit::enemy_unit_t> add_enemy(point_t cell, int32_t race = kFoeRace,
                                                        uint8_t foe = 1) {
    battle::unit::unit_init_t init = battle::unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), plovik::data::find_unit_record(race), cell.x, cell.y, 4,
        type_of_sides(0, foe), {1u, 2u, 3u, 4u});
    init.made_new = true;
    init.start_level = 1;
    auto made = std::make_shared<battle::unit::enemy_unit_t>(init);
    mode_->units[made->id()] = made;
    return made;
  }

  // A row of the code; integer parameters 0 to 2 hold the cost rule: kind 0
  // a fixed amount (at least 1), kind 2 none.
  data::skill_record_t row(int32_t code, int32_t amount = 0, int32_t cost_kind = 0) {
    return skill(skill_row_t(0x11000100).effect(code).param(0, cost_kind).param(1, amount));
  }

  // An act action of the row by `thief` with participants for it and the
  // target, the target's subject hit (state 2).
  void begin(data::skill_record_t made, const std::shared_ptr<battle::unit::unit_t>& thief,
             const std::shared_ptr<battle::unit::unit_t>& target) {
    act_ = std::make_shared<battle::act::action_t>(battle::act::user_t(*thief, false, false), nullptr, true,
                                                   made, data::skill_record_t{});
    user_ = std::make_unique<logic::participant_t>(thief);
    target_ = target == thief ? nullptr : std::make_unique<logic::participant_t>(target);
    use_ = std::make_unique<logic::use_t>(made, std::weak_ptr<battle::unit::unit_t>{}, 0);
    kind_ = logic::make_theft_kind(act_.get(), user_.get(), use_.get(), made, {});
    ASSERT_NE(kind_, nullptr);
    subject_ = &logic::subject_of(*act_, *target);
    subject_->hit = 2;
  }
  logic::participant_t& target() { return target_ ? *target_ : *user_; }
  bool apply() { return kind_->apply(*subject_, target()); }
  bool is_hit() { return dynamic_cast<logic::has_is_hit_t&>(*kind_).is_hit(target()); }
  template <class Kind>
  Kind& kind() {
    return dynamic_cast<Kind&>(*kind_);
  }

  std::vector<std::string> logged() const {
    std::vector<std::string> out;
    for (const auto& sub : act_->orders)
      if (auto* line = dynamic_cast<battle::act::show_log_t<0>*>(sub.get()))
        out.emplace_back(line->text.c_str());
    return out;
  }

  static void fill_bag(std::vector<item_t> items) { plovik::data::bag_for_write().items = std::move(items); }
  static item_t stack(int32_t id, int32_t count) {
    item_t item(id, 2);
    item.set_count(count);
    return item;
  }
  // Equipment worn by `owner` (0: not worn), sealed or not.
  static item_t equipment(int32_t id, int32_t owner, bool sealed) {
    item_t item(id, 2);
    item.count_or_owner = owner;
    if (sealed) item.flags |= plovik::data::kItemSealed;
    return item;
  }
  static int32_t money() { return plovik::data::get_ivalue(plovik::data::kMoney); }

  // Further unit records, passive rows (sorted) and drop rows a test's fixture adds before the
  // tables are written.
  std::vector<record_t> extra_units_;
  std::vector<record_t> extra_passives_;
  std::vector<record_t> drops_;
  std::shared_ptr<test_unit_t> player_;
  std::shared_ptr<test_unit_t> pal_;
  std::shared_ptr<battle::act::action_t> act_;
  std::unique_ptr<logic::participant_t> user_;
  std::unique_ptr<logic::participant_t> target_;
  std::unique_ptr<logic::use_t> use_;
  logic::kind_ptr kind_;
  battle::act::subject_t* subject_ = nullptr;
};

}  // namespace theft_fixture
