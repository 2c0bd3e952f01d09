// Taking money: the amounts moved between the player's purse and an enemy's,
// the refusals that leave both untouched, and passive 12.
#include <gtest/gtest.h>

#include "battle/logic/theft/theft_fixture.h"

namespace take_test {

using namespace theft_fixture;

// Moves money between the player's purse and what an enemy carries, and checks both balances after
// each take. Each test sets the purse and, where needed, the enemy's carried amount, then begin()
// builds the take from a row whose parameter gives the amount. An enemy's carried money is
// optional, and an absent amount is treated differently from a recorded one. Refusals are checked
// through is_hit(), apply() and take_worth().
constexpr int32_t kTake = 62;

class TakeTest : public TheftTest {};

TEST_F(TakeTest, EnemyTakesNoMoreThanThePlayerHas) {
  plovik::data::set_ivalue(plovik::data::kMoney, 30);
  const auto imp = add_enemy({4, 1});
  // The row asks for 100 but the purse holds 30, so 30 is what moves and what the log names.
  begin(row(kTake, 100), imp, player_);
  ASSERT_TRUE(is_hit());
  EXPECT_TRUE(apply());
  EXPECT_EQ(money(), 0);
  ASSERT_TRUE(imp->state().carried.has_value());
  EXPECT_EQ(*imp->state().carried, 30);
  EXPECT_EQ(target().money_taken, 1);
  EXPECT_EQ(logged(), std::vector<std::string>{"Lost 30"});
  ASSERT_NE(imp->ai_log, nullptr);
  // A thief of money runs away for at least ten turns, like a thief of items.
  EXPECT_GE(imp->ai_log->flee, 10);
}

TEST_F(TakeTest, ValetTakesWhatThePurseHoldsAndTheEnemyKeepsTheRest) {
  // Entry 8 of the configuration is the most the purse can hold.
  set_config({{8, 1000}});
  plovik::data::set_ivalue(plovik::data::kMoney, 880);  // room for 120
  const auto imp = add_enemy({4, 1});
  imp->state_for_write().carried = 500;
  begin(row(kTake, 200), pal_, imp);
  ASSERT_TRUE(is_hit());
  EXPECT_TRUE(apply());
  EXPECT_EQ(money(), 1000);
  // The row allows 200 and the enemy has 500, but only 120 fit into the purse. The enemy loses
  // just those 120 and keeps 380.
  EXPECT_EQ(*imp->state().carried, 380);
  EXPECT_EQ(target().money_taken, 1);
  EXPECT_EQ(logged(), std::vector<std::string>{"Gained 120"});
}

TEST_F(TakeTest, EnemyWithoutRecordedMoneyGivesTheRowAmount) {
  const auto imp = add_enemy({4, 1});
  begin(row(kTake, 70), pal_, imp);
  ASSERT_TRUE(is_hit());
  EXPECT_TRUE(apply());
  EXPECT_EQ(money(), 70);
  ASSERT_TRUE(imp->state().carried.has_value());
  // With no amount recorded, the enemy gives the full 70 of the row, and from then on a 0 is
  // recorded in place of no value.
  EXPECT_EQ(*imp->state().carried, 0);
}

// Refused takes are misses: nothing moves and nothing is logged.
TEST_F(TakeTest, RefusedTakesMoveNothing) {
  struct case_t {
    const char* what;
    bool valet_thief;    // else an enemy thief
    bool player_victim;  // else an enemy victim
    int32_t money;
    int32_t enemy_money;
  };
  const case_t cases[] = {
      {"a valet never takes from the player", true, true, 500, 0},
      {"a valet whose purse is at the cap", true, false, 99999999, 300},
      {"an enemy that already carries money", false, true, 500, 40},
      {"a player with no money", false, true, 0, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    plovik::data::set_ivalue(plovik::data::kMoney, c.money);
    const auto imp = add_enemy({4, 1});
    // The amount is written only when it is above 0, so the other cases keep it absent;
    // value_or(0) below reads both alike.
    if (c.enemy_money > 0) imp->state_for_write().carried = c.enemy_money;
    const std::shared_ptr<battle::unit::unit_t> thief =
        c.valet_thief ? std::static_pointer_cast<battle::unit::unit_t>(pal_) : imp;
    const std::shared_ptr<battle::unit::unit_t> victim =
        c.player_victim ? std::static_pointer_cast<battle::unit::unit_t>(player_) : imp;
    const data::skill_record_t take = row(kTake, 100);
    begin(take, thief, victim);
    EXPECT_FALSE(is_hit());
    EXPECT_FALSE(apply());
    EXPECT_EQ(money(), c.money);
    EXPECT_EQ(imp->state().carried.value_or(0), c.enemy_money);
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(target().money_taken, 0);
    EXPECT_EQ(logic::take_worth(*thief, *victim, take), 1);
    // Removes the imp so that the next case can put a new one on the same cell.
    mode_->units.erase(imp->id());
  }
}

TEST_F(TakeTest, GuardedPlayerKeepsTheMoney) {
  player_ = put_unit(unit_recipe_t{}.at({1, 2}).sides(1, 0).passive(kGuard));
  plovik::data::set_ivalue(plovik::data::kMoney, 300);
  const auto imp = add_enemy({4, 1});
  begin(row(kTake, 100), imp, player_);
  // The guard does not turn the take into a miss: it hits, moves nothing and logs a message naming
  // the thief, whereas the refused takes above log nothing.
  ASSERT_TRUE(is_hit());
  EXPECT_FALSE(apply());
  EXPECT_EQ(money(), 300);
  EXPECT_FALSE(imp->state().carried.has_value());
  EXPECT_EQ(logged(), std::vector<std::string>{"[ff8000]Imp[] took nothing"});
}

TEST_F(TakeTest, WorthOfATake) {
  plovik::data::set_ivalue(plovik::data::kMoney, 300);
  const auto imp = add_enemy({4, 1});
  const data::skill_record_t take = row(kTake, 100);
  EXPECT_EQ(logic::take_worth(*imp, *player_, take), 0);
  // Cost kind 2 means no amount at all, so the 100 in the row does not count.
  EXPECT_EQ(logic::take_worth(*imp, *player_, row(kTake, 100, 2)), 1) << "a row that takes nothing";
  EXPECT_EQ(logic::take_worth(*player_, *imp, take), 1) << "the player never takes";
}

}  // namespace take_test
