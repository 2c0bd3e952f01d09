// Frame pacing on an injected clock: when it starts, the rate it keeps, and
// a late frame that does not make the next ones race.
#include "platform/d3d9/backend/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d9/d3d9types.h"

namespace frame_pacer_test {

using platform::d3d9::frame_pacer_t;

constexpr uint64_t kMs = 1000000;

struct fake_clock_t {
  uint64_t now = 1000 * kMs;
  std::vector<uint64_t> sleeps;
  platform::d3d9::pacer_clock_t clock() {
    return {[](void* c) { return static_cast<fake_clock_t*>(c)->now; },
            [](void* c, uint64_t ns) {
              auto* self = static_cast<fake_clock_t*>(c);
              self->sleeps.push_back(ns);
              self->now += ns;
            },
            this};
  }
};

// Runs `frames` frames whose drawing takes `work` and whose swap takes
// `swap`; returns when each frame's present returned.
std::vector<uint64_t> run(fake_clock_t& clock, frame_pacer_t& pacer, int frames, uint64_t work,
                          uint64_t swap) {
  std::vector<uint64_t> ends;
  for (int i = 0; i < frames; ++i) {
    clock.now += work + swap;
    pacer.after_swap();
    ends.push_back(clock.now);
  }
  return ends;
}

TEST(FramePacer, ARefusedIntervalHoldsFramesToTheRefreshAtOnce) {
  fake_clock_t clock;
  frame_pacer_t pacer(clock.clock());
  pacer.reset(1, false, 50);
  EXPECT_TRUE(pacer.pacing());
  EXPECT_EQ(pacer.period_ns(), 20 * kMs);
  const auto ends = run(clock, pacer, 10, 2 * kMs, 0);
  for (size_t i = 1; i < ends.size(); ++i) EXPECT_EQ(ends[i] - ends[i - 1], 20 * kMs) << i;
}

TEST(FramePacer, ASwapThatReturnsAtOnceIsFoundAndThenPaced) {
  fake_clock_t clock;
  frame_pacer_t pacer(clock.clock());
  pacer.reset(1, true, 60);
  const uint64_t period = pacer.period_ns();
  EXPECT_EQ(period, 16666666u);
  // Until enough short swaps in a row were seen, frames run free.
  run(clock, pacer, frame_pacer_t::kFastSwapsToPace, kMs, 0);
  EXPECT_FALSE(pacer.pacing());
  EXPECT_TRUE(clock.sleeps.empty());
  run(clock, pacer, 1, kMs, 0);
  EXPECT_TRUE(pacer.pacing());
  const auto ends = run(clock, pacer, 30, kMs, 0);
  for (size_t i = 1; i < ends.size(); ++i) EXPECT_EQ(ends[i] - ends[i - 1], period) << i;
}

TEST(FramePacer, AnHonouredSwapAndAnImmediateIntervalAreLeftAlone) {
  struct case_t {
    unsigned vblanks;
    uint64_t swap;  // how long the swap itself blocks
  };
  const case_t cases[] = {
      {1, 16666666},  // the swap waits for the display
      {1, 12 * kMs},  // a swap shortened by a late frame still counts as waiting
      {0, 0},         // immediate presents are never held
  };
  for (const auto& c : cases) {
    fake_clock_t clock;
    frame_pacer_t pacer(clock.clock());
    pacer.reset(c.vblanks, true, 60);
    run(clock, pacer, 100, kMs, c.swap);
    EXPECT_FALSE(pacer.pacing()) << c.vblanks << " " << c.swap;
    EXPECT_TRUE(clock.sleeps.empty()) << c.vblanks << " " << c.swap;
  }
  // An immediate interval refused is not paced either.
  fake_clock_t clock;
  frame_pacer_t pacer(clock.clock());
  pacer.reset(0, false, 60);
  run(clock, pacer, 20, 0, 0);
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST(FramePacer, ALateFrameRestartsTheBeatInsteadOfRacing) {
  fake_clock_t clock;
  frame_pacer_t pacer(clock.clock());
  pacer.reset(1, false, 50);
  run(clock, pacer, 5, 2 * kMs, 0);
  clock.now += 100 * kMs;  // a long stall
  pacer.after_swap();
  const uint64_t resumed = clock.now;
  const auto ends = run(clock, pacer, 5, 2 * kMs, 0);
  EXPECT_EQ(ends[0] - resumed, 20 * kMs) << "one frame's time, not a burst to catch up";
  for (size_t i = 1; i < ends.size(); ++i) EXPECT_EQ(ends[i] - ends[i - 1], 20 * kMs);
}

TEST(FramePacer, IntervalsCountTheirVerticalBlanks) {
  EXPECT_EQ(platform::d3d9::vblanks_of_interval(D3DPRESENT_INTERVAL_DEFAULT), 1u);
  EXPECT_EQ(platform::d3d9::vblanks_of_interval(D3DPRESENT_INTERVAL_ONE), 1u);
  EXPECT_EQ(platform::d3d9::vblanks_of_interval(D3DPRESENT_INTERVAL_TWO), 2u);
  EXPECT_EQ(platform::d3d9::vblanks_of_interval(D3DPRESENT_INTERVAL_THREE), 3u);
  EXPECT_EQ(platform::d3d9::vblanks_of_interval(D3DPRESENT_INTERVAL_FOUR), 4u);
  EXPECT_EQ(platform::d3d9::vblanks_of_interval(D3DPRESENT_INTERVAL_IMMEDIATE), 0u);
  fake_clock_t clock;
  frame_pacer_t pacer(clock.clock());
  pacer.reset(2, false, 0);
  EXPECT_EQ(pacer.period_ns(), 33333333u) << "two blanks of an unknown (60 Hz) refresh";
}

}  // namespace
