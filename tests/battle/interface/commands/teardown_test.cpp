/*
 * Checks what happens to command chains when the body that owns their queues is released, from
 * outside or by a command it is running. Commands leave marks in trace, so a test can tell what
 * ran from what was still pending. The fixture's step works without a body, which lets the tests
 * advance frames after the release and catch late work.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "commands_fixture.h"
#include "core/driver/driver.h"

namespace commands_test {

using plovik::driver::push;

using Teardown = CommandsFixture;

TEST_F(Teardown, DestroyingTheScreenWithPendingChainsStopsNothingAndStartsNothing) {
  auto a = held("a", 0);
  auto b = held("b", 0);
  push(push(body->first_queue, a), probe("after a"));
  push(push(body->second_queue, b), probe("after b"));
  push(body->first_queue->join_all_after_dummy(), probe("after tail"));
  // Weak pointers watch the two commands; with the local owners dropped below, only the queues can
  // keep them alive until the body goes.
  std::weak_ptr<held_t> a_alive = a;
  std::weak_ptr<held_t> b_alive = b;
  a.reset();
  b.reset();
  EXPECT_EQ(trace, (trace_t{"a+", "b+"}));
  body.reset();
  EXPECT_TRUE(a_alive.expired());
  EXPECT_TRUE(b_alive.expired());
  for (int frame = 0; frame < 3; ++frame) step();
  EXPECT_EQ(trace, (trace_t{"a+", "b+"})) << "no stop, nothing pending ran";
}

// A callback that ends the battle while its queue runs it: the rest of the
// chain never runs, and the queue and body it leaves are not touched (the
// sanitizers see any use after the release).
TEST_F(Teardown, ACallbackReleasingTheScreenEndsItsChainThere) {
  struct case_t {
    const char* name;
    // Puts `chain` (the releasing callback first) to work.
    std::function<void(CommandsFixture&, const node_ptr&)> run;
  };
  const std::vector<case_t> cases = {
      {"pushed onto the queue",
       [](CommandsFixture& f, const node_ptr& chain) { push(f.body->first_queue, chain); }},
      {"after a join the drive ends",
       [](CommandsFixture& f, const node_ptr& chain) {
         push(f.body->first_queue->join_all_after_dummy(), chain);
         // Allows up to three frames for the join to end, and stops as soon as the chain has
         // released the body.
         for (int frame = 0; frame < 3 && f.body; ++frame) f.step();
       }},
      {"after a sustained command",
       [](CommandsFixture& f, const node_ptr& chain) {
         push(push(f.body->second_queue, f.held("w", 1)), chain);
         f.step();
       }},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // A case releases the body, so the next one needs a fresh one.
    if (!body) body = plovik::pre_shared::make_pre_shared<implement_t>(*layer, *adv, *floor, nullptr);
    trace.clear();
    node_ptr killer = plovik::Interface::make_command<plovik::Interface::callback_t>(body.get(), [this] {
      trace.push_back("release");
      body.reset();
    });
    // Would read the freed body if it ran.
    struct reader_t : plovik::Interface::moment_actor_command_t {
      using moment_actor_command_t::moment_actor_command_t;
      void act_on_actor(plovik::Interface::actor_t&) override {}
    };
    // Passes a copy of killer, so the test still holds the head of the chain to hand to run.
    push(push(push(node_ptr(killer), probe("after")), std::make_shared<reader_t>(body.get(), 1)),
         probe("last"));
    c.run(*this, killer);
    killer.reset();
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "release"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "after"), 0);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "last"), 0);
    // Runs a frame with no body, so that work left in the core would show up here.
    step();
  }
}

}  // namespace commands_test
