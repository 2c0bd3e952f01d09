/*
 * Checks when a command starts relative to the node it was pushed after, and how a join gathers
 * the chains of a queue. The commands log into the fixture's shared trace: a probe writes its name
 * when it runs, a held command writes + at its start and - at its end. push() returns the node it
 * added, so nested calls build a chain from the head outward. Work runs either inside the push or
 * in a later step(), and comparing the trace around those calls tells which.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "commands_fixture.h"
#include "core/driver/driver.h"

namespace commands_test {

using plovik::driver::push;

using Chaining = CommandsFixture;

TEST_F(Chaining, InstantChainBuiltAheadRunsInOrderInsideThePushOfItsHead) {
  node_ptr a = probe("a");
  push(push(a, probe("b")), probe("c"));
  EXPECT_TRUE(trace.empty()) << "a chain not on a queue runs nothing";
  push(body->first_queue, a);
  EXPECT_EQ(trace, (trace_t{"a", "b", "c"}));
  EXPECT_FALSE(body->first_queue->has_running());
}

TEST_F(Chaining, CommandAfterARunningSustainedCommandRunsInTheFrameItFinishes) {
  // The count goes 2, 1, 0 over two steps, so the first step logs nothing and the second logs both
  // the stop and the successor. Had the successor needed a frame of its own, "after" would be
  // missing here.
  auto wait = held("w", 2);
  push(push(body->first_queue, wait), probe("after"));
  EXPECT_EQ(trace, (trace_t{"w+"}));
  step();
  EXPECT_EQ(trace, (trace_t{"w+"}));
  step();
  EXPECT_EQ(trace, (trace_t{"w+", "w-", "after"}));
  EXPECT_FALSE(body->first_queue->has_running());
}

TEST_F(Chaining, SuccessorsStartInPushOrderAndOneAddedByThemStartsAtOnce) {
  auto wait = held("w", 1);
  push(body->first_queue, wait);
  push(wait, probe("first"));
  // Pushed by a successor: the node has finished, so it starts right there.
  auto late = plovik::Interface::make_command<plovik::Interface::callback_t>(
      body.get(), [this, wait] { push(wait, probe("late")); });
  push(wait, late);
  push(wait, probe("second"));
  // One step ends the wait and releases its three successors. `late` pushes its probe after the
  // wait, which has finished by then, so "late" is logged before "second" starts; queued behind
  // the others it would come last.
  step();
  EXPECT_EQ(trace, (trace_t{"w+", "w-", "first", "late", "second"}));
}

TEST_F(Chaining, PushAfterAFinishedNodeStartsAtOnceInItsQueue) {
  node_ptr done = push(body->second_queue, probe("done"));
  ASSERT_TRUE(done->is_finished());
  push(done, probe("again"));
  EXPECT_EQ(trace, (trace_t{"done", "again"}));
  // An empty push still returns a node to build on. Unlike a probe it does not end within the
  // push, so the queue counts as running until the next step.
  node_ptr empty = push(done, nullptr);
  ASSERT_NE(empty, nullptr) << "an empty push makes an empty node";
  EXPECT_TRUE(empty->is_started());
  EXPECT_TRUE(body->second_queue->has_running());
  step();
  EXPECT_FALSE(body->second_queue->has_running()) << "the empty node ends at the queue's drive";
}

TEST_F(Chaining, TailOfAnIdleQueueIsAJoinThatLetsWorkOnOnlyAfterADrive) {
  ASSERT_FALSE(body->first_queue->has_running());
  node_ptr tail = body->first_queue->join_all_after_dummy();
  ASSERT_NE(tail, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<plovik::driver::stopper_t>(tail), nullptr);
  push(tail, probe("after tail"));
  EXPECT_TRUE(trace.empty()) << "not within the push";
  // The loop allows two frames and stops once the probe has run, so the test does not fix which of
  // them releases the join.
  for (int frame = 0; frame < 2 && trace.empty(); ++frame) step(paused(0));
  EXPECT_EQ(trace, (trace_t{"after tail"})) << "a paused frame still drives the queue";
}

TEST_F(Chaining, TailWaitsForEveryChainOfTheQueue) {
  auto shorter = held("s", 1);
  auto longer = held("l", 3);
  push(body->first_queue, shorter);
  push(push(body->first_queue, longer), probe("after l"));
  push(body->first_queue->join_all_after_dummy(), probe("tail"));
  // The test gives up its own references here, so the expired weak pointer at the end shows that
  // nothing else still holds the finished command.
  std::weak_ptr<held_t> shorter_alive = shorter;
  shorter.reset();
  longer.reset();
  for (int frame = 0; frame < 3; ++frame) step();
  EXPECT_EQ(trace, (trace_t{"s+", "l+", "s-", "l-", "after l"})) << "the join checks at the next drive";
  step();
  EXPECT_EQ(trace.back(), "tail");
  EXPECT_TRUE(shorter_alive.expired());
}

TEST_F(Chaining, SustainedCommandSitsInTheCoreContainersItImplementsWhileItRuns) {
  struct everywhere_t : plovik::Interface::sustained_command_t,
                        plovik::advancer::node_t,
                        plovik::draw::node_t,
                        plovik::render::node_t {
    using sustained_command_t::sustained_command_t;
    void advance(const plovik::inputter::state_t&) override { ++advances; }
    void draw(const plovik::draw::state_t&) override {}
    void render(const plovik::render::pass_t&) override {}
    int advances = 0;
  };
  auto command = std::make_shared<everywhere_t>(body.get());
  const auto listed = [&] {
    bool drawn = false;
    bool rendered = false;
    core->draws->walk([&](plovik::draw::node_t& node) { drawn |= &node == command.get(); });
    layer->renders.walk([&](plovik::render::node_t& node) { rendered |= &node == command.get(); });
    return std::vector<bool>{drawn, rendered};
  };
  EXPECT_EQ(listed(), (std::vector<bool>{false, false}));
  push(body->second_queue, command);
  EXPECT_EQ(listed(), (std::vector<bool>{true, true}));
  step();
  EXPECT_EQ(command->advances, 1);
  // end() takes the command out of both lists straight away, before another frame. The step after
  // it checks the advancers too: the count stays at 1.
  command->end();
  EXPECT_EQ(listed(), (std::vector<bool>{false, false}));
  step();
  EXPECT_EQ(command->advances, 1) << "no advance after its stop";
}

TEST_F(Chaining, ActorCommandsWithoutAFigureLetTheChainGoOnAtOnce) {
  struct moment_t : plovik::Interface::moment_actor_command_t {
    using moment_actor_command_t::moment_actor_command_t;
    void act_on_actor(plovik::Interface::actor_t&) override { acted = true; }
    bool acted = false;
  };
  struct sustained_t : plovik::Interface::sustained_actor_command_t {
    using sustained_actor_command_t::sustained_actor_command_t;
    void advance(const plovik::inputter::state_t&) override { ++advances; }
    void start_on_actor(plovik::Interface::actor_t&) override { started_on = true; }
    void finish_on_actor(plovik::Interface::actor_t&) override { finished_on = true; }
    int advances = 0;
    bool started_on = false;
    bool finished_on = false;
  };
  // No actor 77 is made in this test, so the moment command skips its action and the sustained one
  // finishes without its start or finish hooks, all inside the push.
  auto moment = std::make_shared<moment_t>(body.get(), 77);
  auto sustained = std::make_shared<sustained_t>(body.get(), 77);
  push(push(push(body->first_queue, moment), sustained), probe("after"));
  EXPECT_EQ(trace, (trace_t{"after"}));
  EXPECT_FALSE(moment->acted);
  EXPECT_TRUE(sustained->is_finished());
  EXPECT_FALSE(sustained->started_on || sustained->finished_on);
  step();
  EXPECT_EQ(sustained->advances, 0) << "never registered";
}

}  // namespace commands_test
