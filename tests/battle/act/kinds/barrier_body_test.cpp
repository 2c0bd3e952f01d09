// The gate-opening kind on the recording screen: with the token handed out
// and a gate, the gate starts on the first queue, follows the chain point and
// is yielded while a stopper over it becomes the gate; otherwise nothing.
#include <gtest/gtest.h>

#include <memory>

#include "battle/logic/orders/orders.h"
#include "kind_stage.h"

namespace barrier_body_test {

using namespace plovik::battle::act;
using kind_stage::kProbe;
using kind_stage::stage_t;
using kind_stage::waves_t;

TEST(BarrierBody, AHandedTokenOpensTheGate) {
  stage_t stage;
  context_t context(&stage.screen);
  const node_ptr gate = stage.screen.wait_time(9.0);
  context.barrier = gate;
  context.token_handed = 1;

  on_enemy_t order(synced(7));
  order.context = &context;
  stage.play(order);

  EXPECT_EQ(stage.yielded, gate);
  EXPECT_TRUE(gate->is_started());
  ASSERT_EQ(stage.after->next.size(), 1u);
  EXPECT_EQ(stage.after->next[0], gate);
  auto stopper = std::dynamic_pointer_cast<plovik::driver::stopper_t>(context.barrier);
  ASSERT_TRUE(stopper);
  ASSERT_EQ(stopper->waits.size(), 1u);
  EXPECT_EQ(stopper->waits[0].lock(), gate);
  EXPECT_EQ(stage.waves(), (waves_t{{"wait_time(9)"}, {kProbe}}));
}

TEST(BarrierBody, WithoutAHandedTokenOrAGateNothingChanges) {
  struct case_t {
    const char* what;
    bool handed;
    bool with_gate;
    bool in_context;
  };
  const case_t cases[] = {
      {"no token handed", false, true, true},
      {"no gate", true, false, true},
      {"no running context", true, true, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    stage_t stage;
    context_t context(&stage.screen);
    const node_ptr gate = c.with_gate ? stage.screen.wait_time(9.0) : nullptr;
    context.barrier = gate;
    context.token_handed = c.handed ? 1 : 0;

    on_enemy_t order(plain());
    order.context = c.in_context ? &context : nullptr;
    stage.play(order);

    EXPECT_EQ(stage.yielded, stage.after);
    EXPECT_EQ(context.barrier, gate);
    if (gate) {
      EXPECT_FALSE(gate->is_started());
    }
    const waves_t waves = stage.waves();
    ASSERT_FALSE(waves.empty());
    EXPECT_EQ(waves.front(), std::vector<std::string>{kProbe});
  }
}

}  // namespace barrier_body_test
