// The sacrifice: the target left at the least HP above 1, the change the
// presentation shows, the reaction, and the floor's mark for the player.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "battle/logic/drop_sacrifice/drop_fixture.h"
#include "data/script_variables.h"

namespace sacrifice_test {

using namespace drop_fixture;

constexpr int32_t kSacrifice = 34;
// The next double after 1.0 is 1 + 2^-52, about 1.0000000000000002. The tests compare with it
// exactly, so a target left at 1.0 would fail.
const double kLeft = std::nextafter(1.0, 2.0);

// The foe is of a reacting race, so a missing reaction in these tests comes from the rule under
// test and not from the unit.
class SacrificeTest : public DropTest {
 protected:
  void SetUp() override {
    DropTest::SetUp();
    open_room();
    foe_ = put_unit(unit_recipe_t{}.race(kReactingRace).at({1, 1}).sides(0, 1));
  }
  std::shared_ptr<test_unit_t> foe_;
};

TEST_F(SacrificeTest, PlayerIsLeftAtOneAndTheFloorMarked) {
  player_->hp_value = 80.0;
  begin(row(kSacrifice), foe_, player_);
  ASSERT_FALSE(logic::sacrifice_made(*mode_));
  EXPECT_TRUE(apply());
  EXPECT_EQ(player_->hp_value, kLeft);
  ASSERT_NE(subject_->hp_delta, nullptr);
  EXPECT_EQ(subject_->hp_delta->before, 80.0);
  EXPECT_EQ(subject_->hp_delta->after, kLeft);
  // The change is negative for a loss. From 80 it comes to -79.0, because the 2^-52 is lost in
  // rounding at that size.
  EXPECT_EQ(subject_->hp_delta->change, -(80.0 - kLeft));
  EXPECT_EQ(subject_->defeat, 0) << "the unit lives";
  EXPECT_EQ(mode_->general->mirrored_value, -1);
  EXPECT_TRUE(logic::sacrifice_made(*mode_));
  EXPECT_EQ(plovik::data::get_ivalue(plovik::data::kSacrificeCounter), 1);
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"[80ffff]Hero[] has 1 HP left", "[80ffff]Hero[] was sacrificed"}));
}

TEST_F(SacrificeTest, AtOneHpTheChangeIsTheLeastAmountAndNoReaction) {
  foe_->hp_value = 1.0;
  begin(row(kSacrifice), player_, foe_);
  ASSERT_TRUE(apply());
  ASSERT_NE(subject_->hp_delta, nullptr);
  // Going from 1.0 to kLeft is really a tiny rise, yet the change shown must still be a loss, so
  // it becomes the smallest normal negative double.
  EXPECT_EQ(subject_->hp_delta->change, -DBL_MIN);
  EXPECT_EQ(subject_->hp_delta->change, -2.2250738585072014e-308);
  EXPECT_TRUE(subject_->reactions.empty());
  EXPECT_EQ(foe_->hp_value, kLeft);
}

TEST_F(SacrificeTest, ReactionNeedsTheOptionAndTheRowsConsent) {
  struct case_t {
    const char* what;
    bool option;
    uint8_t byte77;
    bool reacts;
  };
  const case_t cases[] = {
      {"a reacting unit", true, 0, true},
      {"no option", false, 0, false},
      {"the row forbids it", true, 0x20, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous row left the foe at kLeft, where there is nothing more to lose, so the HP is
    // raised again to keep the rows independent.
    foe_->hp_value = 50.0;
    begin(skill(skill_row_t(0x11000100).effect(kSacrifice).flag(77, c.byte77)), player_, foe_, c.option);
    ASSERT_TRUE(apply());
    EXPECT_EQ(subject_->reactions, c.reacts ? std::vector<int32_t>{12} : std::vector<int32_t>{});
  }
}

TEST_F(SacrificeTest, EnemyLeavesTheFloorUnmarked) {
  begin(row(kSacrifice), player_, foe_);
  ASSERT_TRUE(apply());
  EXPECT_EQ(foe_->hp_value, kLeft);
  EXPECT_FALSE(logic::sacrifice_made(*mode_));
  EXPECT_EQ(plovik::data::get_ivalue(plovik::data::kSacrificeCounter), 0);
  // Only one line is logged here, against two when the player is the target.
  EXPECT_EQ(logged().size(), 1u);
}

TEST_F(SacrificeTest, MissedOrFallenTargetIsLeftAlone) {
  struct case_t {
    const char* what;
    int32_t hit;
    double hp;
  };
  for (const case_t c : {case_t{"shielded", 1, 50.0}, case_t{"fallen", 2, 0.5}}) {
    SCOPED_TRACE(c.what);
    player_->hp_value = c.hp;
    begin(row(kSacrifice), foe_, player_);
    subject_->hit = c.hit;
    EXPECT_FALSE(apply());
    // A fallen target at 0.5 must not be lifted to kLeft, and a shielded one keeps its 50.
    EXPECT_EQ(player_->hp_value, c.hp);
    EXPECT_EQ(subject_->hp_delta, nullptr);
    EXPECT_FALSE(logic::sacrifice_made(*mode_));
  }
}

}  // namespace sacrifice_test
