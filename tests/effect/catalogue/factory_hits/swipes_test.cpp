// The flurry of swipes: int(parameter 2) green swipe sparks 0.05 s apart,
// each with its sound, scattered around the request position; the count is
// capped and NaN makes one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/sound/sound_effect.h"
#include "hits_fixture.h"

namespace swipes_test {

// A single request spreads over time in two ways: the swipe items are all created at once with
// growing start delays, while later sounds wait as effects in the table. The tests therefore read
// items from the trace, the immediate sound from the recorder and the waiting ones from the table.
// Items, draws and waiting sounds must all follow from the same swipe count.
class MultiSwipe : public hits_fixture::hits_fixture_t {};

// Parameter 2 is the count here and not an angle, so the swipes keep a fixed 90 degrees although
// it holds 4.
TEST_F(MultiSwipe, FourSwipesAtAFiftiethApartEachWithItsSound) {
  EffectRequest q = request(154, 2.0f);
  q.parameter2 = effect_word_t::of_float(4.0f);
  q.parameter3 = effect_word_t::of_float(1.0f);  // replaced by green
  effect_test::draw_counter_t draws;
  EXPECT_EQ(CreateEffect(q), nullptr);
  EXPECT_EQ(draws.draws(), 6);  // r1, r2 for each later swipe

  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 16u);
  hits_fixture::replay_t replay = this->replay();
  for (int swipe = 0; swipe < 4; ++swipe) {
    SCOPED_TRACE(swipe);
    float x = 1.0f, y = 2.0f;
    if (swipe > 0) {
      // The first draw moves y and the second x, so the order matters. With r1 = 0.75 and r2 =
      // 0.25 the swipe lies at x = 1 - 0.5 = 0.5 and y = 2 + 1 = 3. The first swipe takes no draws
      // and stays on the request position.
      const float r1 = replay.r(), r2 = replay.r();
      x += (r2 - 0.5f) * 2.0f;
      y += (2.0f * r1 - 1.0f) * 2.0f;
    }
    for (int i = 0; i < 4; ++i) {
      const auto& item = items[static_cast<size_t>(4 * swipe + i)];
      EXPECT_DOUBLE_EQ(item.start_delay, 0.05 * swipe);
      EXPECT_EQ(item.params.position[0], x);
      EXPECT_EQ(item.params.position[1], y);
      EXPECT_EQ(item.params.position[2], 3.0f);
      EXPECT_FLOAT_EQ(item.params.rotation, 90.0f * 0.017453292f);
    }
    EXPECT_EQ(items[static_cast<size_t>(4 * swipe)].params.colour, 0x7864F064u);  // green streak
    EXPECT_GE(x, 0.0f);
    EXPECT_LE(x, 2.0f);
    EXPECT_GE(y, 0.0f);
    EXPECT_LE(y, 4.0f);
  }

  // One sound now, three waiting in the table for their swipes.
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"sb024"}));
  std::vector<double> waits;
  for (const CSoundEffect* s : in_table<CSoundEffect>()) {
    EXPECT_EQ(s->name, "sb024");
    // A waiting sound keeps its delay as negative elapsed time, so -0.05 means 0.05 s to go.
    waits.push_back(-s->elapsed);
  }
  // Sorting keeps the check independent of the order in which the table lists the sounds.
  std::sort(waits.begin(), waits.end());
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_DOUBLE_EQ(waits[0], 0.05);
  EXPECT_DOUBLE_EQ(waits[1], 0.10);
  EXPECT_DOUBLE_EQ(waits[2], 0.15);
}

// The limit has to be applied before the conversion to int, since converting infinity or NaN to an
// integer is undefined in C++.
TEST_F(MultiSwipe, TheCountIsCappedAndNaNMakesOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float parameter2;
    int32_t swipes;
  } cases[] = {
      {nan, 1},
      {-nan, 1},
      {-3.0f, 1},
      {0.0f, 1},
      {1.0f, 1},
      {1.9f, 1},
      {2.0f, 2},
      {64.0f, kMultiSwipeLimit},
      {65.0f, kMultiSwipeLimit},
      {1e9f, kMultiSwipeLimit},
      {inf, kMultiSwipeLimit},
      {-inf, 1},
  };
  // The rows for 64 and 65 sit on both sides of the limit, so a changed limit stops the build
  // until they are moved with it.
  static_assert(kMultiSwipeLimit == 64);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter2);
    EffectRequest q = request(154, 1.0f);
    q.parameter2 = effect_word_t::of_float(c.parameter2);
    EXPECT_EQ(MultiSwipeCount(q), c.swipes);
    trace.clear();
    effect_test::draw_counter_t draws;
    CreateEffect(q);
    // At the cap this means 256 items, 126 draws and 63 waiting sounds.
    EXPECT_EQ(trace.items().size(), 4u * static_cast<size_t>(c.swipes));
    EXPECT_EQ(draws.draws(), 2 * (c.swipes - 1));
    EXPECT_EQ(in_table<CSoundEffect>().size(), static_cast<size_t>(c.swipes - 1));
    ClearEffects();
  }
}

}  // namespace swipes_test
