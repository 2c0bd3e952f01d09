// The attack kind at work: a use that deals damage, the surround attack,
// the avoid memo, protection, the damage lines and the drains.
#include "battle/logic/attack/attack.h"

#include <gtest/gtest.h>

#include "attack_fixture.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/unit/player_points.h"
#include "data/tables.h"

namespace attack_test {

using namespace attack_fixture;

// Drives attack_t directly instead of through a whole use. The blows of one test share a single
// action in act_, so subjects and log lines build up there and can be read back after several
// blows.
class AttackRunTest : public AttackTest {
 protected:
  // An act action of the player's use of `row`.
  battle::act::action_t& act_of(const skill_row_t& row) {
    // Replaces any earlier action, so references into the old one must not be used afterwards. The
    // action names the player as its user even when a test passes another striker to deal.
    act_ = std::make_shared<battle::act::action_t>(battle::act::user_t(*player_, false, false), nullptr,
                                                   false, skill(row), plovik::data::skill_record_t());
    return *act_;
  }
  // `amount` of the plain row dealt by `striker`, with its passives, to
  // `victim` at `hp_before`; the victim's subject in the one act action.
  battle::act::subject_t& deal(logic::participant_t& striker, logic::participant_t& victim, double amount,
                               double hp_before) {
    // Creates the action only once; a second blow lands in the same one, which the test of the
    // skipped damage line depends on.
    if (!act_) act_of(blow_row(kSkill));
    // A new rule for each blow, so whatever carries over between blows lives in the action, the
    // subject or the victim, not in the rule.
    logic::attack_t rule(act_.get(), &striker, nullptr, skill(blow_row(kSkill)), {});
    battle::act::subject_t& subject = logic::subject_of(*act_, *victim.unit_ptr);
    logic::attack_t::blow_t blow;
    blow.source = logic::passive_source_t(striker.unit_ptr);
    blow.amount = amount;
    // The caller states the HP before the blow and must keep it in step with earlier blows; it is
    // not read from the unit here.
    blow.hp_before = hp_before;
    EXPECT_TRUE(rule.deal(subject, victim, striker, blow));
    return subject;
  }
  // Collects the text orders in the order they were added, passing over other kinds of order. The
  // skip mark is read when this is called, and may be absent, hence the double test.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& sub : act_->orders)
      if (auto* line = dynamic_cast<battle::act::show_log_t<4>*>(sub.get()))
        out.push_back(std::string(line->text.c_str()) + (line->skip && *line->skip ? " (skipped)" : ""));
    return out;
  }
  // Foes made with the default recipe also read as "Hero", so the expected lines tell the sides
  // apart by colour: ff8000 for the foe, 80ffff for the player.
  void texts() {
    test_support::set_battle_texts({{1, {{kPlayerRace, {"Hero"}}}},
                                    {2,
                                     {{19, {"<unit> loses <num> TP."}},
                                      {21, {"Critical on <unit>!"}},
                                      {23, {"<unit> takes <num> damage."}},
                                      {26, {"<unit> recovers <num>."}}}}});
  }
  std::shared_ptr<battle::act::action_t> act_;
};

// Goes through a whole use, so the exact damage is left open. What must hold is that the subject's
// recorded change equals the HP really lost, as a negative number.
TEST_F(AttackRunTest, AUseOfCodeTwoDealsDamage) {
  world({blow_row(kSkill).costs(0)});
  auto foe = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).hp(100));
  logic::use_t made(plovik::data::find_skill_record(kSkill), {}, 0);
  EXPECT_EQ(use(made), 1);
  ASSERT_NE(last_action(), nullptr);
  EXPECT_LT(foe->hp(), 100.0);
  EXPECT_EQ(last_action()->subjects.at(0).hit, 2);
  ASSERT_TRUE(last_action()->subjects.at(0).hp_delta);
  EXPECT_EQ(last_action()->subjects.at(0).hp_delta->change, foe->hp() - 100.0);
}

TEST_F(AttackRunTest, SurroundAttackCountsTheAdjacentCompanionsOnly) {
  // Byte 33 bit 4 also bases the blow on the user's level: 2 × level + 5 − 10.
  world({blow_row(kSkill, 0x01, 0x10)});
  // 500 HP leaves room for both runs, so neither result is cut short by the foe's death.
  auto foe_unit = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).hp(500));
  player_->level_value = 40;
  auto user = part(player_, 0, 0);
  auto target = part(foe_unit, 0, 20);
  target->hp = 500;
  logic::attack_t rule(&act_of(blow_row(kSkill, 0x01, 0x10)), user.get(), nullptr,
                       skill(blow_row(kSkill, 0x01, 0x10)), {});
  // Only the user and the target take part at first, so the user strikes alone: 2 × 40 + 5 − 10 =
  // 75, and 500 becomes 425.
  logic::participant_list_t all{user.get(), target.get()};
  battle::act::subject_t& subject = logic::subject_of(*act_, *foe_unit);
  // run is called directly here, so the subject is marked as hit by hand beforehand.
  subject.hit = 2;
  ASSERT_TRUE(rule.run(subject, *target, all));
  EXPECT_EQ(foe_unit->hp(), 425.0) << "without companions: the user's own 75";

  // Two valets of level 20 beside the foe (35 each), one farther off.
  std::vector<std::unique_ptr<logic::participant_t>> valets;
  // The first two cells touch the foe at (4, 5) diagonally; the third is three columns away and
  // must not count.
  for (point_t at : {point_t{3, 4}, point_t{5, 6}, point_t{7, 5}}) {
    auto valet = put_unit(unit_recipe_t{}.at(at).sides(2, 0));
    valet->level_value = 20;
    valets.push_back(part(valet, 0, 0));
  }
  // The list holds bare pointers, so the valets vector has to outlive the run.
  for (auto& valet : valets) all.push_back(valet.get());
  // Passes act_ itself instead of calling act_of again, which would replace the action that
  // subject refers into.
  logic::attack_t again(act_.get(), user.get(), nullptr, skill(blow_row(kSkill, 0x01, 0x10)), {});
  ASSERT_TRUE(again.run(subject, *target, all));
  // 425 − 35 − 35: with companions adjacent, their blows are counted and the user's own 75 is not
  // added.
  EXPECT_EQ(foe_unit->hp(), 355.0);
}

// The verdict for a unit is drawn once per rule and then remembered, so a use of several blows
// cannot hit and miss the same unit.
TEST_F(AttackRunTest, AUnitAvoidsEveryBlowOfTheUseOrNone) {
  skill_row_t row = blow_row(kSkill);
  percents(row, 0, 50, 0);
  world({row});
  auto foe_unit = enemy({4, 5});
  auto user = part(player_, 50, 0);
  auto target = part(foe_unit, 0, 20);
  logic::attack_t rule(nullptr, user.get(), nullptr, skill(row), {});
  // From this state the avoid engine's first draw avoids at 50 %.
  constexpr uint32_t kState = 2463534242u;
  plovik::data::dungeon().touch().values_a[6] = kState;
  const bool first = rule.is_hit(*target);
  // The draw is the stepped state halved and divided by 2³¹, giving a value from 0 up to but not
  // including 1; the blow is avoided if the chance exceeds it. Here the state becomes 723471715,
  // the draw is about 0.168, and 0.5 is greater, so is_hit returns false.
  EXPECT_EQ(first, !(0.5 > (xorshift(kState) >> 1) / 2147483648.0));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rule.is_hit(*target), first);
  // Four questions moved the engine by a single step, so the later three were answered from
  // memory.
  EXPECT_EQ(plovik::data::dungeon().get().values_a[6], xorshift(kState)) << "one draw for the unit";
}

TEST_F(AttackRunTest, ProtectedUnitKeepsOneHpAndIsSparedItsOwnBlow) {
  constexpr int32_t kGuarded = 0x01000777;
  record_t race = battle_fixture::race_row(kGuarded, 1);
  race.set(plovik::data::unit_layout::flags, uint8_t{0x40}, 1);  // byte 69 bit 6
  world({blow_row(kSkill)}, {race});
  texts();
  auto foe_unit = put_unit(unit_recipe_t{}.race(kGuarded).at({4, 5}).sides(0, 1).hp(10));
  // Given by hand, because the blow notes its striker in the log and the test reads hit_ref from
  // it.
  foe_unit->ai_log = std::make_shared<logic::ai_t>();
  auto user = part(player_, 50, 0);
  auto target = part(foe_unit, 0, 20);
  // 50 damage against 10 HP would kill; the protection leaves exactly 1.
  deal(*user, *target, 50, 10);
  EXPECT_EQ(foe_unit->hp(), 1.0);
  EXPECT_EQ(foe_unit->ai_log->hit_ref, 1) << "struck by the player";

  // Striker and victim are the same participant, which marks the subject as spared and leaves the
  // HP untouched.
  EXPECT_EQ(deal(*target, *target, 50, 1).spared, 1);
  EXPECT_EQ(foe_unit->hp(), 1.0);
}

TEST_F(AttackRunTest, OnlyTheLastDamageLineOfAUnitIsWritten) {
  world({blow_row(kSkill)});
  texts();
  auto foe_unit = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).hp(100));
  auto user = part(player_, 50, 0);
  auto target = part(foe_unit, 0, 20);
  deal(*user, *target, 30, 100);
  // Starts from 70, the HP left by the first 30. The same participant is passed again, so its
  // running total grows to 60.
  deal(*user, *target, 30, 70);
  // The second line reports the sum, not its own 30, and the first is marked skipped so that the
  // damage is not shown twice.
  EXPECT_EQ(lines(), (std::vector<std::string>{"[ff8000]Hero[] takes 30 damage. (skipped)",
                                               "[ff8000]Hero[] takes 60 damage."}));
  EXPECT_EQ(target->total, 60.0);
}

TEST_F(AttackRunTest, HpDrainBelowOneHealsOne) {
  constexpr int32_t kDrain = 0x05000019;
  // Key 0, 1 % of the amount, certain for rank 1.
  world({blow_row(kSkill)}, {}, {battle_fixture::passive_row(kDrain, 19, 0, 0.0f, 1.0f, 1)}, {kDrain});
  texts();
  // The expected 41 is this 40 plus the drained 0.5 raised to 1.
  player_->hp_value = 40;
  auto foe_unit = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).hp(100));
  auto user = part(player_, 50, 0);
  auto target = part(foe_unit, 0, 20);
  deal(*user, *target, 50, 100);  // 1 % of it is 0.5
  EXPECT_EQ(player_->hp(), 41.0);
  // The recovery is logged after the damage, so it is the last line.
  EXPECT_EQ(lines().back(), "[80ffff]Hero[] recovers 1.");
}

TEST_F(AttackRunTest, TpDrainToZeroGivesReaction34) {
  constexpr int32_t kTpDrain = 0x05000053, kReacting = 0x01000778;
  record_t race = battle_fixture::race_row(kReacting, 1);
  race.set(plovik::data::unit_layout::flags, uint8_t{0x20}, 2);  // byte 70 bit 5
  world({blow_row(kSkill)}, {race}, {battle_fixture::passive_row(kTpDrain, 53, 5, 1.0f)});
  texts();
  // TP belongs to the player as a whole, so a blow on the separate unit hero below still drains
  // this value.
  battle::unit::set_player_tp(1);
  auto foe_unit = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).passive(kTpDrain));
  auto hero = put_unit(unit_recipe_t{}.race(kReacting).at({4, 6}).sides(1, 0));
  auto striker = part(foe_unit, 50, 0);
  auto victim = part(hero, 0, 20);
  const battle::act::subject_t& subject = deal(*striker, *victim, 10, 100);
  // The raw value is not held at zero: a drain of 5 from 1 TP leaves −4.
  EXPECT_EQ(battle::unit::player_tp_raw(), -4) << "1 − 5";
  EXPECT_EQ(subject.reactions, (std::vector<int32_t>{34}));
}

TEST_F(AttackRunTest, CounterSkillWithoutANameLogsPlainDamage) {
  constexpr int32_t kCounter = 0x11000099, kCounters = 0x05000046;
  // A fixed 7 without defence, struck back at the player.
  const skill_row_t counter = skill_row_t(kCounter).effect(2).param(0, 0x91).real(1, 7.0f).real(2, 1.0f);
  // The passive names the counter skill by its id, so that skill's row has to be in the tables
  // too.
  world({blow_row(kSkill), counter}, {}, {battle_fixture::passive_row(kCounters, 46, kCounter)});
  texts();
  player_->hp_value = 40;
  auto foe_unit = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).hp(100).passive(kCounters));
  auto user = part(player_, 50, 0);
  auto target = part(foe_unit, 0, 20);
  deal(*user, *target, 30, 100);
  // The counter has already struck when deal returns: 40 − 7 = 33, with its line in the same
  // action as the first blow's.
  EXPECT_EQ(player_->hp(), 33.0);
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"[ff8000]Hero[] takes 30 damage.", "[80ffff]Hero[] takes 7 damage."}));
}

// A verdict of 1 means the candidate is passed over and 0 lets the attack go on. The charm only
// stops the valet: the player facing the same charmed foe gets 0.
TEST_F(AttackRunTest, DecisionsSkipCharmedFoesForValetsAndHeldUsersForNormalAttacks) {
  constexpr int32_t kCharm = 0x24000002;
  // The charm is a condition and a passive of kind 200 under one id, so both tables need a row for
  // it.
  world({blow_row(kSkill)}, {}, {battle_fixture::passive_row(kCharm, 200)}, {},
        {battle_fixture::condition_row(kCharm)});
  auto valet = put_unit(unit_recipe_t{}.at({3, 7}).sides(2, 0));
  auto charmed = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).condition(kCharm));
  auto plain = enemy({5, 5});
  // The first argument lands in byte 34 of the row and the second in byte 80, where 0x80 marks a
  // normal attack.
  const auto row = [&](uint8_t p2, uint8_t target_flags) {
    return skill(blow_row(kSkill, 0x01, 0, p2).flag(80, target_flags));
  };
  const struct {
    battle::unit::unit_t* user;
    battle::unit::unit_t* candidate;
    plovik::data::skill_record_t row;
    int32_t verdict;
  } cases[] = {
      {valet.get(), charmed.get(), row(0, 0), 1},
      {valet.get(), charmed.get(), row(0x08, 0), 0},  // byte 34 bit 3 ignores the charm
      {player_.get(), charmed.get(), row(0, 0), 0},
      {valet.get(), plain.get(), row(0, 0x80), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(logic::attack_suits(*c.user, *c.candidate, c.row), c.verdict);

  // A valet holding a foe in a grapple does not strike with a normal attack.
  valet->hug = std::make_shared<battle::unit::hug_t>();
  valet->hug->held = plain;
  // The same user, foe and row gave 0 in the table above, so the hold alone changes the verdict;
  // without the 0x80 mark the attack still goes ahead.
  EXPECT_EQ(logic::attack_suits(*valet, *plain, row(0, 0x80)), 1);
  EXPECT_EQ(logic::attack_suits(*valet, *plain, row(0, 0)), 0);
}

}  // namespace attack_test
