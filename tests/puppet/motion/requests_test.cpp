/*
 * Tests the queue of motion requests. The caller owns a request through the handle that anime_part
 * returns, and the body holds it weakly, so dropping the handle withdraws it at the next step. The
 * live request of highest priority runs, and one whose motion cannot start is removed so that the
 * next gets its turn. The fake holder's call list shows what was started, how, and whether
 * anything was restarted needlessly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "puppet/motion/anime.h"
#include "puppet/motion/motion_fixture.h"

namespace plovik::puppet::testing {
namespace {

// At equal priority the earlier request wins, so B waits behind A although both have 5. The base
// requests rank below all three.
TEST(MotionRequests, HighestLiveRequestRunsAndDroppedOnesHandOver) {
  motion_body_t fixture;
  implement_t& body = fixture.make({{"BASIC", 1}, {"STAND", 1}, {"A", 1}, {"B", 1}, {"C", 1}});
  EXPECT_EQ(fixture.playing(), "STAND");

  auto a = body.anime_part("A", 5, true);
  auto b = body.anime_part("B", 5, true);  // placed later at the same priority
  auto c = body.anime_part("C", 1, true);
  EXPECT_EQ(fixture.playing(), "A");

  a.reset();
  EXPECT_EQ(fixture.playing(), "A");  // seen at the next step
  fixture.step(0.016);
  EXPECT_EQ(fixture.playing(), "B");
  // Pointers to the handles are needed here. A copied handle would keep its request alive, and
  // resetting the copy would change nothing.
  for (auto [dropped, next] : {std::pair{&b, "C"}, std::pair{&c, "STAND"}}) {
    dropped->reset();
    fixture.step(0.016);
    EXPECT_EQ(fixture.playing(), next);
  }
  // The whole list proves that each handover was a single start. BASIC comes first because it is
  // placed, and starts, before STAND exists.
  EXPECT_EQ(fixture.holder->shown(), (std::vector<std::string>{"BASIC", "STAND", "A", "B", "C", "STAND"}));
}

TEST(MotionRequests, DroppingARequestBehindTheFrontChangesNothing) {
  motion_body_t fixture;
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}, {"C", 1}});
  auto a = body.anime_part("A", 5, true);
  auto c = body.anime_part("C", 1, true);
  // Taken after both requests are placed, so any restart of A caused by dropping C would raise the
  // count.
  const size_t calls = fixture.holder->calls.size();
  c.reset();
  fixture.step(0.016);
  EXPECT_EQ(fixture.holder->calls.size(), calls);
  a.reset();
  fixture.step(0.016);
  EXPECT_EQ(fixture.playing(), "STAND");
}

// Name, priority and the loop flag together identify a request, and a difference in any one gives
// a new handle. A looping request also asks for a random start, a once-only one does not.
TEST(MotionRequests, EqualRequestsShareOneHandle) {
  motion_body_t fixture;
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}});
  auto first = body.anime_part("A", 3, false);
  EXPECT_EQ(body.anime_part("A", 3, false), first);
  EXPECT_NE(body.anime_part("A", 3, true), first);
  EXPECT_NE(body.anime_part("A", 4, false), first);
  EXPECT_EQ(first->random_start, false);
  EXPECT_EQ(body.anime_part("A", 3, true)->random_start, true);

  // A weak pointer can tell that the old request is gone. Comparing addresses could not, because
  // the new request may be allocated at the same place.
  const std::weak_ptr<passive_t> watch = first;
  first.reset();
  EXPECT_TRUE(watch.expired());  // the figure never keeps a request alive
  auto again = body.anime_part("A", 3, false);
  EXPECT_FALSE(watch.lock());
  EXPECT_NE(again, nullptr);
}

// STAND outranks BASIC but the holder has no such animation, so its start fails and the lower
// request plays.
TEST(MotionRequests, BasicPlaysWhenStandCannotStart) {
  motion_body_t fixture;
  fixture.make({{"BASIC", 1}});
  EXPECT_EQ(fixture.playing(), "BASIC");
  ASSERT_EQ(fixture.body->motion.queue.size(), 1u);  // the failed one is forgotten
  EXPECT_EQ(fixture.body->motion.queue.front().lock(), fixture.body->basic_request);
}

// Both base requests fail here, which empties the queue and leaves no running motion. The holder
// must then be told to stop, or it would go on with whatever it played last.
TEST(MotionRequests, NothingPlayableStopsTheHolder) {
  motion_body_t fixture;
  implement_t& body = fixture.make({});
  EXPECT_EQ(body.motion.running, nullptr);
  EXPECT_TRUE(body.motion.queue.empty());
  EXPECT_FALSE(body.motion.current.lock());
  ASSERT_FALSE(fixture.holder->calls.empty());
  EXPECT_EQ(fixture.holder->calls.back().kind, fake_holder_t::call_kind_t::stop);
}

// A runs from 0 to 0.25 and B to 0.75. The steps therefore land on the start of B, the end with a
// restart at A, and the start of B again.
TEST(MotionRequests, ALoopingRequestRestartsFromItsFirstSegment) {
  motion_body_t fixture;
  define(fixture.entry(), "TWO", {segment(kTimed, "A", 0.25), segment(kTimed, "B", 0.5)});
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}, {"B", 1}});
  auto two = body.anime_part("TWO", 1, true);
  // Removes the first start of A, so the list begins with the change to B.
  fixture.holder->calls.clear();
  fixture.step(0.25);
  fixture.step(0.5);
  fixture.step(0.25);
  ASSERT_EQ(fixture.holder->calls.size(), 3u);
  const auto& calls = fixture.holder->calls;
  EXPECT_EQ(calls[0].name, "B");
  EXPECT_EQ(calls[0].value, 0.0);  // only a first segment starts at a random phase
  EXPECT_EQ(calls[1].name, "A");
  // The fake holder records a random start as 1.0, so the restart is again at a random phase.
  EXPECT_EQ(calls[1].value, 1.0);
  EXPECT_EQ(calls[2].name, "B");
}

// After its 0.25 seconds the request is over but its handle is still alive, so it keeps its place
// at the front. STAND gets no turn until the handle is dropped.
TEST(MotionRequests, AnEndedOnceOnlyRequestHoldsUntilTheQueueChanges) {
  motion_body_t fixture;
  define(fixture.entry(), "ONCE", {segment(kTimed, "A", 0.25)});
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}});
  auto once = body.anime_part("ONCE", 3, false);
  EXPECT_EQ(fixture.playing(), "A");
  fixture.step(0.25);
  EXPECT_EQ(body.motion.running, nullptr);
  EXPECT_EQ(fixture.playing(), "");  // stopped on its last frame
  fixture.step(1.0);
  EXPECT_EQ(fixture.playing(), "");
  once.reset();
  fixture.step(0.016);
  EXPECT_EQ(fixture.playing(), "STAND");
}

TEST(MotionRequests, AnEmptyLoopingTimelineIsAFailedStart) {
  motion_body_t fixture;
  fixture.entry().motions["EMPTY"] = std::make_shared<anime_inf_t>();
  // Marking it compiled keeps it as it stands, without even an end marker. Looping over it would
  // never find anything to play, so the start has to fail despite the priority of 9.
  fixture.entry().motions["EMPTY"]->compiled = true;  // a timeline without a single entry
  implement_t& body = fixture.make({{"BASIC", 1}, {"STAND", 1}});
  auto empty = body.anime_part("EMPTY", 9, true);
  EXPECT_EQ(body.motion.queue.size(), 2u);  // the two base requests
  EXPECT_EQ(body.motion.current.lock(), body.stand_request);
  EXPECT_EQ(fixture.playing(), "STAND");
  // The running motion is STAND's again, not the empty one.
  ASSERT_NE(body.motion.running, nullptr);
  EXPECT_EQ(body.motion.running->request.lock(), body.stand_request);
}

// The loop is over the moment it starts. Restarting it until time is used up would never finish,
// so a step allows one restart: one start on placing and three from the steps make 4.
TEST(MotionRequests, AZeroLengthLoopRestartsOncePerStep) {
  motion_body_t fixture;
  define(fixture.entry(), "BLINK", {segment(kTimed, "A", 0.0)});
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}});
  fixture.holder->calls.clear();
  auto blink = body.anime_part("BLINK", 2, true);
  EXPECT_EQ(fixture.holder->calls.size(), 1u);
  fixture.step(0.016);
  fixture.step(0.016);
  fixture.step(0.016);
  EXPECT_EQ(fixture.holder->calls.size(), 4u);
  EXPECT_EQ(body.motion.current.lock(), blink);
}

// The segment's code picks the holder call. A count leads to play_times, a start without a count
// to play_at, a name alone to play, and no name to stop. The duration decides when the next
// segment begins but is not passed on.
TEST(MotionRequests, SegmentsTellTheHolderHowToPlay) {
  motion_body_t fixture;
  define(fixture.entry(), "ALL",
         {segment(kTimed, "A", 0.25), segment(kTimed | kSegmentStart, "B", 0.25, 0, 0.2),
          segment(kTimed | kSegmentCount | kSegmentStart, "C", 0.25, 2, 0.3),
          segment(kSegmentDuration, nullptr, 0.25), segment(kSegmentCount | kSegmentName, "A", 0, 1)});
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}, {"B", 1}, {"C", 1}});
  fixture.holder->calls.clear();
  auto all = body.anime_part("ALL", 1, true);
  // The first four segments last 0.25 each, so each step starts exactly one more and the fifth
  // call is the last segment's.
  for (int i = 0; i < 4; ++i) fixture.step(0.25);
  struct want_t {
    fake_holder_t::call_kind_t kind;
    const char* name;
    double value;
    int32_t count;
  } wants[] = {
      {fake_holder_t::call_kind_t::play, "A", 1.0, 0},
      {fake_holder_t::call_kind_t::play_at, "B", 0.2, 0},
      {fake_holder_t::call_kind_t::play_times, "C", 0.3, 2},
      {fake_holder_t::call_kind_t::stop, "", 0, 0},
      {fake_holder_t::call_kind_t::play_times, "A", 0.0, 1},
  };
  const auto& calls = fixture.holder->calls;
  // Must hold before the loop, which indexes wants by the number of calls.
  ASSERT_EQ(calls.size(), std::size(wants));
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].kind, wants[i].kind) << i;
    EXPECT_EQ(calls[i].name, wants[i].name) << i;
    EXPECT_EQ(calls[i].value, wants[i].value) << i;
    EXPECT_EQ(calls[i].count, wants[i].count) << i;
  }
}

// A motion's own bias replaces the body's while it runs. STAND sets none, which is stored as NaN,
// and the body then falls back to its base bias.
TEST(MotionRequests, TheRunningMotionsBiasIsTheBodys) {
  motion_body_t fixture;
  define(fixture.entry(), "CHARGE", {segment(kSegmentName, "A")}).bias = 0.25f;
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}});
  auto charge = body.anime_part("CHARGE", 1, true);
  EXPECT_EQ(body.motion_bias, 0.25f);
  EXPECT_EQ(body.bias, 0.25f);
  charge.reset();
  fixture.step(0.016);
  // NaN is unequal even to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(body.motion_bias));
  EXPECT_EQ(body.bias, body.base_bias);
}

}  // namespace
}  // namespace plovik::puppet::testing
