// The decisions reach the theft verdicts through the evaluator slots of
// codes 37, 62 and 23, the steal's with the previous verdict passed on.
#include <gtest/gtest.h>

#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/theft/theft_fixture.h"

namespace theft_verdicts_test {

using namespace theft_fixture;

// Swaps the shared evaluator table for one filled by register_theft alone, so a slot found by a
// test cannot be a leftover from another registration.
class TheftVerdictsTest : public TheftTest {
 protected:
  void SetUp() override {
    TheftTest::SetUp();
    // Copied by value before the table is cleared; taken any later, the copy would miss the
    // entries TearDown has to put back.
    saved_ = logic::evaluation_table();
    logic::evaluation_table() = {};
    logic::register_theft(battle::rules_table());
  }
  void TearDown() override {
    logic::evaluation_table() = saved_;
    TheftTest::TearDown();
  }
  // A row the decisions weigh (byte 81 bit 4).
  data::skill_record_t weighed(int32_t code, int32_t amount = 0) {
    return skill(skill_row_t(0x11000200).effect(code).param(1, amount).flag(81, 0x10));
  }

 private:
  logic::evaluation_table_t saved_;
};

TEST_F(TheftVerdictsTest, SlotsAnswerForTheirCodes) {
  // Set once ahead of the loop, so all four cases run with 300 money, though the take case is the
  // one that names it.
  plovik::data::set_ivalue(plovik::data::kMoney, 300);
  const auto boss = add_enemy({4, 1}, kFoeRace, 0x03);
  struct case_t {
    const char* what;
    int32_t code;
    int32_t previous;
    int32_t verdict;
  };
  const case_t cases[] = {
      {"steal: a boss finding an empty bag after a noted facing", 37, 1, 2},
      {"steal: the same without one", 37, 0, 1},
      {"take: the player has money", 62, 0, 0},
      {"oust: nothing removable", 23, 0, 2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const data::skill_record_t row = weighed(c.code, 50);
    const logic::evaluator_t* evaluator = logic::row_evaluator(row);
    // Fatal on purpose, since the next line dereferences the pointer.
    ASSERT_NE(evaluator, nullptr);
    // The boss acts on the player; for code 37, previous 1 must give 2 and previous 0 must give 1.
    EXPECT_EQ((*evaluator)(*boss, *player_, row, c.previous), c.verdict);
  }
}

}  // namespace theft_verdicts_test
