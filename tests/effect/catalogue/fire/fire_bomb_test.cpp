// The fire bombs: smoke, hopping flames, ground circles and flame crowns by
// their ticks; the flame limit and the half-second life; the plain and
// molotov forms side by side; and the size rows of the factory spawners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "fire_fixture.h"

namespace fire_bomb_test {

using efEffect::CFire;
using efEffect::CFireBomb;
using efEffect::CMolotov;

// Drives the fire bombs in two ways: through the frame loop after a spawner call, and by hand,
// where elapsed is raised before Update gets the step. Results are read back from the spawn trace
// for billboards, from models for the crowns in the effect table, and from the fire's own
// counters. Tests that predict random values take a replay of the engine before the update and
// draw from it in the effect's own order, so a changed order of draws shows up as wrong sizes and
// angles. Fires made with new and stepped by hand are deleted by the test, while spawned ones are
// left to ClearEffects.
constexpr float kTwoPi = 6.2831855f;

class FireBomb : public fire_test::fire_fixture_t {
 protected:
  // Puts the engine back to the fixture's seed, so that two runs inside one test draw the same
  // values. Without it the second run would carry on from where the first one stopped.
  void reseed() { effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]); }
  // Runs the fire as the table would: elapsed first, then the update.
  static bool advance(CFireBomb* fire, double step) {
    // Update looks for the ticks in the step that ends at elapsed, so elapsed must hold the new
    // time before the call.
    fire->elapsed += step;
    return fire->Update(step);
  }
};

// Ground circles and crowns over a whole life, by spawner.
TEST_F(FireBomb, OnlyFiresWithARingSizeLayGroundCirclesAndCrownsTwice) {
  const struct {
    const char* name;
    CFireBomb* (*spawn)(const D3DXVECTOR3&);
    // Expected both as the number of ground circles over the whole life and as the highest number
    // of crowns standing at once.
    size_t rings;
  } cases[] = {
      {"small", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnFireSmall(p); }, 0},
      {"medium", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnFireMedium(p); }, 2},
      {"blue large", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnBlueFireLarge(p); }, 2},
      {"molotov small", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnMolotovSmall(p, 2); }, 0},
      {"molotov medium", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnMolotovMedium(p, 2); }, 2},
      {"molotov medium of size 0",
       [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnMolotovMedium(p, 0); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    CFireBomb* fire = c.spawn(D3DXVECTOR3(0, 0, 0));
    ASSERT_NE(fire, nullptr);
    size_t crowns = 0;
    // Forty frames reach 0.78 s, well past the half-second life, so the loop normally ends on the
    // live check and the count only stops a fire that would never end.
    for (int frame = 0; frame < 40 && live(fire); ++frame) {
      frames.step(frame == 0 ? 0.0 : 0.02);
      // Crowns sit in the effect table and not in the trace, so their number is sampled in each
      // frame and the peak is kept.
      crowns = std::max(crowns, models().size());
    }
    EXPECT_FALSE(live(fire));
    // The trace gathers items since the last clear, so the circles can still be counted after the
    // fire has ended.
    EXPECT_EQ(fire_test::fire_fixture_t::showing("circle_18").size(), c.rings);
    EXPECT_EQ(crowns, c.rings);
    // Crowns left in the table would be counted by models in the next case.
    ClearEffects();
  }
}

TEST_F(FireBomb, WithoutSpreadEachFlameTakesTwoDrawsFewerAndStaysOnTheSpot) {
  const D3DXVECTOR3 p(3, 1, -2);
  int64_t spent[2];
  size_t flames[2];
  for (int spread = 0; spread < 2; ++spread) {
    reseed();
    trace.clear();
    auto* fire = new CFire(p, 0.4f, spread ? 6.0f : 0.0f, 8, 0xA0C85032u, 0xC8F0321Fu, 0, 0.04, 1.2, 2, 0);
    // Counting starts after construction, so only the draws of the update are measured.
    effect_test::draw_counter_t draws;
    // At an interval of 0.04 s the step of 0.1 s holds the flame ticks at 0.04 and 0.08, which
    // gives two flames in both runs, far below the limit of 8.
    advance(fire, 0.1);
    spent[spread] = draws.draws();
    const auto balls = showing("ball_03");
    flames[spread] = balls.size();
    const size_t puffs = showing("smoke_00").size();
    // Per puff its size and its own six; per flame lifetime and size, the
    // angle, and with a spread the reach and the height.
    EXPECT_EQ(spent[spread], static_cast<int64_t>(7 * puffs + (spread ? 5 : 3) * balls.size()));
    if (!spread)
      for (const auto& ball : balls) {
        // The bounce still drives the position without a spread, but its target is an offset of
        // zero, so the flame does not leave its spot.
        EXPECT_EQ(ball.position.func, TweenBounce);
        EXPECT_EQ(ball.position.a[0], 0.0f);
        EXPECT_EQ(ball.position.a[1], 0.0f);
        EXPECT_EQ(ball.position.a[2], 0.0f);
      }
    delete fire;
  }
  ASSERT_EQ(flames[0], 2u);
  ASSERT_EQ(flames[1], 2u);
  // Two flames at two extra draws each make 4; the smoke costs the same in both runs and cancels
  // out.
  EXPECT_EQ(spent[1] - spent[0], 4);
}

TEST_F(FireBomb, AFlameHopsOutAlongTheGroundFromTheSeededDraws) {
  const D3DXVECTOR3 p(1, 0, 1);
  auto* fire = new CFire(p, 0.45f, 9.0f, 13, 0xA0C85032u, 0xC8F0321Fu, 0, 0.04, 1.4, 3, 0);
  // With elapsed set by hand, the step of 0.005 s covers 0.035 to 0.04 and ends just on the first
  // flame tick.
  fire->elapsed = 0.04;
  // Taken before Update, so that it yields the same values the update is about to draw.
  auto replay = this->replay();
  fire->Update(0.005);  // one smoke tick, then one flame tick
  const auto balls = showing("ball_03");
  ASSERT_EQ(balls.size(), 1u);
  // Skips the seven draws of the puff, which is made before the flame. One skip too few or too
  // many would shift each value below.
  for (int i = 0; i < 7; ++i) replay.w();
  // The five draws from here on must stay in this order: lifetime, size, reach, angle, height. For
  // draws from 0 to 1 the reach lies between 9 and 18 and the height between 9 and 13.5.
  const double lifetime = (0.9 + 0.2 * replay.t()) * 1.4;
  const float size = (0.75f + 0.5f * replay.r()) * 0.45f;
  const float m = 9.0f * (1.0f + replay.r());
  const float phi = kTwoPi * replay.r();
  const float h = 9.0f * (1.0f + 0.5f * replay.r());
  const auto& ball = balls[0];
  EXPECT_EQ(ball.pass, 5);
  EXPECT_NEAR(ball.lifetime, lifetime, 1e-9);
  EXPECT_FLOAT_EQ(ball.params.size[0], size);
  EXPECT_EQ(ball.params.colour, 0xC8F0321Fu);
  EXPECT_EQ(ball.params.position[0], p.x);
  EXPECT_EQ(ball.position.func, TweenBounce);
  // The target is an offset from the flame's own position, not a world point, so p does not appear
  // here. The reach m is split over x and z by the angle, and the height is independent of both.
  EXPECT_FLOAT_EQ(ball.position.a[0], m * std::cos(phi));
  EXPECT_FLOAT_EQ(ball.position.a[1], h);
  EXPECT_FLOAT_EQ(ball.position.a[2], m * std::sin(phi));
  EXPECT_FLOAT_EQ(ball.opacity.a[0], 0.1f);
  EXPECT_FLOAT_EQ(ball.opacity.b[0], 0.9f);
  delete fire;
}

TEST_F(FireBomb, ALongStepStopsAtTheFlameAndRingLimitsAndTheFireEndsAtHalfASecond) {
  auto* fire = new CFire(D3DXVECTOR3(0, 0, 0), 0.5f, 12, 8, 0xA0C85032u, 0xC8F0321Fu, 0, 0.04, 1.6, 4, 4);
  EXPECT_TRUE(advance(fire, 0.45));  // eleven flame ticks, four ring ticks
  // 0.45 / 0.04 is 11.25, so eleven ticks fall into the one step, but the counter stops at the
  // limit of 8. The rings stop in the same way at 2 after four ticks.
  EXPECT_EQ(fire->flames, 8);
  EXPECT_EQ(fire->rings, 2);
  EXPECT_EQ(showing("ball_03").size(), 8u);
  EXPECT_EQ(showing("circle_18").size(), 2u);
  EXPECT_EQ(models().size(), 2u);
  EXPECT_TRUE(advance(fire, 0.04));
  // The step to 0.49 s holds one more flame tick, at 0.48 s, but the limit is used up and the
  // number of flames stays the same.
  EXPECT_EQ(showing("ball_03").size(), 8u);
  // False tells the caller that the fire is over; at 0.49 s the answer was still true.
  EXPECT_FALSE(advance(fire, 0.01));  // t = 0.5
  delete fire;
}

TEST_F(FireBomb, WithThePassFlagTheSmokeCirclesAndCrownsGoToPassThreeTheFlamesStayInFive) {
  const D3DXVECTOR3 p(2, 1, 0);
  auto* fire = new CFire(p, 0.45f, 9, 13, 0x786464C8u, 0xC83232C8u, 1, 0.035, 1.4, 3, 3);
  // The step below covers 0.09 to 0.1 s. With an interval of 0.035 s the nearest flame ticks are
  // at 0.07 and 0.105, so no flame's draws come between those of the puff and the crown.
  fire->elapsed = 0.1;
  auto replay = this->replay();
  fire->Update(0.01);  // a smoke tick, no flame tick, a ring tick
  ASSERT_EQ(showing("ball_03").size(), 0u);
  const auto puffs = showing("smoke_00");
  const auto circles = showing("circle_18");
  ASSERT_EQ(puffs.size(), 1u);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(puffs[0].pass, 3);
  EXPECT_EQ(puffs[0].params.colour, 0x786464C8u);
  const auto& circle = circles[0];
  EXPECT_EQ(circle.pass, 3);
  EXPECT_FLOAT_EQ(circle.params.position[1], p.y + 0.1f);
  // The circle starts at 0.3 of its final size: 3.744 growing to 12.48 for a ring size of 3. The
  // crown's width below grows in the same ratio, from 2.34 to 7.8.
  EXPECT_FLOAT_EQ(circle.params.size[0], 1.248f * 3);
  EXPECT_FLOAT_EQ(circle.size.a[0], 4.16f * 3);
  EXPECT_EQ(circle.params.colour, 0x786464C8u);
  EXPECT_DOUBLE_EQ(circle.lifetime, 0.7);

  // After the puff's seven draws the next one is already the crown's angle, so the circle takes no
  // draw ahead of it.
  for (int i = 0; i < 7; ++i) replay.w();
  const float phi = kTwoPi * replay.r();
  const auto crowns = models();
  ASSERT_EQ(crowns.size(), 1u);
  const CEffectModel& crown = *crowns[0];
  EXPECT_EQ(crown.pass_id, 3);
  EXPECT_DOUBLE_EQ(crown.lifetime, 0.7);
  EXPECT_EQ(crown.base.first_colour, 0x006464C8u);  // the top edge starts transparent
  // 0x78 is 120, and 120 × 5 / 8 = 75, which is 0x4B. Both edges keep the RGB part of the smoke
  // colour and differ in alpha alone.
  EXPECT_EQ(crown.base.last_colour, 0x4B6464C8u);   // alpha 0x78 × 5/8
  EXPECT_FLOAT_EQ(crown.base.rotation, phi);
  EXPECT_FLOAT_EQ(crown.base.scale[0], 0.78f * 3);
  EXPECT_FLOAT_EQ(crown.base.scale[1], 2.0f * 3);
  EXPECT_FLOAT_EQ(crown.base.uv[2], 4.0f);
  EXPECT_EQ(crown.model.segments(), 24u);
  EXPECT_FLOAT_EQ(crown.channels.scale.a[0], 2.6f * 3);
  // While the crown widens, this second scale component sinks from 6 to 1.5.
  EXPECT_FLOAT_EQ(crown.channels.scale.a[1], 0.5f * 3);
  // The crown turns by a fortieth of a full turn, 9 degrees, over its life.
  EXPECT_FLOAT_EQ(crown.channels.rotation.a[0], phi + kTwoPi / 40);
  EXPECT_EQ(crown.channels.opacity.func, TweenEnvelope);
  EXPECT_EQ(crown.channels.opacity.ease, EaseSquare);
  EXPECT_FLOAT_EQ(crown.channels.opacity.a[0], 0.2f);
  EXPECT_FLOAT_EQ(crown.channels.opacity.b[0], 0.6f);
  EXPECT_EQ(crown.depth_test, 1);
  EXPECT_EQ(crown.back_face_culling, 0);
  delete fire;
}

// The same arguments and seed: every item alike but for the depth test of
// the smoke, the circles and the crowns.
TEST_F(FireBomb, FireAndMolotovDifferOnlyInColourSourceAndDepthTest) {
  const D3DXVECTOR3 p(0, 0, 5);
  // Holds copies of what is compared, since the trace is cleared and the effects are destroyed
  // between the two runs.
  struct run_t {
    std::vector<test_support::traced_item_t> items;
    // Has one entry per handed-over item in the order of items, so that one index serves both
    // vectors.
    std::vector<uint8_t> depth;
    std::vector<uint8_t> crown_depth;
    int64_t draws;
  } runs[2];
  for (int molotov = 0; molotov < 2; ++molotov) {
    reseed();
    trace.clear();
    // Must stand before the update that hands the items over. It passes each item on to the hook
    // it found, and puts that hook back at the end of the pass, so the second run links to the
    // same one.
    fire_test::hand_over_recorder_t handed;
    effect_test::draw_counter_t draws;
    // The molotov form takes no colours. The plain form is given CMolotov's own constants, so that
    // the colours can be compared as equal.
    CFireBomb* fire = molotov ? static_cast<CFireBomb*>(new CMolotov(p, 0.4f, 6, 13, 0.035, 1.4, 2, 2))
                              : new CFire(p, 0.4f, 6, 13, CMolotov::kSmokeColour, CMolotov::kFlameColour, 0,
                                          0.035, 1.4, 2, 2);
    advance(fire, 0.25);
    runs[molotov].draws = draws.draws();
    runs[molotov].items = trace.items();
    // Read before ClearEffects and before another frame runs, while the recorded pointers are
    // still valid.
    for (CBillboard* item : handed.items()) runs[molotov].depth.push_back(item->depth_test);
    for (CEffectModel* crown : models()) runs[molotov].crown_depth.push_back(crown->depth_test);
    delete fire;
    ClearEffects();
  }
  EXPECT_EQ(runs[0].draws, runs[1].draws);
  ASSERT_EQ(runs[0].items.size(), runs[1].items.size());
  // If the trace and the recorder disagreed in number, the loop below would pair depth flags with
  // the wrong items.
  ASSERT_EQ(runs[0].depth.size(), runs[0].items.size());
  size_t circles = 0, flames = 0;
  for (const auto& item : runs[0].items) {
    circles += picture(item) == "circle_18";
    flames += picture(item) == "ball_03";
  }
  EXPECT_EQ(circles, 2u);
  // 0.25 / 0.035 is about 7.14, so seven flame ticks fall into the step, below the limit of 13.
  EXPECT_EQ(flames, 7u);
  for (size_t i = 0; i < runs[0].items.size(); ++i) {
    const auto &a = runs[0].items[i], &b = runs[1].items[i];
    SCOPED_TRACE(::testing::Message() << i << ' ' << picture(a));
    EXPECT_EQ(picture(a), picture(b));
    EXPECT_EQ(a.pass, b.pass);
    EXPECT_EQ(a.lifetime, b.lifetime);
    EXPECT_EQ(a.params.colour, b.params.colour);
    EXPECT_EQ(a.params.size[0], b.params.size[0]);
    EXPECT_EQ(a.position.a[0], b.position.a[0]);
    const bool flame = picture(a) == "ball_03";
    EXPECT_EQ(runs[0].depth[i], 1);
    EXPECT_EQ(runs[1].depth[i], flame ? 1 : 0);
  }
  EXPECT_EQ(runs[0].crown_depth, std::vector<uint8_t>({1, 1}));
  EXPECT_EQ(runs[1].crown_depth, std::vector<uint8_t>({0, 0}));
}

TEST_F(FireBomb, TheSpawnersPlayTheirSoundsAndBuildTheirSizeRows) {
  // The blue rows repeat the plain ones in all but the two colours. The molotov rows share the
  // limits, intervals and lifetimes of the plain sizes, but keep a flame size of 0.4 and a spread
  // of 6 throughout.
  const struct {
    const char* name;
    CFireBomb* (*spawn)(const D3DXVECTOR3&);
    // Compared in the order played. Each size keeps the sounds of the smaller one and adds one at
    // the end.
    std::vector<std::string> sounds;
    float f, spread;
    int32_t limit;
    double interval, lifetime;
    // z is held against smoke_size and c against ring_size. A c of 0 stands in the small rows.
    float z, c;
    uint32_t smoke, flame;
    uint8_t depth;
  } cases[] = {
      // clang-format off
      {"SpawnFireSmall", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnFireSmall(p); },
       {"ef063", "ef064"}, 0.4f, 6, 8, 0.04, 1.2, 2, 0, 0xA0C85032u, 0xC8F0321Fu, 1},
      {"SpawnFireMedium", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnFireMedium(p); },
       {"ef063", "ef064", "ef704"}, 0.45f, 9, 13, 0.035, 1.4, 3, 3, 0xA0C85032u, 0xC8F0321Fu, 1},
      {"SpawnFireLarge", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnFireLarge(p); },
       {"ef063", "ef064", "ef704", "ef703"}, 0.5f, 12, 18, 0.03, 1.6, 4, 4, 0xA0C85032u, 0xC8F0321Fu, 1},
      {"SpawnBlueFireSmall", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnBlueFireSmall(p); },
       {"ef063", "ef064"}, 0.4f, 6, 8, 0.04, 1.2, 2, 0, 0x786464C8u, 0xC83232C8u, 1},
      {"SpawnBlueFireMedium", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnBlueFireMedium(p); },
       {"ef063", "ef064", "ef704"}, 0.45f, 9, 13, 0.035, 1.4, 3, 3, 0x786464C8u, 0xC83232C8u, 1},
      {"SpawnBlueFireLarge", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnBlueFireLarge(p); },
       {"ef063", "ef064", "ef704", "ef703"}, 0.5f, 12, 18, 0.03, 1.6, 4, 4, 0x786464C8u, 0xC83232C8u, 1},
      {"SpawnMolotovSmall", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnMolotovSmall(p, 2); },
       {"ef063", "ef064"}, 0.4f, 6, 8, 0.04, 1.2, 2, 0, 0xA0C85032u, 0xC8F0321Fu, 0},
      {"SpawnMolotovMedium", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnMolotovMedium(p, 2); },
       {"ef063", "ef064", "ef704"}, 0.4f, 6, 13, 0.035, 1.4, 2, 2, 0xA0C85032u, 0xC8F0321Fu, 0},
      {"SpawnMolotovLarge", [](const D3DXVECTOR3& p) -> CFireBomb* { return SpawnMolotovLarge(p, 2); },
       {"ef063", "ef064", "ef704", "ef703"}, 0.4f, 6, 18, 0.03, 1.6, 2, 2, 0xA0C85032u, 0xC8F0321Fu, 0},
      // clang-format on
  };
  const D3DXVECTOR3 p(1, 2, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sounds.clear();
    effect_test::draw_counter_t draws;
    CFireBomb* fire = c.spawn(p);
    ASSERT_NE(fire, nullptr);
    // Spawning leaves the random engine untouched; the draws begin with the updates.
    EXPECT_EQ(draws.draws(), 0);
    EXPECT_EQ(sounds.names(), c.sounds);
    EXPECT_TRUE(live(fire));
    EXPECT_EQ(fire->pass_id, 16);
    EXPECT_EQ(fire->position, p);
    EXPECT_FLOAT_EQ(fire->flame_size, c.f);
    EXPECT_FLOAT_EQ(fire->flame_spread, c.spread);
    EXPECT_EQ(fire->flame_limit, c.limit);
    EXPECT_DOUBLE_EQ(fire->flame_interval, c.interval);
    EXPECT_DOUBLE_EQ(fire->flame_lifetime, c.lifetime);
    EXPECT_FLOAT_EQ(fire->smoke_size, c.z);
    EXPECT_FLOAT_EQ(fire->ring_size, c.c);
    EXPECT_EQ(fire->smoke_colour, c.smoke);
    EXPECT_EQ(fire->flame_colour, c.flame);
    // None of the nine spawners sets the flag, so the form with smoke in pass 3 is built here only
    // by calling the constructor directly.
    EXPECT_EQ(fire->pass_flag, 0);
    EXPECT_EQ(fire->depth_test, c.depth);
    EXPECT_EQ(fire->assets.textures.size(), 1u);
    ClearEffects();
  }
}

TEST_F(FireBomb, TheLargeMolotovFlashesTheGroundBeforeItBurns) {
  const D3DXVECTOR3 p(0, 1, 0);
  SpawnMolotovLarge(p, 2);
  const auto& items = trace.items();
  // No frame has run, so the fire itself has made nothing yet and the three items come from the
  // spawner.
  ASSERT_EQ(items.size(), 3u);
  // The coloured flash comes twice, 0.08 s apart, and a larger white one starts together with the
  // first.
  const struct {
    const char* picture;
    float size;
    uint32_t colour;
    double delay;
  } flashes[] = {{"circle_11", 8.4f, 0x64C85032u, 0.1},
                 {"circle_11", 8.4f, 0x64C85032u, 0.18},
                 {"circle_04", 12.0f, 0x64FFFFFFu, 0.1}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(picture(items[i]), flashes[i].picture);
    EXPECT_EQ(items[i].class_name, "CPrimitive");
    EXPECT_EQ(items[i].pass, 5);
    EXPECT_DOUBLE_EQ(items[i].lifetime, 0.4);
    EXPECT_DOUBLE_EQ(items[i].start_delay, flashes[i].delay);
    EXPECT_FLOAT_EQ(items[i].size.a[0], flashes[i].size);
    EXPECT_EQ(items[i].params.colour, flashes[i].colour);
  }
  trace.clear();
  // The medium size is the contrast: it adds no flashes, so the trace stays empty until the fire
  // is updated.
  SpawnMolotovMedium(p, 2);
  EXPECT_TRUE(trace.items().empty());
}

}  // namespace fire_bomb_test
