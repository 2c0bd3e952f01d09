// A condition given through a whole resolution: the kind made by the
// factory, its hit test and landing, the log line, the report and the
// condition signs, as the act action carries them.
#include <gtest/gtest.h>

#include "battle/logic/conditions/condition_fixture.h"

namespace condition_resolve_test {

using namespace condition_fixture;
namespace act = battle::act;

// Each test writes one skill row, runs a complete use of it on a single enemy and reads the result
// from the condition turns and from the resolved action. make must come first, since the skill
// record and the condition rows are looked up in the world it builds. One row is sure to land and
// the other sure to miss, so no outcome depends on a draw.
class ResolveConditionTest : public ConditionTest {
 protected:
  void make(const skill_row_t& row) {
    world({row}, {}, {granted(kCharm), granted(kSlow)}, {},
          {condition(kCharm, 4, 4, 0, 2), condition(kSlow, 4, 4)});
    test_support::set_battle_texts({{1, {{kPlayerRace, {"Hero"}}, {kSkill, {"Spark"}}}},
                                    {2, {{39, {"<unit> is charmed."}}, {57, {"<unit> slows down."}}}}});
  }
};

TEST_F(ResolveConditionTest, SureConditionIsGivenReportedAndSigned) {
  make(aimed(kSkill).effect(4).param(0, kCharm).param(1, 3).param(2, 3).param(3, 3).real(0, 100.0f).real(
      1, 100.0f));
  auto foe = enemy({4, 5});
  logic::use_t made(data::find_skill_record(kSkill), {}, 0);
  EXPECT_EQ(use(made), 1);
  // The row's 3 turns replace the 4 of the condition table; with those the total would be 6.
  EXPECT_EQ(turns_of(*foe, kCharm), std::vector<double>{5.0})
      << "3 turns from the row and 2 for the other side";
  // The whole dump is compared, so the order counts too: the log line comes before the condition
  // sign, both inside the action.
  EXPECT_EQ(act::dump_orders(orders_),
            "action_t user=536870913 row=285212768 motion=1\n"
            "  show_log_t<4> text=\"[ff8000]Hero[] is charmed.\"\n"
            "  actor_condition_so unit=536870914 flag=0 conditions=[] auras=[]\n");
}

TEST_F(ResolveConditionTest, MissedConditionLeavesTheTargetShieldedAndUnchanged) {
  make(aimed(kSkill)
           .effect(4)
           .flag(81, 0x10)
           .param(0, kSlow)
           .param(1, 3)
           .param(2, 3)
           .param(3, 3)
           .real(0, 0.0f)
           .real(1, 0.0f));
  auto foe = enemy({4, 5});
  logic::use_t made(data::find_skill_record(kSkill), {}, 0);
  // The use still counts as done when its condition misses, so the miss has to be read from the
  // subject.
  EXPECT_EQ(use(made), 1);
  EXPECT_TRUE(turns_of(*foe, kSlow).empty());
  ASSERT_NE(last_action(), nullptr);
  ASSERT_EQ(last_action()->subjects.size(), 1u);
  EXPECT_EQ(last_action()->subjects[0].hit, 0) << "the row's hit test missed";
}

}  // namespace condition_resolve_test
