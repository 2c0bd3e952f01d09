// The sight tests' floor (two rooms joined by a corridor, the first room with
// a second door to the south), the player and the decision logs, and finders
// over the orders a pass made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/battle_options.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/helpers/leave_handling.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/orders.h"
#include "battle/logic/sight/sight.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/player_unit.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "plib/setting.h"
#include "stratum/grid/coordinates.h"
#include "support/battle_fixture.h"

namespace sight_test {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

// Room 1 (index 0) at x 1..3, y 1..3 with doors (4,2) and (2,4); the
// corridor y 2, x 4..8; room 2 (index 1) at x 9..10 with door (8,2).
inline const std::vector<std::string_view> kFloor = {
    "############",  //
    "#111#####22#",  //
    "#111.....22#",  //
    "#111#####22#",  //
    "##.#########",  //
    "##.#########",  //
};

inline int32_t cell(point_t p) { return plovik::stratum::cell_index({p.x, p.y}); }

template <class K>
std::vector<K*> all_of(const act::order_list_t& orders) {
  std::vector<K*> found;
  for (const auto& order : orders)
    if (auto* k = dynamic_cast<K*>(order.get())) found.push_back(k);
  return found;
}

// The pointers live as long as the orders: a temporary list is refused.
template <class K>
std::vector<K*> all_of(act::order_list_t&& orders) = delete;

template <class K>
std::vector<K*> all_of(const act::action_t& action) {
  std::vector<K*> found;
  for (const auto& suborder : action.orders)
    if (auto* k = dynamic_cast<K*>(suborder.get())) found.push_back(k);
  return found;
}

class SightTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    battle::rules_table().decision_log_of = &logic::make_decision_log;
    saved_options_ = battle::battle_options();
    saved_turn_hooks_ = logic::turn_hooks();
    saved_report_hooks_ = logic::condition_report_hooks();
    battle::battle_options().exclamation = &exclamation_;
    ASSERT_TRUE(build_floor(kFloor));
  }
  void TearDown() override {
    battle::battle_options() = saved_options_;
    logic::turn_hooks() = saved_turn_hooks_;
    logic::condition_report_hooks() = saved_report_hooks_;
    BattleTest::TearDown();
  }

  // The player (sight 2, never blind: the test unit's speed record).
  std::shared_ptr<test_unit_t> put_player(point_t at) {
    auto made = put_unit(unit_recipe_t{}.at(at).sides(1, 0));
    player_ = made;
    return made;
  }
  // The game's own player unit, for the entries that take one (sight 2).
  std::shared_ptr<unit::player_unit_t> put_game_player(point_t at) {
    // The player's passives read the bag, which may still hold items of
    // tables an earlier test replaced.
    plovik::data::bag_for_write().clear();
    plovik::data::invalidate_passives();
    auto made = put_player_unit(at);
    player_ = made;
    return made;
  }
  std::shared_ptr<test_unit_t> put_enemy(point_t at) { return put_unit(unit_recipe_t{}.at(at).sides(0, 1)); }
  logic::pc_t& pc() {
    return *std::static_pointer_cast<logic::pc_t>(battle::unit::decision_log_of(*player_));
  }
  logic::ai_t& ai(unit::unit_t& u) {
    return *std::static_pointer_cast<logic::ai_t>(battle::unit::decision_log_of(u));
  }

  // The player steps from where it stands to `to`; the orders of the follow-up.
  act::order_list_t walk(point_t to, bool scope = false, bool force = false) {
    const int32_t from = logic::cell_of(*player_);
    player_->move_to(to.x, to.y);
    act::order_list_t orders;
    logic::after_player_move(orders, *player_, cell(to), from, scope, force);
    return orders;
  }
  // The pass of the player where it stands with its own sight.
  act::order_list_t look(bool scope = false, bool force = false) {
    act::order_list_t orders;
    logic::refresh_sight(orders, *player_, logic::cell_of(*player_), logic::sight_of(*player_), scope, force);
    return orders;
  }

  std::shared_ptr<unit::unit_t> player_;
  int32_t exclamation_value_ = 0;
  setting_t exclamation_{"BtlExclamation", &exclamation_value_, 1, 0, 1};

 private:
  battle::battle_options_t saved_options_;
  logic::turn_hooks_t saved_turn_hooks_;
  logic::condition_report_hooks_t saved_report_hooks_;
};

}  // namespace sight_test
