// The unit waits of an act context: the first and repeated waits of a unit,
// the acting unit's wait with its kept node, and the action's gates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/context/act_screen.h"
#include "battle/act/context/context.h"
#include "core/driver/driver.h"

namespace waits_test {

using namespace act_screen;

class WaitsTest : public ActTest {};

TEST_F(WaitsTest, FirstWaitOfAUnitWaitsOnQueue1ForItsQueue2Commands) {
  // The unit's commands are looked up on queue 2, but the wait itself is a watch on queue 1. What
  // is chained after the returned node thus stays on queue 1 and still follows the unit's queue 2
  // commands.
  const node_ptr node = context->wait_unit(3);
  EXPECT_EQ(screen.label(node), "wait_watch(live)");
  ASSERT_NE(screen.find("wait_watch"), nullptr);
  EXPECT_EQ(screen.find("wait_watch")->queue, 'a') << "pushed onto queue 1, started at once";
  EXPECT_EQ(screen.calls("find_actors_node_b"), std::vector<std::string>{"[3]"});
  EXPECT_EQ(context->last_nodes.at(3), node);
  EXPECT_EQ(context->wait_mode, 1);
  EXPECT_EQ(context->current_unit, 3u);
}

TEST_F(WaitsTest, RepeatedWaitOfAUnitJoinsItsQueue1Commands) {
  context->wait_unit(3);
  const node_ptr again = context->wait_unit(3);
  EXPECT_EQ(screen.label(again), "find_actors_node(3, 0)") << "no previous unit between two unit waits";
  EXPECT_EQ(screen.calls("wait_watch").size(), 1u);
  EXPECT_EQ(context->last_nodes.at(3), again);

  // Another unit is new since the last user wait: a queue 2 wait again.
  context->wait_unit(4);
  // The second lookup is [4], not [3 4]: a unit wait that follows another unit wait does not take
  // in the earlier unit.
  EXPECT_EQ(screen.calls("find_actors_node_b"), (std::vector<std::string>{"[3]", "[4]"}));
  EXPECT_EQ(screen.calls("wait_watch").size(), 2u);
}

TEST_F(WaitsTest, UnitWaitAfterAUserWaitIncludesTheUser) {
  context->wait_user(5, {7}, 0, false);
  context->wait_unit(3);
  context->wait_unit(3);
  // A user wait forgets the units waited on before it: 3 waits on queue 2
  // again, with the user as the previous unit.
  context->wait_user(6, {}, 0, false);
  context->wait_unit(3);
  // In call order: the user 5 with its subject 7; unit 3 with the user 5 before it; the user 6
  // with the unit 3 before it; unit 3 again with the user 6. The two equal entries come from
  // different calls, since a user wait takes in the previous unit just as a unit wait takes in the
  // previous user.
  EXPECT_EQ(screen.calls("find_actors_node_b"),
            (std::vector<std::string>{"[5 7]", "[3 5]", "[3 6]", "[3 6]"}));
  // The repeated wait on 3 is the one that went to queue 1. Its second argument is 0 because the
  // wait before it was a unit wait, so the user 5 no longer counts.
  EXPECT_EQ(screen.calls("find_actors_node"), std::vector<std::string>{"3, 0"});
}

TEST_F(WaitsTest, Queue1NextMakesTheNextWaitJoinQueue1Once) {
  // Any nonzero value acts as the switch here: the 9 does not turn up in the lookup. The wait that
  // uses it sets it back to 0, so unit 4 gets an ordinary first wait.
  context->queue1_next = 9;
  EXPECT_EQ(screen.label(context->wait_unit(3)), "find_actors_node(3, 0)");
  EXPECT_EQ(context->queue1_next, 0u);
  EXPECT_EQ(screen.label(context->wait_unit(4)), "wait_watch(live)");

  context->queue1_next = 9;
  // The 4 is the unit waited on just before, passed on as the previous unit.
  EXPECT_EQ(screen.label(context->wait_user(5, {7, 8}, 0, false)), "find_actors_node(5, 4, [7 8])");
  EXPECT_EQ(context->queue1_next, 0u);
}

TEST_F(WaitsTest, UserWaitWithTheSameKeyReusesItsNode) {
  context->barrier = screen.wait_time(1);
  const node_ptr first = context->wait_user(5, {7}, 9, false);
  // The stopper is not made by a screen call, so it has no label. The context keeps the wait from
  // before the gate in wait_node, not this stopper.
  EXPECT_EQ(screen.label(first), "?") << "gated: the stopper";
  EXPECT_EQ(screen.label(context->wait_node.lock()), "wait_watch(live)");

  const size_t lookups = screen.calls("find_actors_node_b").size();
  const node_ptr second = context->wait_user(5, {7}, 9, false);
  EXPECT_EQ(screen.label(second), "wait_watch(live)") << "the kept node passes no gate again";
  EXPECT_EQ(screen.calls("find_actors_node_b").size(), lookups);
  // The unit's chain now starts at the ungated node, replacing the stopper that the first wait
  // left there.
  EXPECT_EQ(context->last_nodes.at(5), second);

  // Key 0, or another key, never keeps.
  context->wait_user(5, {7}, 0, false);
  context->wait_user(5, {7}, 0, false);
  context->wait_user(5, {7}, 8, false);
  // Each of the three calls looks up anew: the first key 0 differs from 9, the second shows that
  // an equal key of 0 does not count as a match, and 8 is another key.
  EXPECT_EQ(screen.calls("find_actors_node_b").size(), lookups + 3);
}

TEST_F(WaitsTest, UserWaitKeepsNoNodeThatIsGone) {
  // With the last argument true the caller is on queue 2 itself, so the queue 2 node is returned
  // directly, without a watch on queue 1.
  const node_ptr first = context->wait_user(5, {}, 9, true);
  EXPECT_EQ(screen.label(first), "find_actor_node_b(5)");
  // The kept node no longer exists: the wait looks the unit up again.
  context->wait_node.reset();
  context->wait_mode = 2;
  const node_ptr second = context->wait_user(5, {}, 9, true);
  EXPECT_EQ(screen.calls("find_actor_node_b").size(), 2u);
  EXPECT_EQ(screen.label(second), "find_actor_node_b(5)");
}

TEST_F(WaitsTest, EveryWaitedUnitPassesTheOneGate) {
  const node_ptr gate = screen.wait_time(1);
  context->barrier = gate;
  const node_ptr a = context->wait_unit(3);
  const node_ptr b = context->wait_unit(4);
  // Both units share one gate, pushed after each unit's wait. The stopper also holds on to the
  // unit's own wait, so the gate's end alone does not let a unit past commands of its own that are
  // still running.
  for (const node_ptr& stopper : {a, b}) {
    auto* held = dynamic_cast<plovik::driver::stopper_t*>(stopper.get());
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->waits.size(), 1u);
    EXPECT_EQ(screen.label(held->waits[0].lock()), "wait_watch(live)")
        << "held until the unit's wait is gone";
    EXPECT_EQ(screen.next(held->waits[0].lock()), std::vector<std::string>{"wait_time(1)"});
  }
  ASSERT_EQ(gate->next.size(), 2u);
  EXPECT_EQ(gate->next[0], a);
  EXPECT_EQ(gate->next[1], b);
  EXPECT_EQ(context->last_nodes.at(3), a);
  EXPECT_EQ(context->last_nodes.at(4), b);
}

TEST_F(WaitsTest, GateOfAQueue2WaitIsTheSecondBarrierWhenThereIsOne) {
  const struct {
    const char* name;
    bool first;
    bool second;
    bool queue_b;
    const char* gate;  // "" for none
  } cases[] = {
      {"both, queue 2", true, true, true, "wait_time(2)"},
      {"both, queue 1", true, true, false, "wait_time(1)"},
      {"first only, queue 2", true, false, true, "wait_time(1)"},
      {"second only, queue 1", false, true, false, ""},
      {"none", false, false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A screen and context for each row, hiding the fixture's, so that no barrier or chain carries
    // over. The screen comes first because the context uses it until its own end.
    labelled_screen_t screen;
    act::context_t context(&screen);
    if (c.first) context.barrier = screen.wait_time(1);
    if (c.second) context.barrier_b = screen.wait_time(2);
    // The times serve as names: 1 and 2 are the barriers and 3 the wait, so the label after the
    // node tells which barrier was chosen.
    const node_ptr node = screen.wait_time(3);
    const node_ptr out = context.finish_wait(node, 6, false, c.queue_b);
    if (*c.gate == 0) {
      EXPECT_EQ(out, node);
      EXPECT_TRUE(node->next.empty());
    } else {
      EXPECT_EQ(screen.next(node), std::vector<std::string>{c.gate});
      EXPECT_NE(dynamic_cast<plovik::driver::stopper_t*>(out.get()), nullptr);
    }
    // The chain must hold the gated result; with the bare node there, a later order chained to the
    // unit could start before the gate has run.
    EXPECT_EQ(context.last_nodes.at(6), out);
    // A kept node passes no gate.
    EXPECT_EQ(context.finish_wait(node, 6, true, c.queue_b), node);
  }
}

}  // namespace waits_test
