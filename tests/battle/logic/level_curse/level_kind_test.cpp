// The level kind: the change by the target's side, its refusals and limits,
// the hit points a grown maximum adds, and its presentation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/logic/level_curse/level_curse_fixture.h"
#include "battle/logic/orders/gauge_orders.h"

namespace level_kind_test {

using namespace level_curse_fixture;

constexpr int32_t kLevelSkill = 0x11000081;

// Each test hands its own row to the inherited begin, applies the kind and then reads the unit,
// the logged texts and the show_levelup_t order. Only the whole-use test takes its row from the
// tables.
class LevelTest : public LevelCurseTest {
 protected:
  // The one row the tables hold is looked up by its id in the whole-use test. Its -2 for ordinary
  // foes is what takes a level 6 foe to 4 there.
  std::vector<skill_row_t> table_rows() const override { return {level_row(0, -2, 0)}; }
  // +32 for units without foe flags, +36 ordinary opponents, +40 bosses.
  static skill_row_t level_row(int32_t own_side, int32_t foes, int32_t bosses) {
    // The three changes sit in separate parameters, so a row with three different values shows
    // which one was taken: level_row(2, -1, 0) moves a level 5 unit to 7, 4 or 5.
    return aimed(kLevelSkill).effect(8).param(0, own_side).param(1, foes).param(2, bosses).flag(81, 0x10);
  }
  // Returns the last match, or null when the action holds no such order, which the tests read as
  // nothing being presented. The pointer belongs to act_ and must not be used after that action is
  // gone.
  const battle::act::show_levelup_t* levelup() const {
    const battle::act::show_levelup_t* found = nullptr;
    for (const auto& sub : act_->orders)
      if (auto* shown = dynamic_cast<const battle::act::show_levelup_t*>(sub.get())) found = shown;
    return found;
  }
};

TEST_F(LevelTest, ChangeBySide) {
  struct case_t {
    const char* what;
    uint8_t ally, foe;
    bool hit;
    int32_t level_after;
    std::vector<std::string> texts;
  };
  // The boss has foe bits 0x03, which include the ordinary foe's 0x01. A kind that looked at that
  // bit alone would take -1 and leave the boss at 4 instead of 5.
  const case_t cases[] = {
      {"a valet rises by +32", 0x02, 0, true, 7, {"Pip rose"}},
      {"an ordinary foe falls by +36", 0, 0x01, true, 4, {"Pip fell"}},
      {"a boss takes +40, here 0: no hit", 0, 0x03, false, 5, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    auto target = put_growing(c.ally, c.foe, 5, kValetRace);
    begin(level_row(2, -1, 0), target);
    EXPECT_EQ(apply(), c.hit);
    EXPECT_EQ(target->level_value, c.level_after);
    EXPECT_EQ(texts(), c.texts);
    for (const line_t& line : lines()) EXPECT_EQ(line.timing, 8);
    // Checks both directions, an order after a hit and none after a miss, and stops the test
    // before the reads below could follow a null pointer.
    ASSERT_EQ(levelup() != nullptr, c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(levelup()->level, c.level_after);
    EXPECT_EQ(levelup()->unit, target->id());
    EXPECT_EQ(levelup()->pop, -1) << "no level sign pops";
    EXPECT_EQ(levelup()->with_sound, 1);
  }
}

TEST_F(LevelTest, RefusedOrAtItsLimit) {
  struct case_t {
    const char* what;
    uint8_t ally;
    int32_t race;
    int32_t level, cap, change;
  };
  // Each row has one reason for refusal and is otherwise an acceptable change. No foe bits are
  // set, so parameter 0 is the change under test and the other two stay 0.
  const case_t cases[] = {
      {"the player", 0x01, 0, 5, 99, 2},
      {"an object kind", 0x02, kObjectRace, 5, 99, 2},
      {"no change", 0x02, 0, 5, 99, 0},
      {"a level-down at level 1", 0x02, 0, 1, 99, -1},
      {"a level-up at the cap", 0x02, 0, 10, 10, 3},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    auto target = put_growing(c.ally, 0, c.level, c.race);
    target->cap = c.cap;
    begin(level_row(c.change, 0, 0), target);
    // The refusal has to hold at each stage: the check, the hit state, and apply itself, which
    // must leave the level, the log and the orders untouched.
    EXPECT_EQ(logic::level_change_allowed(*target_, kind_->row), logic::kCheckFailed);
    EXPECT_FALSE(is_hit());
    EXPECT_FALSE(apply());
    EXPECT_EQ(target->level_value, c.level);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(levelup(), nullptr);
  }
}

TEST_F(LevelTest, FallsNoLowerThanOne) {
  auto target = put_growing(0x02, 0, 3);
  // 3 - 5 would be -2, so the level is held at 1. The unit still lost two levels, so this counts
  // as a hit and is logged, unlike a level-down that starts at 1.
  begin(level_row(-5, 0, 0), target);
  EXPECT_TRUE(apply());
  EXPECT_EQ(target->level_value, 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"Hero fell"});
}

TEST_F(LevelTest, GrownMaximumAddsWholeHitPoints) {
  struct case_t {
    const char* what;
    double growth;
    double hp_before, hp_after;
  };
  // The HP gained is the difference of the two maximums, each rounded down first. 40.2 and 40.9
  // both give 40, so nothing is added; the full gauge gets the same 12 and ends at 52.2, not at
  // the new maximum of 52.8.
  const case_t cases[] = {
      // floor(52.8) - floor(40.2) = 12
      {"40.2 to 52.8 gains 12", 12.6, 30.0, 42.0},
      {"40.2 to 40.9 gains nothing", 0.7, 30.0, 30.0},
      {"a full gauge follows its maximum", 12.6, 40.2, 52.2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    auto target = put_growing(0x02, 0, 1);
    target->hp_at_one = 40.2;
    target->growth = c.growth;
    target->hp_value = c.hp_before;
    begin(level_row(1, 0, 0), target);
    ASSERT_TRUE(apply());
    EXPECT_DOUBLE_EQ(target->hp_value, c.hp_after);
    ASSERT_NE(levelup(), nullptr);
    // The order carries its own HP and maximum, so they are checked apart from the unit's.
    EXPECT_DOUBLE_EQ(levelup()->hp_after, c.hp_after);
    EXPECT_DOUBLE_EQ(levelup()->hp_maximum, 40.2 + c.growth);
  }
}

TEST_F(LevelTest, PinchStateShownAfterTheChange) {
  // 15 of 100 is a pinch (configuration 24's default share 0.2); a level-down
  // keeps the HP, so the gauge stays in a pinch.
  auto target = put_growing(0x02, 0, 4);
  target->hp_value = 15.0;
  begin(level_row(-1, 0, 0), target);
  ASSERT_TRUE(apply());
  ASSERT_NE(levelup(), nullptr);
  EXPECT_EQ(levelup()->footer_mode, 1);
  EXPECT_DOUBLE_EQ(levelup()->hp_after, 15.0);

  // The same level-down on a unit whose HP is left as made. Its footer mode of 0 shows that the 1
  // above comes from the 15 HP and not from the change of level.
  auto healthy = put_growing(0x02, 0, 4);
  begin(level_row(-1, 0, 0), healthy);
  ASSERT_TRUE(apply());
  ASSERT_NE(levelup(), nullptr);
  EXPECT_EQ(levelup()->footer_mode, 0);
}

TEST_F(LevelTest, AUnitThatPassedOncePassesAgainInTheUse) {
  auto target = put_growing(0x02, 0, 9);
  // The cap is one above the level, so the first apply uses up the only step left, from 9 to 10.
  target->cap = 10;
  begin(level_row(1, 0, 0), target);
  ASSERT_TRUE(apply());
  EXPECT_EQ(target->level_value, 10);
  EXPECT_EQ(logic::level_change_allowed(*target_, kind_->row), logic::kCheckFailed) << "now at the cap";
  // The fresh check just failed, yet the hit still stands: a unit's first pass is remembered for
  // the rest of the use.
  EXPECT_TRUE(is_hit());
  // At the cap the level does not move: the kind still counts, without a line.
  EXPECT_TRUE(apply());
  // Two applies leave a single line, the one from the step that moved the level.
  EXPECT_EQ(texts(), std::vector<std::string>{"Hero rose"});
}

TEST_F(LevelTest, WholeUseLowersTheFoeAhead) {
  auto foe = put_growing(0, 0x01, 6);
  foe->move_to(4, 4);
  // This use is built from the table's record rather than a row made in the test, so the change is
  // the -2 of table_rows: 6 becomes 4.
  logic::use_t made(data::find_skill_record(kLevelSkill), {}, 0);
  ASSERT_EQ(use(made), 1);
  EXPECT_EQ(foe->level_value, 4);
  // The deleter does nothing because the action is owned elsewhere; an ordinary shared_ptr would
  // delete it a second time. Putting it in act_ lets texts() read the orders of this use.
  act_ = std::shared_ptr<battle::act::action_t>(last_action(), [](battle::act::action_t*) {});
  ASSERT_NE(act_, nullptr);
  EXPECT_EQ(texts().back(), "Hero fell");
}

}  // namespace level_kind_test
