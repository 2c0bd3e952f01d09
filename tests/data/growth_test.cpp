/*
 * Checks how stats grow with a unit's level, what a defeated unit is worth, what levels cost, and
 * how money buys levels for a valet. Config entries and table rows are written before
 * mount_party(), and the functions under test are queried after it. The build-up tests also change
 * shared state, namely the valet's level and experience and the money under kMoney. They read it
 * back after purchases and refusals, so a correct return value with wrong data left behind still
 * fails.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "data/growth.h"
#include "data/level.h"
#include "data/level_cost.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "party_fixture.h"

namespace growth_test {

using namespace party_test;
using namespace plovik::data;

class GrowthTest : public PartyTest {};

TEST_F(GrowthTest, StatsFollowTheCurveAndTheBattleSwitches) {
  config[95] = 2;    // level offset
  config[97] = 1.0;  // first-stat scaling
  mount_party();
  // Level 2 gives 10 + 1 + 2 = 13 and 5 + 1 = 6; level 3 gives 13 + 1 + 3 = 17 and 6 + 1.5 = 7.5.
  // The last two stats have no growth and stay at their base.
  const unit_record_t wolf = find_unit_record(kWolf);
  // base {10, 5, 3, 2}; S(L) = S(L - 1) + base * {0.1, 0, 0, 0} + L * {1, 0.5, 0, 0}
  const unit_stats_t s1 = {10, 5, 3, 2}, s3 = {17, 7.5, 3, 2};
  struct case_t {
    int32_t level;
    bool a, b, c;
    unit_stats_t stats;
  };
  // A, or B without C, reads the curve at level + config[95] and scales the first stat by 1 +
  // level / 100. B with C reads the curve at the plain level and scales by 1 + (level -
  // config[95]) / 100, so level 1 shrinks the stat to 99 percent. Levels below 1 count as 1.
  const case_t cases[] = {
      {3, false, false, false, s3},
      {1, false, false, false, s1},
      {-4, false, false, false, s1},
      {3, false, false, true, s3},                             // C alone changes nothing
      {1, true, false, false, {17 * 1.01, 7.5, 3, 2}},         // curve at 1 + 2, scaled by level 1
      {1, false, true, false, {17 * 1.01, 7.5, 3, 2}},         // B without C: the same
      {1, true, false, true, {17 * 1.01, 7.5, 3, 2}},          // A wins over C
      {1, false, true, true, {10 * (1.0 - 0.01), 5, 3, 2}},    // B with C: curve at 1, scaled by 1 - 2
      {3, false, true, true, {17 * (1.0 + 0.01), 7.5, 3, 2}},  // scaled by 3 - 2
  };
  for (const case_t& c : cases) {
    const unit_stats_t got = unit_stats_at_level(c.level, c.a, c.b, c.c, wolf);
    for (size_t i = 0; i < 4; ++i)
      EXPECT_DOUBLE_EQ(got[i], c.stats[i])
          << "level " << c.level << " " << c.a << c.b << c.c << " stat " << i;
  }
  // A unit without a growth row keeps its base stats; no record gives zeros.
  EXPECT_EQ(unit_stats_at_level(40, false, false, false, find_unit_record(kImp)),
            (unit_stats_t{0.25, 1, 1, 1}));
  EXPECT_EQ(unit_stats_at_level(40, true, true, false, unit_record_t()), (unit_stats_t{}));
}

TEST_F(GrowthTest, FirstStatOfAValet) {
  mount_party();
  EXPECT_DOUBLE_EQ(valet_first_stat(kWolf), 17.0) << "no valet: the record's minimum level 3";
  add_valet(kWolf);
  set_valet_level(kWolf, 2);
  EXPECT_DOUBLE_EQ(valet_first_stat(kWolf), 13.0);
  // The second argument replaces the valet's own level 2, so the curve is read at 1.
  EXPECT_DOUBLE_EQ(valet_first_stat(kWolf, 1), 10.0);
  EXPECT_DOUBLE_EQ(valet_first_stat(kImp), 1.0) << "0.25 is raised to 1";
  EXPECT_DOUBLE_EQ(valet_first_stat(0x00000777), 1.0) << "no record";
}

TEST_F(GrowthTest, ExperienceValueOfADefeatedUnit) {
  mount_party();  // btLevel row n: award 2n
  struct case_t {
    int32_t level, halvings;
    double base, value;
  };
  // Levels 0 and 1 use floor(|base| + 1); the general formula would give 8 instead of 6 for base 5
  // at level 1. Above that, the sum is level * base * 0.04 + base + award. Past the table just the
  // award row is clamped, not the level in the product: 500 * 0.04 + 1 + 158 = 179.
  const case_t cases[] = {
      {1, 0, -3.0, 1.0},     // |base| + 1, negated, at least 1
      {1, 0, 5.0, 6.0},      //
      {0, 0, 2.5, 3.0},      // floor(3.5)
      {10, 0, 50.0, 90.0},   // ceil(10 * 50 * 0.04 + 50 + 20)
      {10, 2, 50.0, 22.0},   // 90 / 4, floored
      {10, 0, -50.0, 50.0},  // ceil(-20 - 50 + 20) = -50, negated
      {500, 0, 1.0, 179.0},  // the last row (79) for levels past the table
      {3, 0, 0.0, 6.0},      //
      {10, 100, 50.0, 1.0},  // halved away: at least 1
  };
  for (const case_t& c : cases)
    EXPECT_DOUBLE_EQ(exp_value(c.level, c.halvings, c.base), c.value)
        << c.level << " " << c.halvings << " " << c.base;
}

TEST_F(GrowthTest, LevelCostTableWithTheDefaultValues) {
  mount_party();
  const std::vector<int32_t>& t = level_cost_table();
  ASSERT_EQ(t.size(), 100u);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[99], 999999);
  EXPECT_EQ(t[98], 1000090) << "(999999 + 100) / 10, truncated, times 10";
  // Costs rise towards the low levels: 97 steps of 100 separate level 98 from level 1, which gives
  // 1009790.
  EXPECT_EQ(t[1], t[98] + 97 * 100);
  EXPECT_EQ(refine_value(0), 0);
  EXPECT_EQ(refine_value(-3), 0);
  EXPECT_EQ(refine_value(98), 1000090);
  EXPECT_EQ(refine_value(5000), 999999);
}

TEST_F(GrowthTest, CostRuleAmounts) {
  mount_party();
  struct case_t {
    int32_t kind, value;
    float factor;
    int32_t level, amount;
  };
  // Kind 1 multiplies the level's table cost by the factor and rounds up. Converting NaN or a
  // float beyond the int32_t range to an integer is undefined in C++, so both must be handled
  // before the conversion.
  const case_t cases[] = {
      {0, 250, 0.0f, 10, 250},         // fixed value, level ignored
      {0, 0, 0.0f, 10, 1},             // at least 1
      {0, -40, 0.0f, 10, 1},           //
      {1, 0, 0.5f, 98, 500045},        // ceil(1000090 x 0.5)
      {1, 0, 0.001f, 98, 1001},        // ceil(1000.09...)
      {1, 0, 0.0f, 98, 1},             // at least 1
      {1, 0, 0.5f, 0, 1},              // level 0 has no price
      {1, 0, 1.0e30f, 98, INT32_MAX},  // a huge factor saturates
      {1, 0, std::nanf(""), 98, 1},    // a NaN factor takes the least
      {2, 500, 1.0f, 98, 0},           // unknown kinds take nothing
      {-1, 500, 1.0f, 98, 0},          //
  };
  for (const case_t& c : cases)
    EXPECT_EQ((cost_rule_t{c.kind, c.value, c.factor}.amount(c.level)), c.amount)
        << c.kind << " " << c.value << " " << c.factor << " " << c.level;

  // Kind, value and factor are four little-endian bytes each; the last group is 0x3F000000,
  // exactly 0.5 as a float, so it can be compared with ==.
  const uint8_t bytes[12] = {1, 0, 0, 0, 0x2A, 0, 0, 0, 0x00, 0x00, 0x00, 0x3F};  // 1, 42, 0.5f
  const cost_rule_t read = cost_rule_t::read(bytes);
  EXPECT_EQ(read.kind, 1);
  EXPECT_EQ(read.value, 42);
  EXPECT_EQ(read.factor, 0.5f);
}

TEST_F(GrowthTest, AnAbsurdCostCapIsBounded) {
  config[9] = INT_MAX;
  mount_party();
  // The size follows config[9] only up to this bound of 65536 entries; otherwise the setting would
  // ask for about two billion.
  EXPECT_EQ(level_cost_table().size(), 0x10000u);
  EXPECT_EQ(count_lines("level cost cap"), 1u);
}

class BuildUpTest : public PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    // Written after the base SetUp and before the test mounts. With these settings each level
    // gained in the tests below costs 100.
    config[11] = 0.0;  // every level below the top costs the step
    config[10] = 5000;
  }
};

TEST_F(BuildUpTest, CostsRunFromTheLevelToTheCap) {
  mount_party();
  EXPECT_TRUE(buildup_costs(kWolf, false).empty()) << "not a valet";
  add_valet(kWolf);  // level 3, cap 50
  const std::vector<int32_t> all = buildup_costs(kWolf, false);
  // Entry i is the price of rising i levels. Levels 3 to 50 inclusive make 48 entries, the first
  // being the free choice of staying.
  ASSERT_EQ(all.size(), 48u);
  EXPECT_EQ(all[0], 0);
  EXPECT_EQ(all[1], 100);
  EXPECT_EQ(all[47], 4700);
  set_ivalue(kMoney, 250);
  // With true the list ends at what the money covers: 250 pays for 200 but not for 300.
  EXPECT_EQ(buildup_costs(kWolf, true), (std::vector<int32_t>{0, 100, 200}));
  set_valet_level(kWolf, 50);
  EXPECT_EQ(buildup_costs(kWolf, false).size(), 21u) << "the lifted cap 70";
  set_valet_level(kWolf, 70);
  // At the cap the list is empty; it does not keep the single zero entry for staying.
  EXPECT_TRUE(buildup_costs(kWolf, false).empty()) << "at the cap";
}

TEST_F(BuildUpTest, BuyingKeepsTheSurplusInsideTheBoughtLevel) {
  levels[5].set(plovik::data::level_layout::experience, 310);  // level 4 spans only 10 points
  mount_party();
  add_valet(kWolf);
  add_valet(kFox);
  set_ivalue(kMoney, 1000);

  // Level 3 starts at 200, so the valet holds 230. One level up the surplus gives 300 + 30 = 330,
  // but level 5 now starts at 310, so the result must stop at 309.
  add_valet_exp(kWolf, 30);  // level 3 with 30 over its base
  buildup_result_t r = build_up_valet(kWolf, 1);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.old_best, 3);
  EXPECT_EQ(r.new_best, 4) << "level 5 was never reached";
  // The surplus has to be cut before it is stored: passing through 330 would have recorded level 5
  // as the best level.
  EXPECT_EQ(find_valet(kWolf)->best_level, 4);
  EXPECT_EQ(find_valet(kWolf)->level, 4);
  EXPECT_EQ(find_valet(kWolf)->experience, 309) << "330 would pass level 4: kept at its top";
  EXPECT_EQ(get_ivalue(kMoney), 900);

  set_valet_level(kFox, 6);
  // Level 6 starts at 500 and level 8 at 700, so the surplus of 30 fits without a cut.
  add_valet_exp(kFox, 30);  // 530
  r = build_up_valet(kFox, 2);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(find_valet(kFox)->level, 8);
  EXPECT_EQ(find_valet(kFox)->experience, 730) << "the 30 points stay";
  EXPECT_EQ(get_ivalue(kMoney), 700);
}

TEST_F(BuildUpTest, ReachingTheCapPutsExperienceAtItsBase) {
  mount_party();
  add_valet(kGhost);  // cap 30
  set_valet_level(kGhost, 29);
  add_valet_exp(kGhost, 50);
  set_ivalue(kMoney, 100);
  const buildup_result_t r = build_up_valet(kGhost, 1);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(find_valet(kGhost)->level, 30);
  // The surplus of 50 is dropped here, unlike below the cap, where it is carried along.
  EXPECT_EQ(find_valet(kGhost)->experience, exp_of(30));
  EXPECT_EQ(get_ivalue(kMoney), 0);
}

TEST_F(BuildUpTest, RefusalsChangeNothing) {
  mount_party();
  add_valet(kWolf);
  set_ivalue(kMoney, 150);
  struct case_t {
    int32_t id, steps;
  };
  // One step at 100 would be affordable; two cost 200, and 48 would lead from level 3 past the cap
  // of 50. The last two ids are not valets.
  const case_t cases[] = {{kWolf, 0}, {kWolf, -1}, {kWolf, 2}, {kWolf, 48}, {kFox, 1}, {0, 1}};
  for (const case_t& c : cases) {
    const buildup_result_t r = build_up_valet(c.id, c.steps);
    EXPECT_FALSE(r.done) << c.id << " " << c.steps;
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.old_best, 0);
    EXPECT_EQ(r.new_best, 0);
  }
  EXPECT_EQ(find_valet(kWolf)->level, 3);
  EXPECT_EQ(get_ivalue(kMoney), 150);
}

}  // namespace
