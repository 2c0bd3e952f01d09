// A built action on the battle screen's own queues: it plays out, the
// queues go idle and the gates it left let the next orders through.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/action/build_action.h"
#include "battle/act/context/context.h"
#include "battle/act/play/act_player.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/order_player.h"
#include "core/driver/driver.h"
#include "core/process/has_adv.h"
#include "support/battle_fixture.h"
#include "support/screen_harness.h"

namespace builder_queues_test {

using namespace battle_fixture;
namespace act = plovik::battle::act;
using plovik::driver::node_ptr;

class BuilderQueues : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(build_floor({"#######", "#11111#", "#11111#", "#######"}));
    act::set_order_player(std::make_shared<act::act_player_t>());
  }
  void TearDown() override {
    act::set_order_player(nullptr);
    BattleTest::TearDown();
  }

  bool busy() { return screen().driver_a()->has_running() || screen().driver_b()->has_running(); }
  // Frames of 1/60 s until both queues are idle, the scenario answering each
  // event it is told at once; the seconds it took, or -1.
  double run_out(double limit) {
    const double start = harness.now();
    while (busy() && harness.now() - start < limit) {
      harness.step();
      answer_scenario();
    }
    return busy() ? -1.0 : harness.now() - start;
  }
  void answer_scenario() {
    plovik::core::has_adv_t* adv = harness.body().adv;
    while (adv && !adv->calls.empty()) {
      plovik::core::script_call_t call = std::move(adv->calls.front());
      adv->calls.pop_front();
      told.push_back(call.label.to_std_string());
      if (call.before) call.before();
      if (call.after) call.after();
    }
  }
  plovik::Interface::interface_t& screen() { return harness.screen(); }

  screen_test::screen_harness_t harness;
  std::vector<std::string> told;  // the scenario events, in order
};

TEST_F(BuilderQueues, AnAttackThatFellsItsTargetPlaysOutAndLeavesTheQueuesIdle) {
  auto user = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
  auto foe = put_unit(unit_recipe_t{}.at({2, 1}));
  skill_row_t row(0x22000001);
  act::action_t action(act::user_t(*user, false, false), nullptr, 0, skill(row), data::skill_record_t());
  action.motion_id = 0x23000001;
  act::subject_t& subject = action.subjects.emplace_back(*foe);
  subject.hit = 2;
  subject.record_hp(false, 10.0, 0.0, 100.0, -10.0);
  subject.defeat = 1;
  {
    act::context_t context(&screen());
    act::build_action_act(action, context);
  }
  const double took = run_out(10.0);
  EXPECT_GE(took, 0.0) << "the action never let the queues go idle: " << ::testing::PrintToString(harness.trace_kinds());
  EXPECT_LT(took, 5.0);
  EXPECT_EQ(told, std::vector<std::string>{"kill"});
}

}  // namespace builder_queues_test
