// The chaining rule and the unit waits on the battle screen's own queues:
// what runs when, frame by frame, while units' commands are queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/context/context.h"
#include "battle/act/play/act_player.h"
#include "battle/interface/commands/commands_fixture.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/order_player.h"
#include "battle/logic/orders/order_tree.h"
#include "core/driver/driver.h"
#include "support/screen_harness.h"

namespace real_queues_test {

namespace act = plovik::battle::act;
using commands_test::trace_t;
using commands_test::unit_held_t;
using plovik::driver::node_ptr;

// An order whose body pushes one logged instant command after its node.
class probe_t : public act::toppable_t {
 public:
  probe_t(form_t form, std::string name, trace_t& trace)
      : toppable_t(std::move(form)), name(std::move(name)), trace(trace) {}
  // Returns the pushed command rather than `after`, so a chained order leaves this command as its
  // unit's kept node and the unit's next chained order runs behind it.
  node_ptr body(plovik::Interface::interface_t& screen, node_ptr after) override {
    // By value: the order is gone when its command runs.
    return plovik::driver::push(after,
                                screen.callback([name = name, &trace = trace] { trace.push_back(name); }));
  }
  std::string name;
  trace_t& trace;
};

class RealQueuesTest : public ::testing::Test {
 protected:
  void SetUp() override { act::set_order_player(std::make_shared<act::act_player_t>()); }
  void TearDown() override {
    // The context goes first: its end may still chain a pending camera move or token release, and
    // it needs the harness's screen for that.
    context.reset();
    act::set_order_player(nullptr);
  }

  // A command of the unit on queue 1 (or 2) that ends itself on its
  // `frames`-th live frame.
  void queue_unit(plovik::Interface::unit_id_t unit, int frames, bool queue_b = false) {
    // The push starts the command at once, so "u3+" is in the trace before the first step; "u3-"
    // follows when the command ends.
    auto held = std::make_shared<unit_held_t>(&harness.body(), unit, &trace, frames);
    plovik::driver::push(queue_b ? harness.screen().driver_b() : harness.screen().driver_a(), held);
  }
  // Where the trace has `name`; its end when it has not.
  std::ptrdiff_t at(const std::string& name) const {
    // A missing name yields trace.size(), which is greater than the index of any entry.
    // EXPECT_LT(at("u3-"), at("synced")) would therefore also hold if "synced" never ran, so the
    // tests check the trace's size as well.
    return std::find(trace.begin(), trace.end(), name) - trace.begin();
  }
  void play(act::toppable_t::form_t form, const std::string& name) {
    // The order dies when this function returns, while its command may still be queued; what the
    // command needs later must not live in the order.
    probe_t order(std::move(form), name, trace);
    order.run(context.get());
  }

  // Declared before the context, which is built from this harness's screen and must not outlive
  // it.
  screen_test::screen_harness_t harness;
  trace_t trace;
  std::unique_ptr<act::context_t> context = std::make_unique<act::context_t>(&harness.screen());
};

TEST_F(RealQueuesTest, SyncOrderRunsOnQueue2AfterItsTargetsWhileQueue1GoesOn) {
  queue_unit(3, 3);
  play(act::synced(3), "synced");
  play(act::plain(), "after the tail");
  play(act::synced(), "at once");
  EXPECT_EQ(trace, (trace_t{"u3+", "at once"})) << "a sync order without targets starts at once";
  // Unit 3's command lasts three frames, so after two both waiting orders must still be held.
  harness.steps(2);
  EXPECT_EQ(trace, (trace_t{"u3+", "at once"}));
  harness.steps(6);
  // The five are u3+, "at once", u3-, "synced" and "after the tail". The last two run on different
  // queues, so their order relative to each other is left open.
  ASSERT_EQ(trace.size(), 5u);
  EXPECT_LT(at("u3-"), at("synced"));
  EXPECT_LT(at("u3-"), at("after the tail"));
}

TEST_F(RealQueuesTest, UnitsChainsRunInOrderAndUnrelatedUnitsBeside) {
  queue_unit(3, 2);
  queue_unit(4, 4);
  play(act::chained(3), "three");
  play(act::chained(3), "three again");
  play(act::plain(5), "five");
  // Even "five", whose unit has nothing queued, is not there yet: a plain order's command waits
  // for a frame, unlike a sync order without targets.
  EXPECT_EQ(trace, (trace_t{"u3+", "u4+"}));
  harness.steps(8);
  EXPECT_LT(at("u3-"), at("three"));
  EXPECT_LT(at("three"), at("three again"));
  // Unit 4's command lasts four frames, long enough for "five" to run beside it.
  EXPECT_LT(at("five"), at("u4-")) << "a unit with nothing queued does not wait for the others";
  EXPECT_EQ(trace.size(), 7u);
}

TEST_F(RealQueuesTest, FirstUnitWaitWaitsForTheUnitsQueue2Commands) {
  queue_unit(3, 3, true);
  // This is the unit's first wait in this context, so it covers queue 2, where the command was
  // put; a repeated wait would look at queue 1 instead.
  const node_ptr wait = context->wait_unit(3);
  plovik::driver::push(wait, harness.screen().callback([this] { trace.push_back("walk"); }));
  harness.steps(2);
  EXPECT_EQ(trace, (trace_t{"u3+"}));
  harness.steps(6);
  EXPECT_EQ(trace, (trace_t{"u3+", "u3-", "walk"}));
}

TEST_F(RealQueuesTest, GateHoldsEveryWaitedUnitUntilItRuns) {
  auto opened = std::make_shared<int32_t>(0);
  // The watch lasts as long as `opened` is alive, so resetting that pointer is what opens the
  // gate.
  context->barrier = harness.screen().wait_watch(std::weak_ptr<void>(opened));
  for (const plovik::Interface::unit_id_t unit : {3u, 4u}) {
    const node_ptr wait = context->wait_unit(unit);
    plovik::driver::push(wait,
                         harness.screen().callback([this, unit] { trace.push_back(std::to_string(unit)); }));
  }
  // Neither unit has commands queued, so the gate alone can be what holds them here.
  harness.steps(3);
  EXPECT_TRUE(trace.empty());
  opened.reset();
  harness.steps(4);
  EXPECT_EQ(trace, (trace_t{"3", "4"}));
}

TEST_F(RealQueuesTest, UnitMovesEndAndLeaveBothQueuesIdle) {
  act::still_t still(3, 2);
  still.run(context.get());
  act::still_t kept_facing(4, -1);
  kept_facing.run(context.get());
  context.reset();
  // The limit of 120 frames turns a command that never ends into a failed check below instead of
  // an endless loop.
  for (int frame = 0; frame < 120 && (harness.screen().driver_a()->has_running() ||
                                      harness.screen().driver_b()->has_running());
       ++frame)
    harness.step();
  EXPECT_FALSE(harness.screen().driver_a()->has_running()) << ::testing::PrintToString(harness.trace_kinds());
  EXPECT_FALSE(harness.screen().driver_b()->has_running()) << ::testing::PrintToString(harness.trace_kinds());
}

}  // namespace real_queues_test
