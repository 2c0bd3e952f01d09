// The tick emitter and the one-shot: emissions per tick of the interval
// until the end time or the count, every tick of an update seeing the same
// elapsed time, bad intervals and steps bounded; the one-shot fires once.
#include "effect/shapes/tick_emitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effect/base/effect_table.h"
#include "effect/frame/effect_frame.h"
#include "effect/shapes/one_shot.h"
#include "support/effect_harness.h"

namespace tick_emitter_test {

// Drives a probe emitter through listed time steps to check repeated emission, and lets the effect
// table run a one-shot to check single firing. For each Emit call the probe records the tick
// number and the elapsed time, which the tests compare with the ticks that fall in the time each
// step covers. The tick loop is also called directly, with callbacks that can stop it.
struct emission_t {
  unsigned tick;
  double elapsed;
};

class probe_emitter_t : public CTickEmitter {
 public:
  probe_emitter_t(double interval, double end, uint32_t limit = kNoCountLimit)
      : CTickEmitter(16, interval, end) {
    count_limit = limit;
  }
  // Runs one update as the frame does: elapsed first, then Update.
  bool step(double dt) {
    elapsed += dt;
    return Update(dt);
  }
  std::vector<emission_t> emissions;
  bool refuse = false;

 protected:
  // Asked before the ticks: a false here makes the update return false without a call to Emit.
  bool Prepare(double) override { return !refuse; }
  void Emit(unsigned tick, double) override { emissions.push_back({tick, elapsed}); }
};

struct emitter_case_t {
  const char* name;
  double interval, end;
  uint32_t limit;
  std::vector<double> steps;
  size_t emissions;
  bool going_after;
};

TEST(TickEmitter, EmitsOncePerTickUntilItsEndTimeOrCount) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The zero, NaN and negative intervals stop at 0.5, short of the end time of 1.0, so the effect
  // must keep going although it emits nothing. The tiny one would owe about 5e29 ticks for that
  // step and is cut off at kMaxTicksPerUpdate. The infinite step ends the effect without a tick.
  const emitter_case_t cases[] = {
      // 0, 0.125, ..., 1.0: ticks at 0.25, 0.5, 0.75 and 1.0, ending at 1.0.
      {"to its end time",
       0.25,
       1.0,
       CTickEmitter::kNoCountLimit,
       {0, .125, .125, .125, .125, .125, .125, .125, .125},
       4,
       false},
      {"still going before it", 0.25, 1.0, CTickEmitter::kNoCountLimit, {0, .5, .25}, 3, true},
      {"to its count", 0.25, 10.0, 2, {0, 1.0}, 2, false},
      {"no interval", 0.0, 1.0, CTickEmitter::kNoCountLimit, {0, 0.5}, 0, true},
      {"NaN interval", kNaN, 1.0, CTickEmitter::kNoCountLimit, {0, 0.5}, 0, true},
      {"negative interval", -0.1, 1.0, CTickEmitter::kNoCountLimit, {0, 0.5}, 0, true},
      {"infinite step", 0.1, 1.0, CTickEmitter::kNoCountLimit, {kInf}, 0, false},
      {"tiny interval",
       1e-30,
       1.0,
       CTickEmitter::kNoCountLimit,
       {0, 0.5},
       CTickEmitter::kMaxTicksPerUpdate,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    probe_emitter_t emitter(c.interval, c.end, c.limit);
    bool going = true;
    // Keeps only the last update's result, so going_after describes the state after the whole list
    // of steps.
    for (double dt : c.steps) going = emitter.step(dt);
    EXPECT_EQ(emitter.emissions.size(), c.emissions);
    EXPECT_EQ(emitter.emitted, c.emissions);
    EXPECT_EQ(going, c.going_after);
  }
}

TEST(TickEmitter, TheTicksOfOneUpdateAreNumberedAndShareItsElapsedTime) {
  probe_emitter_t emitter(0.1, 5.0);
  emitter.step(0.0);
  emitter.step(0.35);  // ticks 0.1, 0.2, 0.3
  ASSERT_EQ(emitter.emissions.size(), 3u);
  for (unsigned j = 0; j < 3; ++j) {
    EXPECT_EQ(emitter.emissions[j].tick, j);
    EXPECT_EQ(emitter.emissions[j].elapsed, 0.35);
  }
}

TEST(TickEmitter, ARefusedPreparationEndsTheEffectWithoutEmitting) {
  probe_emitter_t emitter(0.1, 5.0);
  emitter.refuse = true;
  EXPECT_FALSE(emitter.step(1.0));
  EXPECT_TRUE(emitter.emissions.empty());
}

TEST(TickEmitter, SeveralStreamsTickOnTheirOwnAndStopWhenAsked) {
  // 0.3 → 0.7: ticks of 0.1 at 0.4 … 0.7, of 0.25 at 0.5.
  std::vector<unsigned> fast, slow;
  // The window holds four ticks, but the callback refuses at j = 2. It has then run three times
  // while the returned count is 2: the refused tick is not counted, and the fourth is never tried.
  EXPECT_EQ(ForEachTick(0.1, 0.7, 0.4,
                        [&](unsigned j) {
                          fast.push_back(j);
                          return j < 2;
                        }),
            2u);
  EXPECT_EQ(ForEachTick(0.25, 0.7, 0.4,
                        [&](unsigned j) {
                          slow.push_back(j);
                          return true;
                        }),
            1u);
  EXPECT_EQ(fast, (std::vector<unsigned>{0, 1, 2}));
  EXPECT_EQ(slow, (std::vector<unsigned>{0}));
}

class counting_shot_t : public COneShot {
 public:
  // Registering here lets the table run the shot, so the test keeps no pointer to it. The counter
  // belongs to the test and stays readable after the shot has left the table.
  explicit counting_shot_t(int& fired) : COneShot(16), fired_(fired) { Register(kRegisterFreeSlot); }

 protected:
  void Fire(double) override { ++fired_; }

 private:
  int& fired_;
};

class OneShot : public effect_test::effect_fixture_t {};

TEST_F(OneShot, FiresInItsFirstUpdateAndLeavesTheTable) {
  int fired = 0;
  new counting_shot_t(fired);
  ASSERT_FALSE(effect_table.empty());
  // A step of 0 is enough to fire; the shot waits for no interval.
  UpdateEffects(0.0);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(effect_table.empty());
  UpdateEffects(0.1);
  EXPECT_EQ(fired, 1);
}

}  // namespace tick_emitter_test
