/*
 * Steps the wait commands frame by frame and checks when each one finishes. The tests push a wait
 * onto one of the body's queues, in some cases with a probe behind it that marks trace once the
 * wait lets it run, then feed live, paused or inactive frames. The drive waits differ: they are
 * built with make, are kept by the core instead of a queue, and so can outlive the body.
 */
#include "battle/interface/commands/waits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/interface/makers.h"
#include "commands_fixture.h"
#include "core/driver/driver.h"

namespace commands_test {

using plovik::driver::push;
using plovik::Interface::wait_time_t;
using state_t = plovik::inputter::state_t;

using Waits = CommandsFixture;

// The frame on which a wait finishes (1-based), 0 when it never does.
int finishing_frame(CommandsFixture& fixture, const std::vector<state_t>& frames,
                    void (CommandsFixture::*step)(const state_t&), const node_ptr& wait) {
  // Stops at the finishing frame and leaves the rest of the list unstepped.
  for (size_t i = 0; i < frames.size(); ++i) {
    (fixture.*step)(frames[i]);
    if (wait->is_finished()) return static_cast<int>(i + 1);
  }
  return 0;
}

TEST_F(Waits, WaitTimeCountsGameTimeOnFramesItsGateLets) {
  struct case_t {
    const char* name;
    double seconds;
    wait_time_t::gate_t gate;
    std::vector<state_t> frames;
    int finishes_on;
  };
  // The live gate lets paused frames through but not inactive ones, yet paused time does not
  // count: in the case that adds up game time, 1.0 - 0.4 - 0.4 leaves 0.2 after three frames, the
  // paused 0.9 taking nothing off, and 0.25 ends it on the fourth. A wait of zero or less still
  // needs one frame that its gate lets through.
  const std::vector<case_t> cases = {
      {"zero while paused", 0, wait_time_t::live, {paused(0.5)}, 1},
      {"zero waits out an inactive frame", 0, wait_time_t::live, {inactive(0.5), paused(0.5)}, 2},
      {"negative", -1, wait_time_t::live, {paused(0)}, 1},
      {"no progress while paused", 1.0, wait_time_t::live, {paused(0.5), paused(0.5), paused(0.5)}, 0},
      {"adds up game time", 1.0, wait_time_t::live, {live(0.4), paused(0.9), live(0.4), live(0.25)}, 4},
      {"exactly reaches zero", 1.0, wait_time_t::live, {live(0.5), live(0.5)}, 2},
      {"on-top gate ignores a paused frame", 0, wait_time_t::on_top, {paused(0.5), live(0)}, 2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    node_ptr wait = plovik::Interface::make_command<wait_time_t>(body.get(), c.seconds, c.gate);
    push(push(body->first_queue, wait), probe(c.name));
    EXPECT_EQ(finishing_frame(*this, c.frames, &CommandsFixture::step, wait), c.finishes_on);
    // Only the last mark is compared: the drain loop below runs after the clear, so a wait left
    // unfinished can put its probe's mark into the next case's trace.
    EXPECT_EQ(!trace.empty() && trace.back() == c.name, c.finishes_on != 0);
    trace.clear();
    // Leaves nothing behind for the next case.
    for (int i = 0; i < 5 && body->first_queue->has_running(); ++i) step(live(1));
  }
}

TEST_F(Waits, WaitWatchOnAnUnownedObjectEndsOnTheFirstLiveFrame) {
  // The shared pointer is a temporary that dies with this statement, so the wait can end only if
  // it keeps no owning reference.
  node_ptr wait =
      plovik::Interface::make_command<plovik::Interface::wait_watch_t>(body.get(), std::make_shared<int>(1));
  push(body->first_queue, wait);
  step(inactive(0.1));
  EXPECT_FALSE(wait->is_finished());
  step(paused(0.1));
  EXPECT_TRUE(wait->is_finished());
}

// The release-and-watch pattern: a token handed to a release command on the
// first queue, watched on the second.
TEST_F(Waits, WaitWatchOnATokenEndsOnceItsReleaseCommandRanAndNoCopyIsLeft) {
  auto token = std::make_shared<int>(7);
  std::shared_ptr<int> outside = token;
  // The token moves into the lambda, which leaves two owners, the capture and outside; mutable
  // lets the call reset the capture.
  auto release = plovik::Interface::make_command<plovik::Interface::callback_t>(
      body.get(), [held = std::move(token)]() mutable { held.reset(); });
  push(push(body->first_queue, held("w", 2)), release);
  push(push(body->second_queue,
            plovik::Interface::make_command<plovik::Interface::wait_watch_t>(body.get(), outside)),
       probe("watched"));
  std::weak_ptr<int> watch = outside;
  step();
  step();
  EXPECT_EQ(trace, (trace_t{"w+", "w-"})) << "a copy held outside delays the watcher";
  outside.reset();
  EXPECT_TRUE(watch.expired());
  step(inactive(0.1));
  EXPECT_EQ(trace.size(), 2u) << "only a live frame";
  step(paused(0));
  EXPECT_EQ(trace, (trace_t{"w+", "w-", "watched"}));
}

TEST_F(Waits, OddIsAWatchToo) {
  auto token = std::make_shared<int>(0);
  node_ptr odd = plovik::Interface::make_command<plovik::Interface::odd_t>(body.get(), token);
  push(body->second_queue, odd);
  step();
  EXPECT_FALSE(odd->is_finished());
  token.reset();
  step();
  EXPECT_TRUE(odd->is_finished());
}

TEST_F(Waits, WaitAdvEndsOnAnOnTopFrameWithNoScenarioRequestQueuedOrRunning) {
  // From here each step leaves one reason to wait: the queued call, then the pending completion,
  // then the held token, then the paused frame.
  adv->queue({"", "kill", nullptr, nullptr});
  node_ptr wait = plovik::Interface::make_command<plovik::Interface::wait_adv_t>(body.get());
  push(body->first_queue, wait);
  step();
  EXPECT_FALSE(wait->is_finished()) << "a request is queued";
  // The request was taken up: its completion pends while its label runs.
  adv->calls.clear();
  adv->pending = [] {};
  step();
  EXPECT_FALSE(wait->is_finished()) << "a request runs";
  adv->pending = nullptr;
  adv->token = std::make_shared<char>(0);
  step();
  EXPECT_FALSE(wait->is_finished()) << "the layer is still busy with it";
  adv->token.reset();
  step(paused(0.1));
  EXPECT_FALSE(wait->is_finished()) << "not on top";
  step();
  EXPECT_TRUE(wait->is_finished());
}

TEST_F(Waits, WaitDriveRunsOnceWhenTheFirstQueueRunsNothingWhateverTheSecondDoes) {
  // This command is still running when the idle mark appears, so the mark depends on the first
  // queue alone.
  push(body->second_queue, held("second", 0));
  push(body->first_queue, held("first", 2));
  int calls = 0;
  std::weak_ptr<plovik::Interface::wait_drive_t> node =
      plovik::Interface::wait_drive_t::make(body.get(), [&] {
        trace.push_back("idle");
        ++calls;
      });
  EXPECT_FALSE(node.expired()) << "the core keeps it";
  step();
  step();
  EXPECT_EQ(trace, (trace_t{"second+", "first+", "first-"}));
  step();
  EXPECT_EQ(trace.back(), "idle") << "the first advance after the first queue went idle";
  step();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(node.expired());
}

TEST_F(Waits, WaitDriveOnAnIdleQueueRunsAtTheNextAdvanceAndAnEmptyOneJustEnds) {
  int calls = 0;
  plovik::Interface::wait_drive_t::make(body.get(), [&] { ++calls; });
  // Made with no callback, this one must still end, and the step below drops it from the core.
  std::weak_ptr<plovik::Interface::wait_drive_t> empty =
      plovik::Interface::wait_drive_t::make(body.get(), nullptr);
  EXPECT_EQ(calls, 0);
  step(paused(0));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(empty.expired());
}

TEST_F(Waits, WaitDriveOutlivingTheScreenEndsWithoutRunning) {
  int calls = 0;
  push(body->first_queue, held("first", 0));
  std::weak_ptr<plovik::Interface::wait_drive_t> node =
      plovik::Interface::wait_drive_t::make(body.get(), [&] { ++calls; });
  // The body goes while the first queue still runs its command, so the node has not had its idle
  // moment yet; the next step ends it without the call.
  body.reset();
  step();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(node.expired());
}

}  // namespace commands_test
