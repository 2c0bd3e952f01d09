// The reactions a hit stirs in the victim: conditions shaken off, the race
// change, the split and the call for help.
#include <gtest/gtest.h>

#include <bit>

#include "attack_fixture.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/resolve/resolve_use.h"

namespace hit_reactions_test {

using namespace attack_fixture;
using battle_fixture::passive_row;
using L = plovik::data::passive_layout;

constexpr int32_t kHidden = 0x24000019, kSleep = 0x24000003;
constexpr int32_t kCalled = 0x01000602;  // the fixture's race of size 2

// A condition and the harmless passive row it grants.
std::vector<record_t> condition_passives() { return {passive_row(kHidden, 200), passive_row(kSleep, 200)}; }

// Runs every test with the condition_report hook replaced by a recorder, so the id lists a cure
// reports can be checked directly in reports_. SetUp saves the hooks before changing them and
// TearDown puts them back, because resolve_hooks() hands out shared state that later tests use
// too.
class HitReactionTest : public AttackTest {
 protected:
  void SetUp() override {
    AttackTest::SetUp();
    saved_ = logic::resolve_hooks();
    // The lambda keeps a pointer to this fixture, so it must not stay installed after the test
    // ends; TearDown's restore removes it.
    logic::resolve_hooks().condition_report = [this](battle::act::action_t&, battle::unit::unit_t&,
                                                     const std::vector<int32_t>& before,
                                                     const std::vector<int32_t>& now) {
      reports_.push_back({before, now});
    };
  }
  void TearDown() override {
    logic::resolve_hooks() = saved_;
    AttackTest::TearDown();
  }
  // Each call builds a new action and drops the fixture's hold on the previous one. A rule that
  // was given &act() keeps a raw pointer, so act() must not be called again while that rule is in
  // use.
  battle::act::action_t& act() {
    act_ =
        std::make_shared<battle::act::action_t>(battle::act::user_t(*player_, false, false), nullptr, false,
                                                skill(blow_row(kSkill)), plovik::data::skill_record_t());
    return *act_;
  }

  logic::resolve_hooks_t saved_;
  // One pair per report: the ids before the removal, then the ids left after it.
  std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> reports_;
  std::shared_ptr<battle::act::action_t> act_;
};

TEST_F(HitReactionTest, EveryHitWakesAHiddenUnitAndCuresByChance) {
  constexpr int32_t kCure = 0x05000055;
  std::vector<record_t> passives = condition_passives();
  // The rates are 0 for rank 0 and 1 for rank 1. The units below have sides (0, 1), which is rank
  // 1, so the cure does not hang on a draw.
  passives.push_back(passive_row(kCure, 55, kSleep, 0.0f, 1.0f));  // certain for rank 1
  world({blow_row(kSkill)}, {}, passives, {},
        {battle_fixture::condition_row(kHidden), battle_fixture::condition_row(kSleep)});
  auto plain = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).condition(kHidden));
  auto curing = put_unit(unit_recipe_t{}.at({5, 5}).sides(0, 1).condition(kSleep).passive(kCure));
  auto plain_part = part(plain, 0, 0);
  auto curing_part = part(curing, 0, 0);

  // This unit carries no curing passive: being hit is enough to end kHidden, while kSleep below
  // needs kCure.
  EXPECT_TRUE(logic::cure_on_hit(act(), *plain, plain_part.get(), nullptr));
  EXPECT_FALSE(logic::has_own_entry(*plain, kHidden));
  EXPECT_EQ(plain_part->recheck, 1);
  EXPECT_TRUE(logic::cure_on_hit(act(), *curing, curing_part.get(), nullptr));
  EXPECT_FALSE(logic::has_own_entry(*curing, kSleep));
  // Each successful cure reports once, so index 1 belongs to the curing unit.
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1].first, (std::vector<int32_t>{kSleep})) << "the ids before the removal";
  EXPECT_FALSE(logic::cure_on_hit(act(), *curing, curing_part.get(), nullptr)) << "nothing left to cure";
}

TEST_F(HitReactionTest, TransformAndSplitAtTheirHpRatios) {
  constexpr int32_t kTransform = 0x05000081, kSplit = 0x05000049;
  world({blow_row(kSkill)}, {},
        {passive_row(kTransform, 81, kCalled, 0.5f), passive_row(kSplit, 49, kCalled, 0.5f)});
  // Both passives carry the ratio 0.5, and the figures fit a maximum of 100 hp. At 50 the
  // transform already happens but the split does not, so only the transform includes the boundary.
  // At 20 both happen, and the split ratio 0.4 equals 20 / 50.
  const struct {
    double hp;
    bool transforms, splits;
    double ratio;
  } cases[] = {{60, false, false, 0}, {50, true, false, 0}, {20, true, true, 0.4}};
  auto striker = part(player_, 0, 0);
  logic::attack_t rule(&act(), striker.get(), nullptr, skill(blow_row(kSkill)), {});
  int32_t column = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hp);
    // Units of earlier cases stay on the floor, so each one gets its own column: 2, 3, then 4.
    auto unit =
        put_unit(unit_recipe_t{}.at({column++, 5}).sides(0, 1).hp(c.hp).passive(kTransform).passive(kSplit));
    auto victim = part(unit, 0, 0);
    logic::check_transform(*victim);
    rule.check_split(*victim);
    EXPECT_EQ(bool(victim->transform_to), c.transforms);
    ASSERT_EQ(bool(victim->split_list), c.splits);
    if (!c.splits) continue;
    EXPECT_EQ(victim->split_list->size(), 2u) << "one split makes two pieces";
    EXPECT_EQ(victim->split_ratio, c.ratio);
  }
}

TEST_F(HitReactionTest, CallAtMinCountUsesTheLastChance) {
  constexpr int32_t kCall = 0x05000048;
  record_t call = passive_row(kCall, 48, kCalled, 3.0f, 0.0f);
  call.set(L::value, 3, 2);                            // min_count
  // The field takes an int32_t, so the float goes in as its bits; a plain integer 1 would read
  // back as a float next to zero.
  call.set(L::value40, std::bit_cast<int32_t>(1.0f));  // rate_c
  world({blow_row(kSkill)}, {}, {call});
  auto unit = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).passive(kCall));
  // The hit count that check_call compares with min_count lives in the unit's ai_log, so the test
  // supplies one.
  unit->ai_log = std::make_shared<logic::ai_t>();
  auto victim = part(unit, 0, 0);
  auto striker = part(player_, 0, 0);
  logic::attack_t rule(&act(), striker.get(), nullptr, skill(blow_row(kSkill)), {});

  unit->ai_log->hit_mark = 2;
  rule.check_call(*victim, *striker);
  EXPECT_FALSE(victim->call_list) << "below min_count";
  unit->ai_log->hit_mark = 3;
  rule.check_call(*victim, *striker);
  ASSERT_TRUE(victim->call_list);
  EXPECT_EQ(victim->call_list->size(), 1u);
  // A successful call uses up the count, so the next one has to gather hits from 0 again.
  EXPECT_EQ(unit->ai_log->hit_mark, 0);
}

}  // namespace hit_reactions_test
