// The act action record as built (player area, motion flag, living units),
// its suborders' order, and the target forms of orders made for units.
#include "battle/logic/orders/act_action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/order_dump.h"
#include "battle/logic/orders/unit_orders.h"
#include "support/battle_fixture.h"

namespace act_action_test {
namespace {

using namespace battle_fixture;
namespace act = plovik::battle::act;

constexpr int32_t kSkipPassive = 0x24000301;  // a passive of kind 29
// This passive has a row of its own with kind 7, so a player carrying it fails the test on the
// kind and not because the row is absent.
constexpr int32_t kOtherPassive = 0x24000302;

class ActActionTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({passive_row(kSkipPassive, act::action_t::kSkipMotionPassive), passive_row(kOtherPassive, 7)});
    // The open cells are x 1 to 6 and y 1 to 2. A failed assertion here keeps the test body from
    // running on a missing floor.
    ASSERT_TRUE(build_floor({"########", "#111111#", "#111111#", "########"}));
  }

  std::shared_ptr<act::action_t> act_of(unit::unit_t& user, const skill_row_t& row,
                                        const skill_row_t* override_row = nullptr) {
    // Without an override the action gets a default-constructed record, which is how it can tell
    // that the row's own flags count. The result is shared because an order list holds its actions
    // by shared pointer.
    return std::make_shared<act::action_t>(act::user_t(user, false, false), nullptr, false, skill(row),
                                           override_row ? skill(*override_row) : data::skill_record_t{});
  }
};

TEST_F(ActActionTest, ABattleWithoutPlayerLeavesThePlayerAreaUnsetAndTheMotion) {
  auto enemy = put_unit(unit_recipe_t{}.at({2, 1}));
  const auto action = act_of(*enemy, skill_row_t(1).flag(82, 0x06));
  // Four times INT_MIN marks the area as unset, which no placed unit's area can be confused with.
  // The row does carry both skip bits (0x06), yet the motion stays 1 below because there is no
  // player whose passive could be found.
  EXPECT_EQ(action->player_area, (act::area4_t{INT_MIN, INT_MIN, INT_MIN, INT_MIN}));
  EXPECT_EQ(action->camera_allowed, 1);
  EXPECT_EQ(action->system, mode_.get());
  EXPECT_EQ(action->aim->user, enemy->id());
  EXPECT_EQ(action->aim->object, nullptr);
  EXPECT_TRUE(action->valets.empty());
  EXPECT_TRUE(action->orders.empty());
  EXPECT_EQ(action->origin_area, enemy->area()) << "the user's area until the resolution aims";
}

TEST_F(ActActionTest, TheMotionIsSkippedOnlyForAFlaggedRowAndThePlayersPassive) {
  // Either bit 1 or bit 2 of byte 82 is enough; 0xF9 is every bit except those two. An override
  // replaces the row's byte and is not merged with it: row 0x06 with override 0x00 keeps the
  // motion, row 0x00 with override 0x02 skips it.
  const struct {
    const char* name;
    uint8_t row_bits, override_bits;
    bool with_override;
    int32_t passive;
    uint8_t motion;
  } cases[] = {
      {"bit 1", 0x02, 0, false, kSkipPassive, 0},
      {"bit 2", 0x04, 0, false, kSkipPassive, 0},
      {"other bits", 0xF9, 0, false, kSkipPassive, 1},
      {"no such passive", 0x06, 0, false, kOtherPassive, 1},
      {"the override is tested", 0x06, 0x00, true, kSkipPassive, 1},
      {"the override's bit", 0x00, 0x02, true, kSkipPassive, 0},
  };
  for (const auto& c : cases) {
    // The player of the previous case has to go first, or its passive and area could decide the
    // next case.
    mode_->units.clear();
    auto player = put_unit(unit_recipe_t{}.at({3, 2}).size(2).sides(1, 0).passive(c.passive));
    auto enemy = put_unit(unit_recipe_t{}.at({1, 1}));
    // The override row is built for every case but handed over only when the case asks for it, so
    // its zero byte in the first four cases has no effect.
    const skill_row_t override_row = skill_row_t(2).flag(82, c.override_bits);
    const auto action =
        act_of(*enemy, skill_row_t(1).flag(82, c.row_bits), c.with_override ? &override_row : nullptr);
    EXPECT_EQ(action->camera_allowed, c.motion) << c.name;
    // The far corner is exclusive: a unit of size 2 at (3, 2) reaches to 3 + 2 = 5 and 2 + 2 = 4.
    EXPECT_EQ(action->player_area, (act::area4_t{3, 2, 5, 4})) << c.name;
    // The override row has id 2, so an id of 1 shows that it supplies the flags without taking the
    // place of the action's skill.
    EXPECT_EQ(action->skill.view().id(), 1) << "a copy of the row";
  }
}

TEST_F(ActActionTest, SubordersKeepTheirPushOrderWhateverTheirKind) {
  auto enemy = put_unit(unit_recipe_t{}.at({2, 1}));
  const auto action = act_of(*enemy, skill_row_t(1));
  // push returns a plain pointer to a suborder that the action owns; it stays valid while the
  // action keeps its list.
  act::erase_actor_t* const first = action->push<act::erase_actor_t>(7u, true);
  action->push<act::hide_actor_t>(8u);
  action->push(std::unique_ptr<act::suborder_t>{});
  action->push(std::make_unique<act::erase_actor_t>(9u));
  action->push<act::erase_actor_t>(10u);
  act::erase_actors_t* const erase = action->push_erase_actors(11u, nullptr, true, 2);
  act::actor_condition_so* const condition = action->push_actor_condition(12u, {1, 2}, {3}, false);
  // Seven pushes leave six entries, as the null one is dropped. The check is an assertion because
  // indices 4 and 5 are read right after it.
  ASSERT_EQ(action->orders.size(), 6u) << "an empty suborder is not appended";
  EXPECT_EQ(action->orders[4].get(), erase);
  EXPECT_EQ(erase->units, (std::vector<uint32_t>{11}));
  EXPECT_EQ(action->orders[5].get(), condition);
  EXPECT_EQ(condition->conditions, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(action->orders[0].get(), first);
  EXPECT_EQ(first->flag, 1);
  // Both kinds are collected into one list, so a grouping by kind would show as a changed order.
  // Unit 11 is missing from the expectation because erase_actors_t is a kind of its own that
  // neither cast matches.
  std::vector<uint32_t> units;
  for (const auto& s : action->orders) {
    if (auto* erase = dynamic_cast<act::erase_actor_t*>(s.get())) units.push_back(erase->unit);
    if (auto* hide = dynamic_cast<act::hide_actor_t*>(s.get())) units.push_back(hide->unit);
  }
  EXPECT_EQ(units, (std::vector<uint32_t>{7, 8, 9, 10}));
}

TEST_F(ActActionTest, LogLinesCarryTheirTimingNumbersInPushOrder) {
  auto enemy = put_unit(unit_recipe_t{}.at({2, 1}));
  const auto action = act_of(*enemy, skill_row_t(1));
  const act::text_t kept("kept");
  // The timing numbers are pushed unsorted, so a list ordered by timing would not match the
  // expected lines.
  action->push_show_log<8>(act::text_t("eight"));
  // This text is passed as a named object and the others as temporaries, which covers both the
  // sharing and the taking-over form of the push.
  action->push_show_log<0>(kept);
  action->push_show_log<4>(act::text_t("four"));
  action->push_show_log<3>(act::text_t("three"));
  action->push_show_log<6>(act::text_t("six"));
  action->push_show_log<5>(act::text_t("five"));
  std::vector<std::pair<int32_t, std::string>> lines;
  for (const auto& s : action->orders) {
    // Every timing variant derives from show_log_t<0>, so one cast reads them all. Being a cast to
    // a reference, it throws if an entry is of another kind.
    auto& line = dynamic_cast<act::show_log_t<0>&>(*s);
    lines.emplace_back(line.timing, line.text.c_str());
  }
  EXPECT_EQ(lines, (std::vector<std::pair<int32_t, std::string>>{
                       {8, "eight"}, {0, "kept"}, {4, "four"}, {3, "three"}, {6, "six"}, {5, "five"}}));
  EXPECT_STREQ(kept.c_str(), "kept") << "a shared text stays with its caller";
}

TEST_F(ActActionTest, TheDumpListsTheActionWithItsSuborders) {
  auto enemy = put_unit(unit_recipe_t{}.at({2, 1}));
  const auto action = act_of(*enemy, skill_row_t(0x10000007));
  action->push<act::erase_actor_t>(7u);
  action->push_show_log<4>(act::text_t("hit"));
  const std::string dump = act::dump_orders(act::order_list_t{action});
  // The row id is dumped in decimal: 0x10000007 is 268435463.
  const std::string head = "action_t user=" + std::to_string(enemy->id()) + " row=268435463 motion=1\n";
  EXPECT_EQ(dump.substr(0, head.size()), head) << dump;
  // One line for the action and one for each of its two suborders, each closed by a newline.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 3) << dump;
  EXPECT_NE(dump.find("\n  erase_actor_t"), std::string::npos) << dump;
  EXPECT_LT(dump.find("erase_actor_t"), dump.find("\"hit\"")) << dump;
}

// The targets and flags of an order made for one unit or for two, and the
// delay of the log forms (the whole-second form drops it for two units).
TEST_F(ActActionTest, UnitOrdersTakeTheirTargetsAndFlagsFromTheForm) {
  auto a = put_unit(unit_recipe_t{}.at({1, 1}));
  auto b = put_unit(unit_recipe_t{}.at({3, 1}));
  // The type chooses the form: an int32_t selects the whole-second log, while the literal 1.5
  // selects the one taking a double.
  const int32_t seconds = 3;
  const act::area4_t area{1, 1, 2, 2};
  // For one unit the id goes into target and the list stays empty; for two, target is 0 and the
  // list holds both in argument order. Sync is normally 1 for one unit and 0 for two. The
  // exceptions are singly_od, with 0 in both forms, and the whole-second log for two units, which
  // has sync 1 and delay 0.0.
  const struct {
    const char* name;
    std::shared_ptr<act::order_t> order;
    uint32_t target;
    std::vector<uint32_t> targets;
    uint8_t sync;
    double delay;  // the log forms' delay
  } cases[] = {
      {"dp, one unit", act::make_unit_order<act::change_dp_t>(*a, nullptr, 5), a->id(), {}, 1, 0},
      {"dp, two units", act::make_unit_order<act::change_dp_t>(*a, b.get(), 5), 0, {a->id(), b->id()}, 0, 0},
      {"actor, one unit", act::make_unit_order<act::del_unit_actor_t>(*b, nullptr, 4u), b->id(), {}, 1, 0},
      {"actor, two units",
       act::make_unit_order<act::del_unit_actor_t>(*b, a.get(), 4u),
       0,
       {b->id(), a->id()},
       0,
       0},
      {"singly, one unit",
       act::make_unit_order<act::singly_od>(*a, nullptr, 7, 1, area, 0.5),
       a->id(),
       {},
       0,
       0},
      {"singly, two units",
       act::make_unit_order<act::singly_od>(*a, b.get(), 7, 1, area, 0.5),
       0,
       {a->id(), b->id()},
       0,
       0},
      {"log, one unit", act::make_unit_order<act::log_t>(*a, nullptr, "line"), a->id(), {}, 1, 0},
      {"log, two units", act::make_unit_order<act::log_t>(*a, b.get(), "line"), 0, {a->id(), b->id()}, 0, 0},
      {"log in seconds, one unit",
       act::make_unit_order<act::log_t>(*a, nullptr, "line", 1.5),
       a->id(),
       {},
       1,
       1.5},
      {"log in seconds, two units",
       act::make_unit_order<act::log_t>(*a, b.get(), "line", 1.5),
       0,
       {a->id(), b->id()},
       0,
       1.5},
      {"log in whole seconds, one unit",
       act::make_unit_order<act::log_t>(*a, nullptr, "line", seconds),
       a->id(),
       {},
       1,
       3.0},
      {"log in whole seconds, two units",
       act::make_unit_order<act::log_t>(*a, b.get(), "line", seconds),
       0,
       {a->id(), b->id()},
       1,
       0.0},
  };
  for (const auto& c : cases) {
    // The orders are stored by their common base, so the target fields need this cast; the
    // assertion guards the dereferences that follow.
    auto* order = dynamic_cast<act::toppable_t*>(c.order.get());
    ASSERT_NE(order, nullptr) << c.name;
    EXPECT_EQ(order->target, c.target) << c.name;
    EXPECT_EQ(order->targets, c.targets) << c.name;
    EXPECT_EQ(order->sync, c.sync) << c.name;
    EXPECT_EQ(order->keep_last, 0) << c.name;
    EXPECT_EQ(order->layer, 0) << c.name;
    EXPECT_EQ(order->pending, 1) << c.name;
    // Only the log rows have their delay compared; the 0 in the other rows is a filler, even for
    // singly_od, whose 0.5 is checked after the loop.
    if (auto* log = dynamic_cast<act::log_t*>(order)) {
      EXPECT_EQ(log->delay, c.delay) << c.name;
      EXPECT_STREQ(log->text.c_str(), "line") << c.name;
    }
  }
  // These indices depend on the table's order: entry 1 is the dp order for two units, entry 4 the
  // singly order for one. Inserting a row before them makes the reference casts throw.
  EXPECT_EQ(dynamic_cast<act::change_dp_t&>(*cases[1].order).value, 5);
  EXPECT_EQ(dynamic_cast<act::singly_od&>(*cases[4].order).delay, 0.5);
}

}  // namespace
}  // namespace act_action_test
