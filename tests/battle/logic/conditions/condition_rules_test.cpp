// Durations with their saturation, the message and end-message tables, and
// the draws on the dungeon record's condition engines.
#include "battle/logic/conditions/condition_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "data/dungeon.h"

namespace condition_rules_test {

namespace logic = plovik::battle::logic;
using logic::kEndlessTurns;

// The duration rules and message tables are plain functions, tested by calling them with fixed
// input and comparing the answers. The chance draws are different: they step random states in the
// shared dungeon record, so their fixture saves its raw values before each test and puts them back
// afterwards. A draw test seeds one engine, raises the record's present flag, draws, and then
// looks at the state and at whether the flag was cleared.
TEST(ConditionTurns, TableDurationsFrom32767AreEndless) {
  EXPECT_EQ(logic::table_turns(32767), kEndlessTurns);
  EXPECT_EQ(logic::table_turns(32766), 32766);
  EXPECT_EQ(logic::table_turns(0), 0);
  EXPECT_EQ(logic::table_turns(-3), -3);
}

TEST(ConditionTurns, ExtraTurnsSideBonusDoublingAndSaturation) {
  // The order of the steps shows in the numbers. For {4, 1, 1, doubled}, 4 + 1 = 5, then 5 + 1 =
  // 6, then 6 * 2 = 12; doubling first would give 10. For {5, -10, -3}, 5 - 10 is lifted to 1 and
  // the bonus then takes it to -2, so the result can be negative. The last row doubles
  // -2147483647, which stops at the lowest int32_t and does not become endless.
  const struct {
    int32_t t, extra, bonus;
    bool doubled;
    int32_t expected;
  } cases[] = {
      {5, 0, 2, false, 7},                          // side bonus
      {5, 0, -2, false, 3},                         // a negative bonus
      {5, 3, 0, false, 8},                          // extra turns
      {5, -10, 0, false, 1},                        // at least 1 after the extra turns
      {5, -10, -3, false, -2},                      // the bonus comes after that floor
      {0, 4, 3, false, 0},                          // nothing added to 0 turns
      {4, 0, 0, true, 8},                           // doubled
      {4, 1, 1, true, 12},                          // doubled after the extra and the bonus
      {kEndlessTurns, 0, 5, false, kEndlessTurns},  // endless stays endless
      {kEndlessTurns, 7, 5, true, kEndlessTurns},   // whatever is added
      {2147483600, 0, 100, false, kEndlessTurns},   // the bonus saturates
      {2000000000, 0, 0, true, kEndlessTurns},      // the doubling saturates
      {2147483640, 100, 0, false, kEndlessTurns},   // extra turns saturate
      {std::numeric_limits<int32_t>::min() + 1, 0, 0, true, std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(logic::adjusted_turns(c.t, c.extra, c.bonus, c.doubled), c.expected)
        << c.t << " " << c.extra << " " << c.bonus << " " << c.doubled;
  // Endless turns are not a number to subtract from: taking 5 away leaves them endless.
  EXPECT_EQ(logic::add_turns(kEndlessTurns, -5), kEndlessTurns);
  EXPECT_EQ(logic::add_turns(10, 2147483647), kEndlessTurns);
}

TEST(ConditionTables, MessagePairsAndReactions) {
  // In the rows with messages, fresh is before plus 1. A reaction of 0 can go with real messages,
  // as for 0x24000007, and 0x2400000b and 0x24000017 share one pair. Ids without messages give
  // zeros.
  const struct {
    int32_t id, before, fresh, reaction;
  } cases[] = {
      {0x24000001, 38, 39, 18}, {0x24000006, 53, 54, 23}, {0x24000007, 197, 198, 0}, {0x24000008, 56, 57, 25},
      {0x2400000b, 73, 74, 0},  {0x24000017, 73, 74, 0},  {0x24000021, 243, 244, 0}, {0x24000013, 0, 0, 0},
      {0x24000014, 0, 0, 0},    {0x24000022, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const logic::message_pair_t pair = logic::condition_messages(c.id);
    EXPECT_EQ(pair.before, c.before) << std::hex << c.id;
    EXPECT_EQ(pair.fresh, c.fresh) << std::hex << c.id;
    EXPECT_EQ(pair.reaction, c.reaction) << std::hex << c.id;
  }
}

TEST(ConditionTables, EndMessages) {
  // The variant matters for 0x24000007, where the text goes from 199 to 200, while 0x24000001
  // gives 40 either way. Just two rows set an extra: the flag for 0x24000004 and the value for
  // 0x24000015.
  const struct {
    int32_t id;
    bool variant;
    int32_t text, value, flag;
  } cases[] = {
      {0x24000001, false, 40, 0, 0},  {0x24000004, false, 49, 0, 1}, {0x24000007, false, 199, 0, 0},
      {0x24000007, true, 200, 0, 0},  {0x24000001, true, 40, 0, 0},  {0x24000008, false, 58, 0, 0},
      {0x24000009, false, 58, 0, 0},  {0x2400000a, false, 66, 0, 0}, {0x2400000b, false, 66, 0, 0},
      {0x24000017, false, 66, 0, 0},  {0x24000015, false, 63, 1, 0}, {0x24000018, false, 0, 0, 0},
      {0x24000021, false, 245, 0, 0}, {0x24000022, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const logic::end_message_t end = logic::condition_end_text(c.id, c.variant);
    EXPECT_EQ(end.text, c.text) << std::hex << c.id;
    EXPECT_EQ(end.extra_value, c.value) << std::hex << c.id;
    EXPECT_EQ(end.extra_flag, c.flag) << std::hex << c.id;
  }
}

// The dungeon record is shared by the whole test program, so a seeded state left behind would
// reach later tests.
class ConditionDraws : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = plovik::data::dungeon().raw(); }
  void TearDown() override { plovik::data::dungeon().raw() = saved_; }
  // A fixed state, the record marked unchanged.
  static uint32_t& state(logic::condition_engine engine, uint32_t value) {
    // The flag is raised last, so that neither get() nor the seeding can leave the record looking
    // marked before the draw. The returned reference points into the record itself and shows each
    // later step.
    plovik::data::dungeon().get();
    uint32_t& s = plovik::data::dungeon().raw().values_b[static_cast<size_t>(engine)];
    s = value;
    plovik::data::dungeon().bytes.present = true;
    return s;
  }
  // A mark is the flag being cleared, so it can only be seen if the flag was raised beforehand.
  static bool marked() { return !plovik::data::dungeon().bytes.present; }
  plovik::data::dungeon_values_t saved_;
};

TEST_F(ConditionDraws, EachDrawMarksTheRecordAndStepsItsOwnEngine) {
  // 2463534242 steps to 723471715 (r = 0.168...), then to 2497366906 (r = 0.581...).
  uint32_t& s = state(logic::condition_engine::others, 2463534242u);
  // Copied by value, unlike s, so that it keeps the 99 from before the draws for the last
  // comparison.
  const uint32_t other = state(logic::condition_engine::friends, 99u);
  plovik::data::dungeon().bytes.present = true;
  // The chance holds when r is below it: 0.168 is under 0.5, while the second draw's 0.581 is not.
  EXPECT_TRUE(logic::condition_chance(0.5, logic::condition_engine::others));
  EXPECT_TRUE(marked());
  EXPECT_EQ(s, 723471715u);
  // Raised again so that the second draw has to clear it by itself.
  plovik::data::dungeon().bytes.present = true;
  EXPECT_FALSE(logic::condition_chance(0.5, logic::condition_engine::others));
  EXPECT_TRUE(marked());
  EXPECT_EQ(s, 2497366906u);
  EXPECT_EQ(plovik::data::dungeon().raw().values_b[0], other) << "the other engine is left alone";
}

TEST_F(ConditionDraws, SureChancesDoNotStepButStillMark) {
  uint32_t& s = state(logic::condition_engine::turns, 2463534242u);
  EXPECT_TRUE(logic::condition_chance(1.0, logic::condition_engine::turns));
  EXPECT_FALSE(logic::condition_chance(0.0, logic::condition_engine::turns));
  // Chances of 1 and 0 are settled without a random number, so they do not shift the sequence for
  // later draws.
  EXPECT_EQ(s, 2463534242u);
  EXPECT_TRUE(marked());
}

}  // namespace condition_rules_test
