// The screen's own operations: releases and discards, skip blocking,
// scenario requests, sounds, the queue-idle wait, the tails and find joins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/interface/commands/command.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/core.h"
#include "core/driver/driver.h"
#include "platform/d3d9/d3d9.h"
#include "support/screen_harness.h"

namespace screen_operations_test {

using plovik::driver::push;
using plovik::Interface::implement_t;
using plovik::Interface::screen_t;
using plovik::Interface::unit_id_t;

// A unit's sustained command that runs until told.
struct unit_command_t : plovik::Interface::sustained_command_t,
                        plovik::Interface::has_actor_t,
                        plovik::advancer::node_t {
  // The has_actor_t base carries the unit id, which is what lets the find joins match this command
  // to a unit.
  unit_command_t(implement_t* body, unit_id_t unit) : sustained_command_t(body), has_actor_t(unit) {}
  void advance(const plovik::inputter::state_t&) override {
    if (release) end();
  }
  // Set by the test from outside; the command then ends itself at its next advance.
  bool release = false;
};

class ScreenOperations : public ::testing::Test {
 protected:
  screen_t& screen() { return harness_.screen(); }
  // Runs an instant command at once on the first queue.
  void run(plovik::Interface::interface_t::command_t command) {
    // No step follows the push, so a test can check the command's effect as soon as this returns.
    push(screen().driver_a(), std::move(command));
  }

  screen_test::screen_harness_t harness_;
};

TEST_F(ScreenOperations, ReleaseCommandsDropWhatTheyHoldWhenRunAndNotBefore) {
  auto a = std::make_shared<int>(1), b = std::make_shared<int>(2), c = std::make_shared<int>(3);
  auto node = std::make_shared<plovik::driver::dummy_t>();
  const std::weak_ptr<void> wa = a, wb = b, wc = c, wnode = node;
  const std::vector<std::shared_ptr<void>> copied{c};
  std::vector<plovik::Interface::interface_t::command_t> nodes{node};
  // The vector holds its own copy of the pointer, so after this reset it is the only owner of the
  // node.
  node.reset();
  auto held = screen().callback(std::shared_ptr<void>(std::move(a)));
  auto moved = screen().discard(std::vector<std::shared_ptr<void>>{std::move(b)});
  auto copy = screen().discard(copied);
  auto of_nodes = screen().discard(std::move(nodes));
  EXPECT_FALSE(wa.expired());
  EXPECT_FALSE(wb.expired());
  EXPECT_FALSE(wnode.expired());
  // A copy of the command is passed, and the test still holds the command itself. The expiries
  // below therefore show that running it dropped the contents, not that the command was destroyed.
  run(held);
  run(moved);
  run(of_nodes);
  EXPECT_TRUE(wa.expired());
  EXPECT_TRUE(wb.expired());
  EXPECT_TRUE(wnode.expired());
  run(copy);
  EXPECT_FALSE(wc.expired()) << "the copied form leaves the caller's vector alone";
  EXPECT_EQ(copied.size(), 1u);

  int ran = 0;
  run(screen().callback([&ran] { ++ran; }));
  // An empty completion is accepted and does nothing, so the count stays at 1 from the callback
  // before it.
  run(screen().callback(plovik::Interface::interface_t::completion_t{}));
  EXPECT_EQ(ran, 1);
}

TEST_F(ScreenOperations, BlockSkipHoldsTheSkipOnlyWhenSkippingIsNotEnabled) {
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "skip enabled" : "skip not enabled");
    auto& blockers = harness_.core().maker->skip_blockers;
    // The round before leaves an expired entry in the list, which would spoil the empty check
    // below.
    blockers.clear();
    harness_.set_skip_enabled(enabled);
    auto object = std::make_shared<int>(0);
    auto command = screen().block_skip(object);
    EXPECT_TRUE(blockers.empty()) << "nothing before the command runs";
    run(command);
    if (enabled) {
      EXPECT_TRUE(blockers.empty());
      continue;
    }
    ASSERT_EQ(blockers.size(), 1u);
    // The lock gives only a temporary reference, gone by the end of the statement, so it does not
    // keep the object alive for the expiry check after the reset.
    EXPECT_EQ(blockers.front().lock(), object);
    object.reset();
    EXPECT_TRUE(blockers.front().expired()) << "only a weak reference is held";
  }
  harness_.core().maker->skip_blockers.clear();
}

TEST_F(ScreenOperations, NamedCallbackQueuesTheScenarioRequestWhenRun) {
  int completed = 0;
  auto command = screen().named_callback("win_event", [&completed] { ++completed; });
  EXPECT_TRUE(harness_.requests().empty());
  run(command);
  ASSERT_EQ(harness_.requests().size(), 1u);
  const auto& request = harness_.requests().front();
  EXPECT_TRUE(request.file.empty()) << "the script running when the request starts";
  EXPECT_EQ(request.label.to_std_string(), "win_event");
  // The completion travels as the request's before hook, with the after hook left empty. Queuing
  // the request does not call it; the test calls it by hand to show that it is the function that
  // was passed in.
  ASSERT_TRUE(request.before);
  EXPECT_FALSE(request.after);
  request.before();
  EXPECT_EQ(completed, 1);
  harness_.adv().calls.clear();
}

TEST_F(ScreenOperations, PlaySePlaysTheNamedSoundWhenRun) {
  auto first = screen().play_se("se001", 1.0f);
  // An empty name is not filtered out: the sound is still requested, with its own volume.
  auto second = screen().play_se(std::string(), 0.5f);
  EXPECT_TRUE(harness_.sounds.empty());
  run(first);
  run(second);
  ASSERT_EQ(harness_.sounds.size(), 2u);
  EXPECT_EQ(harness_.sounds[0].name, "se001");
  EXPECT_FLOAT_EQ(harness_.sounds[0].volume, 1.0f);
  EXPECT_EQ(harness_.sounds[1].name, "");
  EXPECT_FLOAT_EQ(harness_.sounds[1].volume, 0.5f);
}

TEST_F(ScreenOperations, WaitDriveWaitsForTheFirstQueueOnly) {
  int ran = 0;
  push(screen().driver_a(), screen().wait_time(0.1));
  push(screen().driver_b(), screen().wait_time(10));
  const std::weak_ptr<void> handle = screen().wait_drive([&ran] { ++ran; });
  EXPECT_FALSE(handle.expired()) << "the core keeps it without the caller";
  // Three steps of 0.03 make 0.09 seconds, just short of the first queue's 0.1. The next three
  // reach 0.18 and pass it, while the second queue's ten seconds have hardly begun.
  harness_.steps(3, 0.03);
  EXPECT_EQ(ran, 0) << "the first queue still runs its wait";
  harness_.steps(3, 0.03);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(screen().driver_b()->has_running()) << "the second queue's work did not hold it back";
  harness_.steps(3);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(handle.expired()) << "it removed itself";

  // Cleared so that the busy checks below depend on the wait made next.
  harness_.core().busy->entries.clear();
  screen().wait_drive([&ran] { ++ran; });
  EXPECT_TRUE(harness_.core().is_busy()) << "pending, it keeps the battle's process awake";
  harness_.step();
  EXPECT_EQ(ran, 2) << "made while the first queue is idle, it runs at the next step";
  EXPECT_FALSE(harness_.core().is_busy());
}

TEST_F(ScreenOperations, TailsAndFirstQueueCommandsWaitForTheQueuesNextDrive) {
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "tail_b" : "tail_a");
    int ran = 0;
    const auto tail = second ? screen().tail_b() : screen().tail_a();
    ASSERT_NE(tail, nullptr);
    push(tail, screen().callback([&ran] { ++ran; }));
    EXPECT_EQ(ran, 0) << "not within the push";
    // The empty node ends at the next drive, the join when it has gone.
    harness_.steps(2);
    EXPECT_EQ(ran, 1);
  }

  int ran = 0;
  // The returned handle is weak: it shows whether the command still exists but does not keep it
  // alive.
  const auto handle = screen().first_queue_command([&ran] { ++ran; });
  EXPECT_FALSE(handle.expired()) << "the handle lives until the command's turn";
  EXPECT_EQ(ran, 0);
  harness_.steps(2);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(handle.expired());
}

TEST_F(ScreenOperations, FindJoinsWaitForTheUnitsCommandsOnTheirQueue) {
  // The queues own their commands: a join waits until they are gone.
  auto* on_a = static_cast<unit_command_t*>(
      push(screen().driver_a(), std::make_shared<unit_command_t>(&harness_.body(), 7)).get());
  // The queue owns the command, so this plain pointer is good only until the command ends. The
  // test uses it once, to set the release flag.
  auto* on_b = static_cast<unit_command_t*>(
      push(screen().driver_b(), std::make_shared<unit_command_t>(&harness_.body(), 7)).get());
  struct case_t {
    const char* name;
    plovik::Interface::interface_t::command_t join;
    bool waits;
  };
  // Both unit 7 commands are already running when these joins are made. One matching unit is
  // enough to wait: the set of 3 and 7 waits because of 7, and in the subjects case 7 appears only
  // in the list. Unit 8 and the set of 4 match nothing.
  std::vector<case_t> cases = {
      {"unit 7", screen().find_actor_node(7), true},
      {"unit 8", screen().find_actor_node(8), false},
      {"units 9 and 7", screen().find_actors_node(9, 7), true},
      {"set of 7", screen().find_actors_node(std::set<unit_id_t>{3, 7}), true},
      {"subjects", screen().find_actors_node(1, 0, std::vector<unit_id_t>{7}), true},
      {"second queue, unit 7", screen().find_actor_node_b(7), true},
      {"second queue, set of 4", screen().find_actors_node_b(std::set<unit_id_t>{4}), false},
  };
  std::vector<int> ran(cases.size(), 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_NE(cases[i].join, nullptr) << cases[i].name;
    // The index is captured by value because the loop variable changes, while the counters are
    // captured by reference so that the test sees them. The vector was sized beforehand and does
    // not move.
    push(cases[i].join, screen().callback([&ran, i] { ++ran[i]; }));
    // A later join waits for this one too, until nothing holds it.
    cases[i].join.reset();
  }
  // The two joins without a match have let their callbacks run by now, while the other five are
  // held by the unit 7 commands.
  harness_.steps(2);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(ran[i], cases[i].waits ? 0 : 1) << cases[i].name;
  // The commands end at their next advance, after which these pointers must not be used.
  on_a->release = true;
  on_b->release = true;
  // Each later join also waits for the earlier ones, a drive apiece.
  harness_.steps(6);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(ran[i], 1) << cases[i].name;
}

TEST_F(ScreenOperations, TheTraceFollowsTheQueuesInGameTime) {
  push(push(screen().driver_a(), screen().wait_time(0.25)), screen().wait_time(0.25));
  // Forty steps of 0.0625 cover 2.5 seconds, ample for two waits of 0.25. The step is a power of
  // two, so the summed times are exact: the first wait ends after four steps, at 0.25, and the
  // second at the seventh, 7 x 0.0625 = 0.4375.
  harness_.steps(40, 0.0625);
  const std::vector<std::string> kinds = harness_.trace_kinds();
  ASSERT_EQ(kinds, (std::vector<std::string>{"wait_time_t", "wait_time_t"}));
  EXPECT_EQ(harness_.trace[0].queue, 'a');
  EXPECT_DOUBLE_EQ(harness_.trace[0].start, 0.0);
  EXPECT_DOUBLE_EQ(harness_.trace[0].finish, 0.25);
  EXPECT_DOUBLE_EQ(harness_.trace[1].start, 0.25);
  // Started inside the step's pass, the second wait already counts that step.
  EXPECT_DOUBLE_EQ(harness_.trace[1].finish, 0.4375);
}

TEST_F(ScreenOperations, TheHarnessCanMakeTheDevicesStateReadsFail) {
  IDirect3DDevice9* device = harness_.device();
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, 1), D3D_OK);
  // The 7 is a marker unlike the state's real value of 1: finding it unchanged after the failed
  // read shows that nothing was written to the output.
  DWORD value = 7;
  harness_.fail_state_reads(true);
  EXPECT_NE(device->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
  EXPECT_EQ(value, 7u);
  harness_.fail_state_reads(false);
  EXPECT_EQ(device->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
  // The state still holds the 1 set at the start, so the forced failure affected only the reads.
  EXPECT_EQ(value, 1u);
}

}  // namespace screen_operations_test
