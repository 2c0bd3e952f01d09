/*
 * Checks a value and a rank kept for each unit id, and the buying of ranks with money. The value
 * is a condition for a rank, while the money is its price. Ranks come from config entries that
 * must be set before mounting; without them both stores stay empty. A trial works out target, cost
 * and requirement without changing anything, and a purchase carries out the same kind of step.
 * Apart from the last test, the ids need not belong to a valet that was added.
 */
#include <gtest/gtest.h>

#include "data/game_state.h"
#include "data/level.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "data/youriki.h"
#include "party_fixture.h"

namespace growth_youriki_test {

using namespace party_test;
using namespace plovik::data;

class YourikiTest : public PartyTest {
 protected:
  // Three ranks: rank j needs 10, 20, 40 and its step costs 100, 200, 400.
  void three_ranks() {
    // config[172] is the number of ranks. Requirement and step cost alternate from index 173 on,
    // so rank j uses 173 + 2 * (j - 1) and the entry after it.
    config[172] = 3;
    config[171] = 0;
    config[173] = 10;
    config[174] = 100;
    config[175] = 20;
    config[176] = 200;
    config[177] = 40;
    config[178] = 400;
  }
};

TEST_F(YourikiTest, WithoutRanksNothingIsStored) {
  mount_party();
  // With no ranks the limit is 0, so a request for 30 is clamped to 0 and leaves no entry behind.
  EXPECT_EQ(get_valet_youriki_limit(), 0);
  EXPECT_EQ(set_valet_youriki(kWolf, 30), 0);
  EXPECT_EQ(add_valet_youriki(kWolf, 30), 0);
  EXPECT_EQ(set_valet_youriki_rank(kWolf, 1), 0);
  EXPECT_TRUE(youriki_values().get().empty());
  EXPECT_TRUE(youriki_ranks().get().empty());
}

TEST_F(YourikiTest, ValuesClampToTheHighestRequirementAndZeroErases) {
  three_ranks();
  mount_party();
  EXPECT_EQ(get_valet_youriki_limit(), 40);
  // The setter returns the change, not the new value; the two agree here because the old value was
  // 0.
  EXPECT_EQ(set_valet_youriki(kWolf, 50), 40);
  EXPECT_EQ(get_valet_youriki(kWolf), 40);
  EXPECT_EQ(set_valet_youriki(kWolf, 40), 0) << "unchanged";
  EXPECT_EQ(add_valet_youriki(kWolf, -15), -15);
  EXPECT_EQ(add_valet_youriki(kWolf, 0), 0);
  EXPECT_EQ(add_valet_youriki(0, 5), 0);
  EXPECT_EQ(set_valet_youriki(0, 5), 0);
  // 25 - 100 is clamped to 0, so the change is -25.
  EXPECT_EQ(add_valet_youriki(kWolf, -100), -25);
  EXPECT_EQ(youriki_values().get().count(kWolf), 0u) << "a value of 0 is not stored";
}

TEST_F(YourikiTest, RankLimitsAndRankSkills) {
  three_ranks();
  mount_party();
  struct case_t {
    int32_t id, limit;
  };
  // Ordinary entries allow every configured rank; rank entries only up to the highest one.
  for (const case_t& c : {case_t{kWolf, 3}, case_t{kFox, 2}, case_t{kGhost, 3}, case_t{kImp, 0}})
    EXPECT_EQ(get_valet_youriki_rank_limit(c.id), c.limit) << c.id;

  EXPECT_EQ(get_valet_youriki_rank_skill(kFox, 2), kSecondCapSkill);
  EXPECT_EQ(get_valet_youriki_rank_skill(kFox, 1), kSkillHowl);
  // A rank without an entry of its own gives 0, also when it is configured (3) or beyond the
  // configured ranks (16).
  for (int32_t rank : {0, 3, 16}) EXPECT_EQ(get_valet_youriki_rank_skill(kFox, rank), 0) << rank;
  EXPECT_EQ(get_valet_youriki_rank_skill(kWolf, 1), 0);

  // 9 is cut to the limit 2. The two additions then go from 2 to 1 and from 1 to 0, and rank 0 is
  // erased like a value of 0.
  EXPECT_EQ(set_valet_youriki_rank(kFox, 9), 2);
  EXPECT_EQ(add_valet_youriki_rank(kFox, -1), -1);
  EXPECT_EQ(add_valet_youriki_rank(kFox, -5), -1);
  EXPECT_EQ(youriki_ranks().get().count(kFox), 0u);

  // The smaller bound wins: the fox has an entry for rank 2, but one rank is configured.
  config[172] = 1;
  mount_party();
  EXPECT_EQ(get_valet_youriki_rank_limit(kFox), 1);
}

TEST_F(YourikiTest, RankTrialsWeighMoneyAndValue) {
  three_ranks();
  mount_party();
  set_valet_youriki(kWolf, 25);
  struct case_t {
    int32_t money, asked;
    youriki_trial_t trial;
  };
  // The cost sums the steps from the current rank to the target, here 100 + 200 = 300 for rank 2,
  // while the requirement is that of the target alone. Code 1 needs both money and value. With a
  // value of 25, rank 3 fails on its requirement of 40 although 700 would pay for it.
  const case_t cases[] = {
      {250, 2, {0, 300, 20, 2}},  // short of money
      {300, 2, {1, 300, 20, 2}},  //
      {700, 5, {0, 700, 40, 3}},  // clamped to 3, whose value is not reached
      {700, 0, {0, 0, 0, 0}},     // already there
      {700, -4, {0, 0, 0, 0}},    //
      {300, 1, {1, 100, 10, 1}},  //
  };
  // The rows can share one unit because a trial leaves its rank at 0, so each row starts from
  // there.
  for (const case_t& c : cases) {
    set_ivalue(kMoney, c.money);
    const youriki_trial_t t = try_set_youriki_rank(kWolf, c.asked);
    EXPECT_EQ(t.code, c.trial.code) << c.money << " " << c.asked;
    EXPECT_EQ(t.cost, c.trial.cost) << c.asked;
    EXPECT_EQ(t.required, c.trial.required) << c.asked;
    EXPECT_EQ(t.target, c.trial.target) << c.asked;
  }
  // Asked past the limit but affordable: code -1.
  set_valet_youriki(kWolf, 40);
  set_ivalue(kMoney, 700);
  // The target is cut to 3 and both conditions hold; -1 instead of 1 tells the caller that less
  // than the request can be reached.
  EXPECT_EQ(try_set_youriki_rank(kWolf, 5).code, -1);
  // From rank 1, adding one costs only the step to rank 2.
  set_valet_youriki_rank(kWolf, 1);
  const youriki_trial_t t = try_add_youriki_rank(kWolf, 1);
  EXPECT_EQ(t.code, 1);
  EXPECT_EQ(t.cost, 200);
  EXPECT_EQ(t.target, 2);
  EXPECT_EQ(get_valet_youriki_rank(kWolf), 1) << "a trial changes nothing";
  EXPECT_EQ(get_ivalue(kMoney), 700);
}

TEST_F(YourikiTest, BuyingRanksPaysAndRefusesWithoutChange) {
  three_ranks();
  mount_party();
  set_valet_youriki(kWolf, 20);
  set_ivalue(kMoney, 300);
  // The second argument is the number of ranks to add, not the rank to reach. From 0, two ranks
  // cost 300 and need a value of 20, so both conditions are met exactly.
  youriki_purchase_t p = buy_youriki_rank(kWolf, 2);
  EXPECT_TRUE(p.done);
  EXPECT_TRUE(p.changed);
  EXPECT_EQ(get_valet_youriki_rank(kWolf), 2);
  EXPECT_EQ(get_ivalue(kMoney), 0);

  set_ivalue(kMoney, 1000);
  // The money would cover the step of 400, but the value of 20 is below 40, so nothing may be
  // paid.
  p = buy_youriki_rank(kWolf, 1);  // rank 3 needs 40
  EXPECT_FALSE(p.done);
  EXPECT_FALSE(p.changed);
  EXPECT_FALSE(buy_youriki_rank(kWolf, 0).done);
  EXPECT_FALSE(buy_youriki_rank(kImp, 1).done) << "no rank to reach";
  EXPECT_EQ(get_valet_youriki_rank(kWolf), 2);
  EXPECT_EQ(get_ivalue(kMoney), 1000);
}

TEST_F(YourikiTest, CheckFindsAValetAtItsFirstCap) {
  mount_party();
  EXPECT_FALSE(check_youriki());
  add_valet(kFox);
  // One level below the cap is not enough, and the answer turns true without any rank being
  // configured.
  set_valet_level(kFox, 49);
  EXPECT_FALSE(check_youriki());
  set_valet_level(kFox, 50);
  EXPECT_TRUE(check_youriki());
}

}  // namespace
