/*
 * Tests plays started with play_direct, which begin at once and lock the body against its request
 * queue. The lock lasts until the timeline has ended and any minimum time is over, or until
 * choose(false) breaks it off. The queue then takes over again, with a follow-up request placed
 * for a short while if the motion names one. A play that cannot start must leave the queue's
 * motion untouched.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "puppet/motion/anime.h"
#include "puppet/motion/motion_fixture.h"

namespace plovik::puppet::testing {
namespace {

// Four steps of 0.125 reach the play's end at exactly 0.5. The fixture counts the follow-up down
// before it steps the motion, so the step that ends the play still leaves the full 0.1 on the
// hold.
TEST(MotionDirectPlay, FollowUpIsRequestedAndDroppedShortlyAfterThePlay) {
  motion_body_t fixture;
  define(fixture.entry(), "ATTACK", {segment(kTimed, "A", 0.5)}).follow_up = "AFTER";
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}, {"AFTER", 1}});
  ASSERT_TRUE(body.play_direct("ATTACK", false, 0));
  ASSERT_NE(body.motion.follow, nullptr);
  // This refers into the follow-up, which is destroyed when its hold runs out, so it may be read
  // only in the first part of the test.
  const passive_t& follow = *body.motion.follow->request;
  EXPECT_EQ(follow.name, "AFTER");
  EXPECT_EQ(follow.priority, 0);
  EXPECT_FALSE(follow.loop);
  EXPECT_EQ(fixture.playing(), "A");  // the request waits for the locked play

  for (int i = 0; i < 3; ++i) {
    fixture.step(0.125);
    EXPECT_EQ(body.motion.follow->left, 0.1);  // no countdown while the play runs
  }
  fixture.step(0.125);
  EXPECT_FALSE(fixture.locked());
  EXPECT_EQ(fixture.playing(), "AFTER");
  // Leaves 0.1 - 0.0625 = 0.0375 on the hold, so the follow-up stays.
  fixture.step(0.0625);
  EXPECT_EQ(fixture.playing(), "AFTER");
  // Takes the hold below zero. The request is dropped before the motion steps, so STAND is back
  // within the same frame.
  fixture.step(0.0625);
  EXPECT_EQ(body.motion.follow, nullptr);
  EXPECT_EQ(fixture.playing(), "STAND");
}

TEST(MotionDirectPlay, RequestsPlacedMeanwhileWaitForItsEnd) {
  motion_body_t fixture;
  implement_t& body = fixture.make({{"STAND", 1}, {"HIT", 0.5}, {"GUARD", 1}});
  ASSERT_TRUE(body.play_direct("HIT", false, 0));
  // The handle has to be kept: without it the request would be gone before the locked play ends.
  auto guard = body.anime_part("GUARD", 4, true);
  EXPECT_EQ(fixture.playing(), "HIT");
  fixture.step(0.25);
  EXPECT_EQ(fixture.playing(), "HIT");
  fixture.step(0.25);
  EXPECT_EQ(fixture.playing(), "GUARD");
}

// The animation lasts 0.5 but the minimum is 2.0. At 1.0 the timeline has passed while the lock
// still holds, so passed() and locked answer different questions.
TEST(MotionDirectPlay, HeldUntilItsMinimumTime) {
  motion_body_t fixture;
  implement_t& body = fixture.make({{"STAND", 1}, {"HIT", 0.5}});
  ASSERT_TRUE(body.play_direct("HIT", false, 2.0));
  fixture.step(0.25);
  EXPECT_FALSE(body.motion.running->passed());  // its one pass still plays
  fixture.step(0.75);
  EXPECT_TRUE(fixture.locked());
  EXPECT_TRUE(body.motion.running->passed());
  fixture.step(1.0);
  EXPECT_FALSE(fixture.locked());
  EXPECT_EQ(fixture.playing(), "STAND");
}

TEST(MotionDirectPlay, AnUndefinedNamePlaysTheAnimationOnce) {
  motion_body_t fixture;
  implement_t& body = fixture.make({{"STAND", 1}, {"WAVE", 0.4}});
  EXPECT_DOUBLE_EQ(body.motion_length("WAVE"), 0.4);
  // Forgets the starts recorded while the body was set up, so that index 0 is the direct play.
  fixture.holder->calls.clear();
  ASSERT_TRUE(body.play_direct("WAVE", true, 0));
  ASSERT_EQ(fixture.holder->calls.size(), 1u);
  EXPECT_EQ(fixture.holder->calls[0].kind, fake_holder_t::call_kind_t::play_times);
  EXPECT_EQ(fixture.holder->calls[0].count, 1);
  // A direct play belongs to no request, so there is no current one while it runs.
  EXPECT_FALSE(body.motion.current.lock());
  fixture.step(0.4);
  EXPECT_EQ(fixture.playing(), "STAND");
}

// An endless segment has no end to wait for, so passed() turns true as soon as it starts at 0.5.
// The lock is not released by that.
TEST(MotionDirectPlay, AnEndlessLastSegmentHasPassedItsPoints) {
  motion_body_t fixture;
  define(fixture.entry(), "KNEEL", {segment(kTimed, "A", 0.5), segment(kSegmentName, "B")});
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}, {"B", 1}});
  ASSERT_TRUE(body.play_direct("KNEEL", false, 0));
  EXPECT_FALSE(body.motion.running->passed());
  fixture.step(0.5);
  EXPECT_TRUE(fixture.locked());
  EXPECT_TRUE(body.motion.running->passed());
  body.choose(false);  // what ends such a play
  EXPECT_EQ(fixture.playing(), "STAND");
}

// Unlike a direct play of an undefined name, a looping request gets one endless segment. The
// holder is told to play once and repeats by itself, so even a step of 1000 seconds makes no
// further call.
TEST(MotionDirectPlay, AnUndefinedNameRequestedPlaysForEver) {
  motion_body_t fixture;
  implement_t& body = fixture.make({{"STAND", 1}, {"WAVE", 0.4}});
  fixture.holder->calls.clear();
  auto wave = body.anime_part("WAVE", 1, true);
  ASSERT_EQ(fixture.holder->calls.size(), 1u);
  EXPECT_EQ(fixture.holder->calls[0].kind, fake_holder_t::call_kind_t::play);
  EXPECT_EQ(body.timeline("WAVE", true)->timing.total, std::numeric_limits<double>::infinity());
  fixture.step(1000.0);
  EXPECT_EQ(fixture.holder->calls.size(), 1u);
  EXPECT_EQ(fixture.playing(), "WAVE");
}

// STAND has two segments so that a restart or a stop would show. If the failed play had left its
// minimum time of 0.5 behind, the first step would end the running motion.
TEST(MotionDirectPlay, AFailedPlayLeavesTheQueuesMotionRunning) {
  motion_body_t fixture;
  define(fixture.entry(), "STAND", {segment(kTimed, "A", 1.0), segment(kTimed, "B", 1.0)});
  implement_t& body = fixture.make({{"A", 1}, {"B", 1}});
  fixture.holder->calls.clear();
  EXPECT_FALSE(body.play_direct("MISSING", false, 0.5));
  EXPECT_FALSE(fixture.locked());
  EXPECT_EQ(body.motion.current.lock(), body.stand_request);
  fixture.step(0.5);
  EXPECT_EQ(fixture.playing(), "A");  // not stopped when the failed play would have ended
  fixture.step(0.5);
  EXPECT_EQ(fixture.playing(), "B");
  for (const auto& call : fixture.holder->calls) EXPECT_NE(call.kind, fake_holder_t::call_kind_t::stop);
}

// A segment of length 0 is over as soon as it starts. The call still reports success, and STAND is
// started inside it without waiting for a step.
TEST(MotionDirectPlay, APlayThatEndsAtOnceHandsOverToTheQueue) {
  motion_body_t fixture;
  define(fixture.entry(), "FLASH", {segment(kTimed, "A", 0.0)});
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}});
  fixture.holder->calls.clear();
  EXPECT_TRUE(body.play_direct("FLASH", false, 0));
  EXPECT_EQ(fixture.holder->shown(), (std::vector<std::string>{"A", "STAND"}));
  EXPECT_EQ(body.motion.current.lock(), body.stand_request);
}

}  // namespace
}  // namespace plovik::puppet::testing
