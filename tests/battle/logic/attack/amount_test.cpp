// The amount of a blow, worked out by hand: base, defence, criticals, strong
// hits, the floors, passives of the target and the difficulty.
#include "battle/logic/attack/amount.h"

#include <gtest/gtest.h>

#include "attack_fixture.h"

namespace amount_test {

using namespace attack_fixture;

struct golden_t {
  const char* name;
  uint8_t p0, p1, p2;
  int8_t strong, critical;
  double target_hp, target_max;
  bool with_subject;
  double expected;
};

// User stat 2 = 50, target stat 3 = 20: a plain blow is 2 × 50 + 5 − 10 = 95.
const golden_t kGolden[] = {
    {"plain", 0x01, 0, 0, 0, 0, 100, 100, false, 95.0},
    {"fixed amount, no defence", 0x01 | 0x10 | 0x80, 0, 0, 0, 0, 100, 100, false, 5.0},
    {"sign rule: the stat alone", 0x41, 0, 0, 0, 0, 100, 100, false, 40.0},
    // 1.5 − 1.0000000000000002, not 0.5: the floor constant is exact.
    {"sign rule keeps the target above 1 HP", 0x41, 0, 0, 0, 0, 1.5, 100, false, 0.49999999999999978},
    {"exact kill of a 120 HP target", 0x01, 0x08, 0, 0, 0, 120, 120, false, 120.99999999999999},
    {"critical against hundreds of HP", 0x01, 0, 0, 0, 100, 345, 500, true, 999.9999999999999},
    {"critical against thousands of HP", 0x01, 0, 0, 0, 100, 1200, 1200, true, 9999.999999999998},
    {"amount 1", 0x01, 0x40, 0, 0, 0, 100, 100, false, 1.0},
    {"zero amount after every step", 0x21, 0, 0, 0, 0, 100, 100, false, 0.0},
    {"half damage, truncated", 0x01, 0x04, 0, 0, 0, 100, 100, false, 47.0},
    {"leaves at least 1 HP", 0x01, 0, 0x01, 0, 0, 50, 100, false, 49.0},
    {"no subject: no critical", 0x01, 0, 0, 0, 100, 345, 500, false, 95.0},
};

TEST_F(AttackTest, GoldenAmounts) {
  std::vector<skill_row_t> rows;
  for (size_t i = 0; i < std::size(kGolden); ++i) {
    const golden_t& c = kGolden[i];
    skill_row_t row = blow_row(kSkill + int32_t(i), c.p0, c.p1, c.p2);
    rows.push_back(percents(row, c.strong, 0, c.critical));
  }
  world(rows);
  auto foe_unit = enemy({4, 5});
  auto user = part(player_, 50, 0);
  for (size_t i = 0; i < std::size(kGolden); ++i) {
    const golden_t& c = kGolden[i];
    SCOPED_TRACE(c.name);
    auto target = part(foe_unit, 0, 20);
    target->hp = c.target_max;
    battle::act::subject_t subject(*foe_unit);
    const logic::amount_t got =
        amount(*user, *target, rows[i], c.target_hp, c.with_subject ? &subject : nullptr);
    EXPECT_EQ(got.amount, c.expected);
    EXPECT_EQ(got.critical, c.critical != 0 && c.with_subject);
  }
}

TEST_F(AttackTest, StrongHitSkipsTheDefenceAndMarksTheSubject) {
  skill_row_t row = blow_row(kSkill);
  percents(row, 100, 0, 0);
  world({row});
  auto foe_unit = enemy({4, 5});
  auto user = part(player_, 50, 0);
  auto target = part(foe_unit, 0, 20);
  logic::attack_t rule(nullptr, user.get(), nullptr, skill(row), {});
  battle::act::subject_t subject(*foe_unit);
  subject.hit = 2;
  EXPECT_EQ(amount(*user, *target, row, 100, &subject, &rule).amount, 105.0);
  EXPECT_EQ(subject.hit, 3);
  EXPECT_EQ(subject.critical, 0);
}

TEST_F(AttackTest, TargetPassivesAndResistance) {
  constexpr int32_t kScaledAway = 0x05000031, kResists = 0x05000005;
  // Kind 31 naming the player's race with rate_b -1 scales the amount to 0;
  // it was raised to 1 before, and the difficulty step raises it again.
  // Kind 5 on attribute 0 with rate_b (rank 1) 0.5 halves it.
  world({blow_row(kSkill)}, {},
        {battle_fixture::passive_row(kScaledAway, 31, kPlayerRace, 0.0f, -1.0f),
         battle_fixture::passive_row(kResists, 5, 0, 0.0f, 0.5f)});
  auto scaled_unit = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 1).passive(kScaledAway));
  auto resisting_unit = put_unit(unit_recipe_t{}.at({3, 5}).sides(0, 1).passive(kResists));
  auto plain_unit = enemy({5, 5});
  auto user = part(player_, 50, 0);
  const struct {
    std::shared_ptr<test_unit_t> unit;
    double expected;
  } cases[] = {{scaled_unit, 1.0}, {resisting_unit, 47.0}, {plain_unit, 95.0}};
  for (const auto& c : cases) {
    auto target = part(c.unit, 0, 20);
    EXPECT_EQ(amount(*user, *target, blow_row(kSkill), 100).amount, c.expected);
  }
}

TEST_F(AttackTest, DifficultyFactorAndThePartyFloor) {
  world({blow_row(kSkill)});
  auto foe_unit = enemy({4, 5});
  difficulty(1.0f, 0.5f, 0x04);
  auto user = part(player_, 50, 0);
  auto foe = part(foe_unit, 0, 20);
  EXPECT_EQ(amount(*user, *foe, blow_row(kSkill), 100).amount, 47.0) << "95 × 0.5 on a foe";

  // A foe's blow on the player at 1.5 HP: the flag keeps it above 1 HP.
  auto striker = part(foe_unit, 50, 0);
  auto player = part(player_, 0, 20);
  EXPECT_EQ(amount(*striker, *player, blow_row(kSkill), 1.5).amount, 0.49999999999999978);
  difficulty(1.0f, 0.5f, 0x00);
  EXPECT_EQ(amount(*striker, *player, blow_row(kSkill), 1.5).amount, 95.0);
}

TEST_F(AttackTest, HugeAmountsSaturate) {
  skill_row_t row = blow_row(kSkill, 0x01 | 0x10 | 0x80);
  row.real(1, 1e30f);
  world({row});
  auto foe_unit = enemy({4, 5});
  auto user = part(player_, 50, 0);
  auto target = part(foe_unit, 0, 20);
  EXPECT_EQ(amount(*user, *target, row, 100).amount, 2147483647.0);
}

TEST_F(AttackTest, DrawsMarkTheDungeonRecordFirst) {
  skill_row_t row = blow_row(kSkill);
  percents(row, 100, 0, 0);
  world({row});
  auto foe_unit = enemy({4, 5});
  auto user = part(player_, 50, 0);
  auto target = part(foe_unit, 0, 20);
  constexpr uint32_t kState = 2463534242u;
  plovik::data::dungeon().touch().values_a[4] = kState;
  plovik::data::dungeon().bytes.present = true;
  logic::attack_t rule(nullptr, user.get(), nullptr, skill(row), {});
  // A row that is not a normal attack steps the strong-hit engine once
  // before its test; a chance of 1 draws nothing more.
  EXPECT_TRUE(rule.strong_hit(*target, false));
  EXPECT_FALSE(plovik::data::dungeon().bytes.present) << "the record is marked changed";
  EXPECT_EQ(plovik::data::dungeon().get().values_a[4], xorshift(kState));
}

}  // namespace amount_test
