// The one-shot burst and its delay, the strike's two strengths and two
// streak directions, and the five forms the ids make.
#include "effect/catalogue/burst_strikes/burst_strikes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../laser/laser_fixture.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/sound/sound_effect.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace burst_strikes_test {

using efEffect::CReppa;

class BurstStrikes : public laser_test::laser_fixture_t {
 protected:
  // Delayed sounds need their handler before a test starts, and it is installed on top of the base
  // fixture. TearDown undoes this in reverse, clearing the handler first so that it is not left
  // set while the base fixture goes down or when the next test begins.
  void SetUp() override {
    laser_fixture_t::SetUp();
    InstallDelayedSounds();
  }
  void TearDown() override {
    SetDelayedSoundHandler(nullptr);
    laser_fixture_t::TearDown();
  }
  // The strike's streaks: "ball_03" of 0.2 s turned by −0.1.
  std::vector<test_support::traced_item_t> streaks() {
    // The picture alone does not identify a streak, so the lifetime and the rotation are matched
    // as well. Changing either value in the strike makes this list empty rather than wrong in one
    // field.
    return items_of("ball_03", [](const auto& item) { return item.lifetime == 0.2 && item.params.rotation == -0.1f; });
  }
  // The sparks of the spray: "ball_02" of 0.4 s.
  size_t sparks() {
    return items_of("ball_02", [](const auto& item) { return item.lifetime == 0.4; }).size();
  }
};

// The steps reach 0.2 s, short of the 0.3 s delay, so the burst must be alive with nothing drawn
// or heard. The next step reaches 0.35 s, and in that one update it makes all its items, plays its
// four sounds and leaves the table.
TEST_F(BurstStrikes, TheOneShotWaitsOutItsDelayThenMakesEverythingAtOnce) {
  effect_test::sound_recorder_t sounds;
  auto* burst = new CReppa(D3DXVECTOR3(0, 0, 0), 2.0f, 0.3);
  frames.step(0.0);
  frames.step(0.1);
  frames.step(0.1);
  EXPECT_TRUE(live(burst));
  EXPECT_TRUE(trace.items().empty());
  EXPECT_TRUE(sounds.names().empty());
  frames.step(0.15);
  EXPECT_FALSE(live(burst));
  EXPECT_EQ(items_of("circle_11").size(), 3u);
  EXPECT_EQ(items_of("circle_04").size(), 2u);
  EXPECT_EQ(items_of("circle_30").size(), 3u);
  EXPECT_EQ(sparks(), 32u);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef933", "ef044", "ef703", "sb020"}));
  for (const auto& spark : items_of("ball_02")) {
    EXPECT_GT(spark.start_delay, 0.0);
    EXPECT_LE(spark.start_delay, 0.2);
    // Out to at most 0.9 × 0.8 S from the centre.
    EXPECT_LE(std::hypot(spark.position.a[0], spark.position.a[1], spark.position.a[2]), 0.72f * 2.0f + 1e-4f);
  }
}

// A size of zero stands for the default of 5. For a size that is no number or negative and for an
// endless delay, the test fixes no exact result, just that size and elapsed time are finite and
// the size is not below zero.
TEST_F(BurstStrikes, TheRequestGivesSizeFiveForZeroAndNoDelay) {
  EffectRequest request;
  request.size = 0.0f;
  const auto made = create<CReppa>(request, 615);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->size, 5.0f);
  EXPECT_EQ(made[0]->elapsed, 0.0);
  ClearEffects();
  for (float s : {std::numeric_limits<float>::quiet_NaN(), -3.0f}) {
    auto* burst = new CReppa(D3DXVECTOR3(0, 0, 0), s, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isfinite(burst->size));
    EXPECT_GE(burst->size, 0.0f);
    EXPECT_TRUE(std::isfinite(burst->elapsed));
  }
}

// At size 2 a weak streak is 15 long and a strong one 20, each starting 1/20 of that thick. A
// lying streak goes from (0, l/20) to (l, 0), growing long while it thins to nothing, and the
// vertical flag swaps the two axes.
TEST_F(BurstStrikes, TheStrongFlagDoublesWavesSparksAndStreaksAndTheVerticalFlagStandsThem) {
  const struct {
    bool strong;
    uint8_t vertical;
    size_t waves, sparks, streaks;
    float length;
    uint32_t alpha;
  } cases[] = {
      {false, 0, 3, 32, 3, 7.5f, 0x78},
      {true, 0, 6, 64, 6, 10.0f, 0x5A},
      {false, 1, 3, 32, 3, 7.5f, 0x78},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strong * 10 + c.vertical);
    trace.clear();
    SpawnBurstStrike(D3DXVECTOR3(0, 0, 0), c.strong, 2.0f, c.vertical);
    EXPECT_EQ(items_of("circle_30").size(), c.waves);
    EXPECT_EQ(sparks(), c.sparks);
    const auto lines = streaks();
    ASSERT_EQ(lines.size(), c.streaks);
    const float l = c.length * 2.0f;
    for (size_t i = 0; i < lines.size(); ++i) {
      const auto& line = lines[i];
      // The streaks start at three times, 0.04, 0.08 and 0.12 s. Integer division shares them out:
      // with three streaks i / 1 + 1 gives 1, 2, 3, and with six i / 2 + 1 gives 1, 1, 2, 2, 3, 3,
      // so a strong strike sends out pairs.
      EXPECT_DOUBLE_EQ(line.start_delay, 0.04 * static_cast<double>(i / (c.streaks / 3) + 1));
      EXPECT_EQ(line.params.colour, c.alpha << 24 | 0xC85032u);
      EXPECT_EQ(line.params.size[0], c.vertical ? l / 20.0f : 0.0f);
      EXPECT_EQ(line.params.size[1], c.vertical ? 0.0f : l / 20.0f);
      EXPECT_EQ(line.size.a[0], c.vertical ? 0.0f : l);
      EXPECT_EQ(line.size.a[1], c.vertical ? l : 0.0f);
    }
  }
}

// Id 87 takes the size from the request, with 7 in place of zero. Ids 456 and 457 strike at 7
// although the request says 2, and they add a turning hit of size 2.4 that starts 0.2 s late.
TEST_F(BurstStrikes, TheFormsByIdStrikeAtTheirSizesAndTheQuakesShakeAfterAFifth) {
  const struct {
    int32_t id;
    float size;
    size_t streaks;
    float length;    // of a streak
    size_t leads;    // the strong lead's coloured flashes
    float hit_size;  // of the turning hit; 0 for none
    std::vector<std::string> delayed;
  } cases[] = {
      {87, 0.0f, 3, 7.5f * 7.0f, 0, 0.0f, {}},
      {87, 2.0f, 3, 7.5f * 2.0f, 0, 0.0f, {}},
      {387, 2.0f, 6, 10.0f * 2.0f, 2, 0.0f, {}},
      {614, 2.0f, 6, 10.0f * 2.0f, 2, 0.0f, {}},
      {456, 2.0f, 3, 7.5f * 7.0f, 0, 2.4f, {"ef060", "ef061", "ef073", "ef810"}},
      {457, 2.0f, 6, 10.0f * 7.0f, 2, 2.4f, {"ef060", "ef061", "ef073", "ef810", "ef803", "ef806"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id * 10 + c.size);
    ClearEffects();
    trace.clear();
    effect_test::sound_recorder_t sounds;
    EffectRequest request;
    request.size = c.size;
    // The call creates the effect whatever its id and returns the turning hits it finds, so an
    // empty list is the expected result for the forms without one.
    const auto hits = create<efEffect::CRotateHit>(request, c.id);
    const auto lines = streaks();
    ASSERT_EQ(lines.size(), c.streaks);
    // Id 614 is the vertical form, so its length is the end value on the second axis; the other
    // ids grow along the first.
    const float along = c.id == 614 ? lines[0].size.a[1] : lines[0].size.a[0];
    EXPECT_EQ(along, c.length);
    EXPECT_EQ(items_of("circle_04", [](const auto& item) { return item.params.colour == 0x50FF6446u; }).size(),
              c.leads);
    ASSERT_EQ(hits.size(), c.hit_size > 0 ? 1u : 0u);
    if (!hits.empty()) {
      EXPECT_EQ(hits[0]->size, c.hit_size);
      EXPECT_EQ(hits[0]->elapsed, -0.2);
    }
    // The names are copied before the recorder is emptied. What it holds after the 0.25 s step is
    // then just the delayed sounds, which is an empty list for ids 87, 387 and 614.
    const std::vector<std::string> now = sounds.names();
    sounds.clear();
    EXPECT_EQ(now.back(), "sb022");
    frames.step(0.0);
    frames.step(0.25);
    EXPECT_EQ(sounds.names(), c.delayed);
  }
}

}  // namespace burst_strikes_test
