// The battle condition marks: the poison cloud's branch per update, the
// blind's ten bursts, the downer's sixty streaks, the rising sparks and the
// rows the factory builds them for.
#include "effect/catalogue/bat_status/bat_status.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../status/status_fixture.h"
#include "effect/smoke/smoke.h"

namespace bat_status_test {

using efEffect::CBatBlind;
using efEffect::CBatFailItem;
using efEffect::CBatPoison;
using efEffect::CDowner;
using efEffect::CSmoke;

class BatStatus : public status_test::catalogue_fixture_t {
 protected:
  size_t sprites() {
    size_t n = 0;
    for (const auto& item : trace.items()) n += item.class_name == "CBBSprite";
    return n;
  }
};

// Three ticks in one update all take the branch of the update's elapsed time:
// clouds (items of "smoke_00") before 0.6 s, bubbles from then on, even when
// the earlier ticks of the update fell before 0.6 s.
TEST_F(BatStatus, PoisonTicksOfOneUpdateShareTheBranch) {
  struct case_t {
    double elapsed;
    size_t clouds, bubbles;
  };
  for (const case_t c : {case_t{0.5, 3, 0}, case_t{0.61, 0, 3}}) {
    SCOPED_TRACE(c.elapsed);
    auto* poison = new CBatPoison({0, 0, 0}, 1.0f, 0.6f, 0xA032C832u, 0x7832C832u, 5);
    poison->elapsed = c.elapsed;
    trace.clear();
    EXPECT_TRUE(poison->Update(0.12));
    EXPECT_EQ(sprites(), c.bubbles);
    // A cloud hands over items of "smoke_00"; count the clouds by the
    // distinct start points.
    std::vector<float> starts;
    for (const auto& item : trace.items())
      if (picture(item) == "smoke_00" && (starts.empty() || starts.back() != item.params.position[1]))
        starts.push_back(item.params.position[1]);
    EXPECT_EQ(starts.size(), c.clouds);
    poison->elapsed = 1.2;
    EXPECT_FALSE(poison->Update(0.0));
  }
}

TEST_F(BatStatus, PoisonBubbleIsScaledAndSqueezed) {
  const D3DXVECTOR3 p(1, 2, 3);
  const float s = 2.0f, v = 0.6f;
  auto* poison = new CBatPoison(p, s, v, 0xA0C86496u, 0x78C86496u, 4);
  poison->elapsed = 0.6;
  trace.clear();
  auto replay = this->replay();
  ASSERT_TRUE(poison->Update(0.01));
  ASSERT_EQ(trace.items().size(), 1u);
  const auto& bubble = trace.items()[0];
  const float r = 6.0f - 4.0f * replay.r();
  const float a = 6.2831855f * replay.r(), b = 6.2831855f * replay.r();
  const float h = (0.19999999f * replay.r() + 0.3f) * s;
  const float rise = (replay.r() + 1.5f) * s * v;
  EXPECT_EQ(bubble.pass, 4);
  EXPECT_EQ(picture(bubble), "bubble_00");
  EXPECT_EQ(bubble.params.colour, 0x78C86496u);
  EXPECT_FLOAT_EQ(bubble.params.size[0], h);
  EXPECT_NEAR(bubble.params.position[0], p.x + s * r * std::cos(a) * std::cos(b), 1e-4);
  EXPECT_NEAR(bubble.params.position[1], p.y + v * s * (r * std::sin(a) + 2.5f), 1e-4);
  EXPECT_NEAR(bubble.params.position[2], p.z + s * r * std::cos(a) * std::sin(b), 1e-4);
  EXPECT_NEAR(bubble.position.a[1], bubble.params.position[1] + rise, 1e-4);
}

// One burst (four smoke rings) at the first update, none on a step that
// passes no 0.1 s, and on long steps exactly one per update: ten updates.
TEST_F(BatStatus, BlindMakesTenBurstsOnePerUpdate) {
  auto* blind = new CBatBlind({0, 0, 0}, 2.0f);
  EXPECT_TRUE(blind->Update(0.0));
  EXPECT_EQ(in_table<CSmoke>().size(), 4u);
  blind->elapsed = 0.05;
  EXPECT_TRUE(blind->Update(0.05));
  EXPECT_EQ(in_table<CSmoke>().size(), 4u);
  int updates = 1;
  bool going = true;
  while (going && updates < 20) {
    blind->elapsed += 0.5;
    going = blind->Update(0.5);
    ++updates;
    EXPECT_EQ(in_table<CSmoke>().size(), 4u * updates);
  }
  EXPECT_FALSE(going);
  EXPECT_EQ(updates, 10);
  EXPECT_EQ(sprites(), 0u);  // no bubbles in a blind burst
}

TEST_F(BatStatus, PoisonBurstWithoutBubblesStillMakesItsSmoke) {
  trace.clear();
  SpawnPoisonBurst({0, 0, 0}, 0xA032C832u, 3.0f, 0);
  EXPECT_EQ(sprites(), 0u);
  EXPECT_EQ(in_table<CSmoke>().size(), 4u);
  for (CSmoke* ring : in_table<CSmoke>()) EXPECT_EQ(ring->elapsed, 0.4);
  EXPECT_EQ(traced("smoke"), 2u);
  trace.clear();
  SpawnPoisonBurst({0, 0, 0}, 0xA032C832u, 3.0f, 60);
  EXPECT_EQ(sprites(), 60u);
  EXPECT_DOUBLE_EQ(trace.items()[59].start_delay, 0.02 * 59);
}

// The downer stops in the update of its 60th streak, though the step would
// have made more; every streak falls in the band of its heights.
TEST_F(BatStatus, DownerEndsWithItsSixtiethStreak) {
  const D3DXVECTOR3 p(0, 10, 0);
  const float height = 3.0f;
  auto* downer = new CDowner(p, 0xC8C83232u, height, 2.0f);
  trace.clear();
  downer->elapsed = 0.5;
  EXPECT_TRUE(downer->Update(0.5));
  const size_t first = trace.items().size();
  EXPECT_GT(first, 30u);
  EXPECT_LT(first, 60u);
  downer->elapsed = 1.0;
  EXPECT_FALSE(downer->Update(0.5));
  ASSERT_EQ(trace.items().size(), 60u);
  for (const auto& streak : trace.items()) {
    EXPECT_EQ(streak.class_name, "CPrimitive");
    EXPECT_EQ(streak.pass, 2);
    EXPECT_EQ(streak.params.colour, 0xC8C83232u);
    EXPECT_GE(streak.params.position[1], p.y + 3.0f * height - 1e-4f);
    EXPECT_LE(streak.params.position[1], p.y + 3.5f * height + 1e-4f);
    EXPECT_LE(streak.position.a[1], p.y - 1.0f * height + 1e-4f);
    EXPECT_GE(streak.position.a[1], p.y - 1.5f * height - 1e-4f);
    EXPECT_FLOAT_EQ(streak.params.size[1], 5.0f * streak.params.size[0]);
  }
}

TEST_F(BatStatus, DownerStreaksFollowItsNewPosition) {
  auto* downer = new CDowner({0, 0, 0}, 0xC8C83232u, 1.0f, 1.0f);
  const float moved[3] = {100.0f, 0.0f, -50.0f};
  downer->SetPosition(moved);
  trace.clear();
  downer->elapsed = 0.015;
  ASSERT_TRUE(downer->Update(0.015));
  ASSERT_EQ(trace.items().size(), 1u);
  EXPECT_NEAR(trace.items()[0].params.position[0], 100.0f, 1.0f);
  EXPECT_NEAR(trace.items()[0].params.position[2], -50.0f, 1.0f);
}

// A spark in a colour of alpha 0x78 starts at 0x48 and its colour tween
// returns to the full 0x78; the sparks start 0.01 s apart after the delay.
TEST_F(BatStatus, RisingSparksStartAtSixTenthsOfTheAlpha) {
  trace.clear();
  SpawnBall02Rise({0, 0, 0}, 0x7832C832u, 1.0f, 0.25);
  ASSERT_EQ(trace.items().size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    const auto& spark = trace.items()[i];
    EXPECT_EQ(spark.pass, 5);
    EXPECT_EQ(spark.params.colour, 0x4832C832u);
    EXPECT_FLOAT_EQ(spark.colour.a[3], 0x78 / 255.0f);  // RGBA
    EXPECT_FLOAT_EQ(spark.size.a[1], 6.0f * spark.params.size[0]);
    EXPECT_NEAR(spark.start_delay, 0.01 * static_cast<double>(i) + 0.25, 1e-9);
  }
}

TEST_F(BatStatus, FailItemOnlySmokesAndEndsAtItsTime) {
  auto* fail = new CBatFailItem({0, 0, 0}, 1.0f, 0.8f, 0xA0B4B4B4u);
  trace.clear();
  fail->elapsed = 0.7;
  EXPECT_TRUE(fail->Update(0.1));  // five ticks of 0.02 s
  EXPECT_EQ(sprites(), 0u);
  EXPECT_FALSE(trace.items().empty());
  for (const auto& item : trace.items()) EXPECT_EQ(item.params.colour & 0x00FFFFFFu, 0xB4B4B4u);
  fail->elapsed = 1.2;
  EXPECT_FALSE(fail->Update(0.1));
}

// Every id of these marks is live once the catalogue is registered, and the
// factory's own downer rows give their colours with the size one larger.
TEST_F(BatStatus, TheFactoryBuildsTheMarksForTheirIds) {
  for (int32_t id : {29, 30, 31, 32, 33, 34, 37, 38, 39, 40, 355, 356, 357, 358, 359, 360, 361, 362, 363, 364,
                     365, 391})
    EXPECT_TRUE(EffectIdLive(id)) << id;
  struct case_t {
    int32_t id;
    uint32_t colour;
  };
  EffectRequest request;
  request.size = 2.0f;
  for (const case_t c : {case_t{38, 0xC8969632u}, case_t{358, 0xC832C832u}, case_t{39, 0xC8C83232u},
                         case_t{40, 0xC8C86432u}, case_t{391, 0xC86464C8u}}) {
    SCOPED_TRACE(c.id);
    ClearEffects();
    const auto made = create<CDowner>(request, c.id);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->colour, c.colour);
    EXPECT_EQ(made[0]->size, 3.0f);
    EXPECT_EQ(made[0]->height, 3.0f);
  }
  ClearEffects();
  const auto poisons = create<CBatPoison>(request, 34);
  ASSERT_EQ(poisons.size(), 1u);
  EXPECT_EQ(poisons[0]->smoke_colour, 0xA0C86496u);
  EXPECT_FLOAT_EQ(poisons[0]->scale, 2.0f / 3.0f);
  ClearEffects();
  EXPECT_EQ(create<CBatBlind>(request, 365).size(), 1u);
  EXPECT_EQ(create<CBatFailItem>(request, 37)[0]->smoke_colour, 0xA0B4B4B4u);
}

}  // namespace bat_status_test
