// The gauge kinds through a whole use: the recovery's amount, its floor and
// truncation, the hurting recovery of passive 45, its reactions, the fixed
// lowering and the TP added after a use that dealt an amount.
#include "battle/logic/recovery/recovery_kinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/kinds/kind_factory.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "battle/unit/player_points.h"
#include "data/battle/btConfig.h"
#include "data/passive_set.h"
#include "data/tables.h"

namespace recovery_kinds_test {

using namespace resolve_fixture;
using battle_fixture::passive_row;

constexpr int32_t kTwistOne = 0x24000101;     // passive 45 of -1: healing hurts
constexpr int32_t kTwistTwenty = 0x24000102;  // passive 45 of -20
constexpr int32_t kKeepTp = 0x24000103;       // passive 68: the TP is kept
constexpr int32_t kReactingRace = 0x01000700;
// The first two select the gauge in param 0 of a row; the other two select the stat in param 1
// that a recovery is computed from.
enum : int32_t { kHpCode = 21, kTpCode = 23, kLevelStat = 26, kMaximumStat = 25 };

class RecoveryTest : public ResolveTest {
 protected:
  // The player facing a foe three cells north with `hp` of its 100.
  void play(const skill_row_t& row, double hp, const std::vector<int32_t>& foe_passives = {},
            bool reacting = false) {
    // The reacting race is registered on every call but given to the foe only when `reacting` is
    // set. Otherwise the foe keeps the recipe's default race, which is why the expected lines call
    // it Hero.
    record_t race = battle_fixture::race_row(kReactingRace, 1);
    race.set(data::unit_layout::flags, uint8_t{0x20}, 2);  // byte 70 bit 5: the unit reacts
    world({row}, {race}, {passive_row(kTwistOne, 45, 0, -1.0f), passive_row(kTwistTwenty, 45, 0, -20.0f)});
    // Group 1 holds the names by race and group 2 the log lines by number. The expected strings in
    // the tests are these templates with <unit> and <num> filled in.
    test_support::set_battle_texts({{1, {{kPlayerRace, {"Hero"}}, {kReactingRace, {"Imp"}}}},
                                    {2,
                                     {{18, {"<unit> TP +<num>"}},
                                      {19, {"<unit> TP -<num>"}},
                                      {23, {"<unit> HP -<num>"}},
                                      {26, {"<unit> HP +<num>"}}}}});
    unit_recipe_t recipe = unit_recipe_t{}.at({4, 5}).sides(0, 1).hp(hp);
    if (reacting) recipe.race(kReactingRace);
    for (int32_t id : foe_passives) recipe.passive(id);
    foe_ = put_unit(recipe);
    logic::use_t made(data::find_skill_record(kSkill), {}, 0);
    ASSERT_EQ(use(made), 1);
    // act_ is a borrowed pointer. The case loops finish reading it before they clear orders_.
    act_ = last_action();
    ASSERT_NE(act_, nullptr);
    ASSERT_FALSE(act_->subjects.empty());
  }
  // Recovery of the HP by (scale × stat + offset) × factor.
  static skill_row_t repair(int32_t stat, float scale, float offset, float factor = 1.0f) {
    // With a level of 1, a scale of 2, an offset of 3.5 and a factor of 2, the amount is (2 × 1 +
    // 3.5) × 2 = 11.
    return aimed(kSkill)
        .effect(3)
        .param(0, kHpCode)
        .param(1, stat)
        .real(0, scale)
        .real(1, offset)
        .real(2, factor);
  }
  // Keeps the text orders of the action in their order and skips every other kind of order, for
  // which the cast gives null. The texts are copied, so the result doesn't depend on the action
  // afterwards.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& sub : act_->orders)
      if (auto* line = dynamic_cast<battle::act::show_log_t<0>*>(sub.get()))
        out.emplace_back(line->text.c_str());
    return out;
  }

  // Shared ownership keeps the foe readable after it has fallen and left the mode's units.
  std::shared_ptr<test_unit_t> foe_;
  battle::act::action_t* act_ = nullptr;
};

// Most rows start from 2 × 1 + 3.5 = 5.5, which truncates to 5 and moves 40 to 45, or to 35 under
// the passive of -1. The passive of -20 makes it 110, more than the 40 there are, so the gauge
// ends at 0. An amount of 0.2 would truncate to nothing and is raised to 1. From the maximum, the
// full 100 is added despite a scale and offset of 0, and the result of 140 is not held to the
// maximum.
TEST_F(RecoveryTest, RepairAmounts) {
  struct case_t {
    const char* what;
    skill_row_t row;
    std::vector<int32_t> passives;
    double before, after;
    const char* line;
  };
  // The player's level is 1; the foe's maximum HP 100.
  const case_t cases[] = {
      {"an amount below 1 recovers 1", repair(kLevelStat, 0.0f, 0.2f), {}, 40, 41, "[ff8000]Hero[] HP +1"},
      {"the factor scales the sum",
       repair(kLevelStat, 2.0f, 3.5f, 2.0f),
       {},
       40,
       51,
       "[ff8000]Hero[] HP +11"},
      {"passive 45 of -1 hurts by the truncated amount",
       repair(kLevelStat, 2.0f, 3.5f),
       {kTwistOne},
       40,
       35,
       "[ff8000]Hero[] HP -5"},
      {"a hurting recovery stops at 0", repair(kLevelStat, 2.0f, 3.5f), {kTwistTwenty}, 40, 0, nullptr},
      {"the gauge's maximum is fixed: at least the maximum",
       repair(kMaximumStat, 0, 0),
       {},
       40,
       140,
       "[ff8000]Hero[] HP +100"},
      {"from the level, truncated", repair(kLevelStat, 2.0f, 3.5f), {}, 40, 45, "[ff8000]Hero[] HP +5"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    play(c.row, c.before, c.passives);
    EXPECT_DOUBLE_EQ(foe_->hp_value, c.after)
        << act_->subjects.size() << " hit " << act_->subjects[0].hit << " id " << act_->subjects[0].unit_id
        << " foe " << foe_->id() << " lv " << player_->level_value;
    // The change is optional in a subject, so it has to be checked before the next line reads
    // through it.
    ASSERT_TRUE(act_->subjects[0].hp_delta);
    EXPECT_DOUBLE_EQ(act_->subjects[0].hp_delta->after, c.after);
    if (c.line) {
      ASSERT_FALSE(lines().empty());
      EXPECT_EQ(lines().back(), c.line);
    }
    // The next case puts its foe on the same cell (4, 5), so this case's units and orders have to
    // go first.
    orders_.clear();
    mode_->units.clear();
  }
}

// Each hurting recovery takes 5 of 100 HP. 12 is given whenever the foe is hurt aloud. 15 joins it
// only when the loss crosses into the pinch, so 22 to 17 gives it but 20 to 15 does not: 20 % is
// already a pinch. At 3 HP the foe falls and 17 takes that place.
TEST_F(RecoveryTest, ReactionsOfAHurtingRecovery) {
  struct case_t {
    const char* what;
    skill_row_t row;
    double before;
    std::vector<int32_t> reactions;
  };
  const case_t cases[] = {
      {"into a pinch: 22 % to 17 %", repair(kLevelStat, 2.0f, 3.5f), 22, {12, 15}},
      {"already in a pinch", repair(kLevelStat, 2.0f, 3.5f), 20, {12}},
      {"felled by a foe", repair(kLevelStat, 2.0f, 3.5f), 3, {12, 17}},
      {"byte 77 bit 5 keeps it silent", repair(kLevelStat, 2.0f, 3.5f).flag(77, 0x20), 22, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    play(c.row, c.before, {kTwistOne}, true);
    EXPECT_EQ(act_->subjects[0].reactions, c.reactions);
    orders_.clear();
    mode_->units.clear();
  }
  // Without the reacting flag nothing is said.
  play(repair(kLevelStat, 2.0f, 3.5f), 22, {kTwistOne}, false);
  EXPECT_TRUE(act_->subjects[0].reactions.empty());
}

// Unlike a hurting recovery, which stops at 0, effect 26 takes its full amount: 5 - 7.5 leaves
// -2.5. The gauge keeps the fraction and only the printed number is truncated, to 7.
TEST_F(RecoveryTest, LoweringHasNoFloor) {
  play(aimed(kSkill).effect(26).param(0, kHpCode).real(0, 7.5f), 5);
  EXPECT_DOUBLE_EQ(foe_->hp_value, -2.5);
  EXPECT_EQ(lines().back(), "[ff8000]Hero[] HP -7");
  EXPECT_EQ(mode_->units.count(foe_->id()), 0u) << "the lowered foe fell";
}

// Runs one kind on one target outside a resolution, as the resolution's
// per-target step does.
class DirectTest : public RecoveryTest {
 protected:
  void TearDown() override {
    // make() writes into the program-wide configuration, so without this its values would leak
    // into later tests.
    plovik::battle::reset_config();
    RecoveryTest::TearDown();
  }
  void make(const skill_row_t& row) {
    record_t race = battle_fixture::race_row(kReactingRace, 1);
    race.set(data::unit_layout::flags, uint8_t{0x20}, 2);
    world({row}, {race}, {passive_row(kKeepTp, 68)});
    auto& config = plovik::battle::config();
    // Forty entries of 0 make every index below 40 readable; the one that these tests depend on is
    // set next.
    config.values = std::make_unique<std::vector<any::CAny>>(40, any::CAny(0));
    (*config.values)[3] = any::CAny(100);  // the maximum TP
    test_support::set_battle_texts(
        {{1, {{kReactingRace, {"Hero"}}}}, {2, {{18, {"<unit> TP +<num>"}}, {19, {"<unit> TP -<num>"}}}}});
    // The record can only be found after world() has registered the race. The texts above name
    // just this race, so the player's lines need it too.
    player_->race = data::find_unit_record(kReactingRace);  // the player reacts
    foe_ = enemy({4, 5});
    // The kind made below receives raw pointers to this action and to user_, so both must exist
    // before it and stay alive while it is used.
    action_ =
        std::make_unique<battle::act::action_t>(battle::act::user_t(*player_, false, false), nullptr, true,
                                                data::find_skill_record(kSkill), data::skill_record_t());
    user_ = std::make_unique<logic::participant_t>(player_);
    kind_ =
        logic::make_logic_action(action_.get(), user_.get(), nullptr, data::find_skill_record(kSkill), {});
    ASSERT_NE(kind_, nullptr);
  }
  // Hands out the unit's entry in the action by reference, so a test can set the hit before
  // apply() and read the results from the same entry.
  battle::act::subject_t& subject(battle::unit::unit_t& unit) { return logic::subject_of(*action_, unit); }

  std::unique_ptr<battle::act::action_t> action_;
  std::unique_ptr<logic::participant_t> user_;
  logic::kind_ptr kind_;
};

// With a maximum of 100, landing on 20 or less gives 33, even when the gauge was already that low
// (15 to 10), and landing exactly on 0 gives 34. 25 is too high for either. From 0 the gauge goes
// on to -1, as this lowering has no floor, and nothing is said.
TEST_F(DirectTest, LoweringTheTpGauge) {
  struct case_t {
    int32_t before;
    float lowered;
    int32_t after;
    std::vector<int32_t> reactions;
  };
  const case_t cases[] = {
      {1, 1.0f, 0, {34}}, {15, 5.0f, 10, {33}}, {25, 5.0f, 20, {33}}, {30, 5.0f, 25, {}}, {0, 1.0f, -1, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.before);
    make(aimed(kSkill).effect(26).param(0, kTpCode).real(0, c.lowered));
    battle::unit::set_player_tp(c.before);
    logic::participant_t target(player_);
    battle::act::subject_t& s = subject(*player_);
    // apply() refuses a target whose hit is 1, so the cases need 2 to get as far as the gauge.
    s.hit = 2;
    EXPECT_TRUE(kind_->apply(s, target));
    EXPECT_EQ(battle::unit::player_tp_raw(), c.after);
    EXPECT_EQ(s.gauge_shown.tp, c.after - std::max(c.before, 0));
    EXPECT_EQ(s.reactions, c.reactions);
    mode_->units.clear();
  }
}

TEST_F(DirectTest, LoweringIsKeptOffByPassive68AndNeedsAHit) {
  make(aimed(kSkill).effect(26).param(0, kTpCode).real(0, 5.0f));
  battle::unit::set_player_tp(30);
  logic::participant_t target(player_);
  battle::act::subject_t& s = subject(*player_);
  // The two refusals are tested apart: first a hit of 1 without the passive, then a hit of 2 with
  // it. Each can then have only one cause, and the TP must still be 30 after both.
  s.hit = 1;
  EXPECT_FALSE(kind_->apply(s, target)) << "shielded";
  data::add_passives(player_->shared, kKeepTp, 1);
  s.hit = 2;
  EXPECT_FALSE(kind_->apply(s, target)) << "passive 68";
  EXPECT_EQ(battle::unit::player_tp_raw(), 30);
  EXPECT_EQ(s.gauge_shown.tp, 0);
}

TEST_F(DirectTest, TpAfterAUseThatDealtAnAmount) {
  make(aimed(kSkill).effect(58).param(0, 4));
  // The step after the computation belongs to a separate interface that not every kind has, so it
  // is reached by a cast from the kind.
  auto* adder = dynamic_cast<logic::has_global_after_compute_t*>(kind_.get());
  ASSERT_NE(adder, nullptr);
  battle::unit::set_player_tp(10);
  logic::participant_t hit(foe_);
  logic::participant_list_t all{&hit};
  // The target's total is still 0 here. The kind must then leave no trace at all, not even an
  // empty subject for the player.
  adder->after_compute(all, true);
  EXPECT_EQ(battle::unit::player_tp_raw(), 10) << "nothing dealt: no TP";
  EXPECT_TRUE(action_->subjects.empty());

  // Any dealt amount is enough, and its size doesn't scale the gain: a total of 3 adds the row's
  // 4, from 10 to 14.
  hit.total = 3.0;
  adder->after_compute(all, true);
  EXPECT_EQ(battle::unit::player_tp_raw(), 14);
  ASSERT_EQ(all.size(), 2u) << "the player joins the list";
  EXPECT_EQ(all[1]->unit_ptr, player_.get());
  EXPECT_EQ(subject(*player_).gauge_shown.tp, 4);
  ASSERT_FALSE(action_->orders.empty());
  auto* line = dynamic_cast<battle::act::show_log_t<0>*>(action_->orders.back().get());
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->text.c_str(), "[80ffff]Hero[] TP +4");
}

TEST_F(DirectTest, NegativeTpStopsAtZero) {
  make(aimed(kSkill).effect(58).param(0, -50));
  battle::unit::set_player_tp(10);
  logic::participant_t self(player_);
  // A negative total counts as dealt too; only 0 holds the TP change back.
  self.total = -1.0;
  logic::participant_list_t all{&self};
  dynamic_cast<logic::has_global_after_compute_t&>(*kind_).after_compute(all, true);
  // Here the gauge stops at 0, unlike the lowering of effect 26. The line reports the 10 that were
  // really lost and not the row's 50.
  EXPECT_EQ(battle::unit::player_tp_raw(), 0);
  EXPECT_EQ(all.size(), 1u) << "the player took part already";
  auto* line = dynamic_cast<battle::act::show_log_t<0>*>(action_->orders.back().get());
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->text.c_str(), "[80ffff]Hero[] TP -10");
}

}  // namespace recovery_kinds_test
