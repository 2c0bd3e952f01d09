// The turn-end report: per-turn effects of held conditions summed and
// rounded into whole points, the order of their lines, loss scaling, the
// keep-1-HP floor and the HP orders and fall that apply a report.
#include <cmath>

#include "battle/logic/helpers/leave_handling.h"
#include "turn_end_fixture.h"

namespace turn_end_report_test {
namespace {

using namespace turn_end_fixture;

// Checks the two halves of a unit's turn-end report. turn_end_effects gathers what the held
// conditions do into the report's total, changes and cause and writes the log lines;
// apply_turn_end then turns that report into new HP, pop-ups and, if need be, a fall, and returns
// whether the unit fell. Both append to the same orders_, so a test that counts the orders of the
// second half clears the list in between. Tables must be set before the unit is made, because its
// conditions come from them.
class TurnEndReportTest : public TurnEndTest {
 protected:
  // A side-0 unit holding the condition, with its report after one effects pass.
  logic::turn_end_report_t effects_of(int32_t condition, double hp = 50.0) {
    unit_ = put_unit(unit_recipe_t().at({2, 2}).sides(0, 0).hp(hp).condition(condition));
    logic::turn_end_report_t report;
    logic::turn_end_effects(*unit_, orders_, nullptr, report, logic::kAllEffects);
    return report;
  }

  std::shared_ptr<test_unit_t> unit_;
  act::order_list_t orders_;
};

TEST_F(TurnEndReportTest, AmountsRoundHalfToEvenAndNeverBelowOnePoint) {
  struct case_t {
    float amount;
    int32_t points;
  };
  // 0.4 would round to 0 and is raised to a full point, keeping its sign. The halves tell the
  // rounding apart: 2.5 goes down to 2 while 3.5 goes up to 4, and losses mirror this.
  const case_t cases[] = {{0.4f, 1},   {2.5f, 2},   {3.5f, 4},   {1.6f, 2},
                          {-0.4f, -1}, {-2.5f, -2}, {-3.5f, -4}, {-1.6f, -2}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.amount);
    set_effects({{kPlain, 22, c.amount}});
    orders_.clear();
    const logic::turn_end_report_t report = effects_of(kPlain);
    EXPECT_EQ(report.total, c.points);
    EXPECT_EQ(report.changes, std::vector<int32_t>{c.points});
    // A loss of an ordinary condition gives cause 2; a report with gains alone keeps the -1 that
    // means no cause.
    EXPECT_EQ(report.cause, c.points < 0 ? 2 : -1);
    const std::string text = c.points < 0 ? " loses " : " gains ";
    const auto logs = lines_of(orders_, "log_t");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(text + std::to_string(std::abs(c.points))), std::string::npos) << logs[0];
  }
}

TEST_F(TurnEndReportTest, RelativeEffectsScaleWithTheMaximumHp) {
  // Kind 23 is a share of the maximum HP (100 for the fixture's race).
  set_effects({{kPlain, 23, -0.125f}});
  // The unit stands at 50 of 100 HP, so a share of the current HP would give -6 instead of -12.
  const logic::turn_end_report_t report = effects_of(kPlain);
  EXPECT_EQ(report.base, 100.0);
  EXPECT_EQ(report.total, -12);  // 12.5 rounds to even
}

TEST_F(TurnEndReportTest, NoEffectsLeaveNoOrdersAndNoCause) {
  set_effects({{kPlain, 22, -3.0f}});
  // The tables do carry a loss for kPlain, so an empty report shows that effects come from what
  // the unit holds.
  unit_ = put_unit(unit_recipe_t().at({2, 2}).sides(0, 0));  // holds nothing
  logic::turn_end_report_t report;
  logic::turn_end_effects(*unit_, orders_, nullptr, report, logic::kAllEffects);
  logic::enemy_turn_end_report(*unit_, orders_, nullptr, report);
  EXPECT_TRUE(orders_.empty()) << act::dump_orders(orders_);
  EXPECT_EQ(report.cause, -1);
  // The base stays NaN when no effect has run. NaN equals nothing, itself included, so this needs
  // isnan and not a comparison.
  EXPECT_TRUE(std::isnan(report.base));
}

TEST_F(TurnEndReportTest, NegativeLossScalingTurnsTheStickyLossIntoAGain) {
  // The sticky condition hurts 4 a turn; kind 44 with factor -1 on its key
  // turns that into a 4-point gain under the sticky gain's text.
  set_effects({{kSticky, 22, -4.0f}, {kBoost, 44, -1.0f, kSticky}});
  unit_ = put_unit(unit_recipe_t().at({2, 2}).sides(0, 0).hp(50.0).condition(kSticky).condition(kBoost));
  logic::turn_end_report_t report;
  logic::turn_end_effects(*unit_, orders_, nullptr, report, logic::kAllEffects);
  EXPECT_EQ(report.total, 4);
  // The sign after scaling decides: -4 × -1 is a gain, so no loss is left to name as the cause.
  EXPECT_EQ(report.cause, -1);
  const auto logs = lines_of(orders_, "log_t");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("sticky gain 4"), std::string::npos) << logs[0];
}

TEST_F(TurnEndReportTest, LossesAreReportedAfterGainsWithTheFirstLossCause) {
  set_effects({{kPlain, 22, -2.0f}, {kSticky, 22, -3.0f}, {kBoost, 22, 5.0f}});
  unit_ = put_unit(
      unit_recipe_t().at({2, 2}).sides(0, 0).hp(50.0).condition(kPlain).condition(kSticky).condition(kBoost));
  logic::turn_end_report_t report;
  logic::turn_end_effects(*unit_, orders_, nullptr, report, logic::kAllEffects);
  // The gain comes first although its condition was added last. The losses keep the order in which
  // they were added, not that of their ids, as kSticky has the lower one.
  EXPECT_EQ(report.changes, (std::vector<int32_t>{5, -2, -3}));
  // 5 - 2 - 3 cancel out, but the report still keeps its three changes and a cause; a total of 0
  // does not mean that nothing happened.
  EXPECT_EQ(report.total, 0);
  EXPECT_EQ(report.cause, 2);  // the ordinary loss comes before the sticky one
  EXPECT_EQ(report.pop_start, 0.05);
}

TEST_F(TurnEndReportTest, KeepOneHpFloorStopsAnAllyAtOnePoint) {
  keep_one_hp();
  set_effects({{kPlain, 22, -10.0f}});
  unit_ = put_unit(unit_recipe_t().at({2, 2}).sides(0x02, 0).hp(3.0).condition(kPlain));
  logic::turn_end_report_t report;
  logic::turn_end_effects(*unit_, orders_, nullptr, report, logic::kAllEffects);
  // False means the unit is still standing: 3 - 10 would bring it below 1 HP, and the floor holds
  // it there.
  EXPECT_FALSE(logic::apply_turn_end(report, nullptr, orders_, *unit_));
  EXPECT_EQ(unit_->hp(), 1.0);
  // The total is cut to what the unit really lost, from 3 HP down to 1.
  EXPECT_EQ(report.total, -2);
  EXPECT_EQ(report.changes, std::vector<int32_t>{-10});  // the pop-up still shows the blow
}

TEST_F(TurnEndReportTest, AppliedReportSetsHpAndSpacesItsPopUps) {
  set_effects({{kPlain, 22, -2.0f}, {kBoost, 22, 5.0f}});
  unit_ = put_unit(unit_recipe_t().at({2, 2}).sides(0, 0).hp(40.0).condition(kPlain).condition(kBoost));
  logic::turn_end_report_t report;
  logic::turn_end_effects(*unit_, orders_, nullptr, report, logic::kAllEffects);
  // Drops the log lines of the effects pass, leaving the orders of apply_turn_end alone to be
  // counted.
  orders_.clear();
  EXPECT_FALSE(logic::apply_turn_end(report, nullptr, orders_, *unit_));
  EXPECT_EQ(unit_->hp(), 43.0);
  const auto hp = lines_of(orders_, "change_hp_t");
  // The HP moves once, by the net of +5 and -2, while each change gets a pop-up of its own: the
  // gain first, then the loss after a delay.
  ASSERT_EQ(hp.size(), 1u);
  EXPECT_NE(hp[0].find("before=40"), std::string::npos) << hp[0];
  EXPECT_NE(hp[0].find("after=43"), std::string::npos) << hp[0];
  const auto pops = lines_of(orders_, "pop_hp_t");
  ASSERT_EQ(pops.size(), 2u);
  EXPECT_NE(pops[0].find("zero_is_loss=0"), std::string::npos) << pops[0];
  EXPECT_NE(pops[1].find("zero_is_loss=1"), std::string::npos) << pops[1];
  EXPECT_NE(pops[1].find("delay=0.25"), std::string::npos) << pops[1];
}

TEST_F(TurnEndReportTest, AUnitBroughtBelowOneHpFallsAndLeavesTheMap) {
  set_effects({{kPlain, 22, -10.0f}});
  unit_ = put_unit(unit_recipe_t().at({2, 2}).sides(0, 0x01).hp(5.0).condition(kPlain));
  const unit::unit_id_t id = unit_->id();
  logic::turn_end_report_t report;
  logic::turn_end_effects(*unit_, orders_, nullptr, report, logic::kAllEffects);
  // 5 - 10 leaves the unit below 1 HP, so the call reports a fall and takes it off the map.
  EXPECT_TRUE(logic::apply_turn_end(report, nullptr, orders_, *unit_));
  EXPECT_EQ(mode_->units.count(id), 0u);
  EXPECT_EQ(lines_of(orders_, "dead_anime_t").size(), 1u);
  const auto logs = lines_of(orders_, "log_t");
  ASSERT_FALSE(logs.empty());
  // orders_ was not cleared, so the loss line is in here too; the line of the fall has to come
  // after it. A foe gets "is beaten", not the "falls" text.
  EXPECT_NE(logs.back().find("is beaten"), std::string::npos) << logs.back();
}

TEST_F(TurnEndReportTest, TheLastBossFallingTakesTheOtherFoesAlong) {
  unit_ = put_unit(unit_recipe_t().at({2, 2}).sides(0, 0x03).hp(5.0));
  auto follower = put_unit(unit_recipe_t().at({5, 2}).sides(0, 0x01).hp(50.0));
  logic::turn_end_report_t report;
  // The report is filled in by hand, without an effects pass, so total and changes have to be kept
  // in agreement here.
  report.total = -10;
  report.changes = {-10};
  EXPECT_TRUE(logic::apply_turn_end(report, nullptr, orders_, *unit_));
  // The follower had 50 HP and no report of its own; it leaves because the boss did. The local
  // pointer keeps it alive, so its id can still be read.
  EXPECT_EQ(mode_->units.count(follower->id()), 0u);
  EXPECT_EQ(lines_of(orders_, "dead_to_hide_like_t").size(), 1u) << act::dump_orders(orders_);
}

TEST_F(TurnEndReportTest, LeavingRunsOnlyTheHeldStateEntriesOnce) {
  constexpr int32_t kHeld = logic::kHeldPassiveId;
  set_effects({{kHeld, 22, -3.0f}, {kPlain, 22, -5.0f}});
  unit_ = put_unit(unit_recipe_t().at({2, 2}).sides(0, 0).hp(40.0).condition(kHeld).condition(kPlain));
  logic::leave_floor(orders_, *unit_);
  // 40 - 3 = 37: the entry of kPlain is left out, otherwise the unit would stand at 32.
  EXPECT_EQ(unit_->hp(), 37.0);
  EXPECT_EQ(lines_of(orders_, "change_hp_t").size(), 1u);
}

}  // namespace
}  // namespace turn_end_report_test
