// The drain: its launch and steering, the arrival and the ribbon that
// outlives it, its sparks; the trios and offset drains (drains, delays,
// colours, sounds); the rising motes and the dark vortex; the drain ids.
#include "effect/catalogue/drains/drain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../glaciation/glaciation_fixture.h"
#include "effect/factory/effect_request.h"
#include "effect/lightning/effect_beam.h"
#include "effect/render/billboard.h"
#include "effect/sound/sound_effect.h"
#include "effect/tween/easing.h"
#include "support/effect_pictures.h"

namespace drain_test {

using efEffect::CDrain;
using efEffect::drain_colours_t;

// The tests follow a drain through three owners: while it flies it draws its own ribbon and head,
// on arrival the ribbon enters the effect table with the head among its items, and both fade there
// after the drain is gone. The spawners are checked without stepping, by the negative elapsed time
// that holds each drain back and by the split between sounds played at once and sounds parked in
// the table. A zero step comes before any measured flight, because the ribbon and head are read
// only after it.
class Drain : public glaciation_test::glaciation_fixture_t {
 protected:
  void SetUp() override {
    // The base set-up runs before home_ is used for the pack. A failed mount is fatal here, so
    // googletest skips the test body.
    glaciation_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "drain.pak", {"beam_00", "par01"}));
  }
  // The delayed sounds parked in the table, as (name, delay) in slot order.
  std::vector<std::pair<std::string, double>> parked() {
    std::vector<std::pair<std::string, double>> found;
    // A waiting effect counts up from a negative elapsed time, so the negated value is the delay
    // still to go: -0.5 means 0.5 s.
    for (const CSoundEffect* s : in_table<CSoundEffect>()) found.emplace_back(s->name, -s->elapsed);
    return found;
  }
  // A binary fraction, so that elapsed times add up exactly.
  static constexpr double kStep = 0.0625;
};

// Takes its argument by value, so normalising in place leaves the caller's vector alone.
D3DXVECTOR3 Unit(D3DXVECTOR3 v) {
  D3DXVec3Normalize(&v, &v);
  return v;
}

TEST_F(Drain, ItLeavesUpwardsAndHomesPurelyOnceSpeedTimesElapsedReachesOne) {
  struct case_t {
    double speed;
    int homing_frame;  // the first moving frame with speed × elapsed = 1
  };
  // With steps of 0.0625 s, speed 1 reaches the product 1 at frame 16 and speed 2 at frame 8, both
  // exactly.
  for (const case_t& c : {case_t{1.0, 16}, case_t{2.0, 8}}) {
    SCOPED_TRACE(c.speed);
    ClearEffects();
    const D3DXVECTOR3 target(200, 0, 0);
    auto* drain = new CDrain(D3DXVECTOR3(0, 0, 0), target, false, c.speed, 1.0f);
    EXPECT_GT(drain->launch.y, 0.9f) << "a scale of 1 leaves almost straight up";
    frames.step(0.0);
    for (int frame = 1; frame <= c.homing_frame; ++frame) {
      const D3DXVECTOR3 before = drain->position;
      frames.step(kStep);
      const D3DXVECTOR3 moved = drain->position - before;
      // Taken from the position before the step, as that is where the drain chose its direction.
      const D3DXVECTOR3 home = Unit(target - before);
      if (frame == 1) {
        // The target lies at the starting height, so any climb comes from the launch and not from
        // homing.
        EXPECT_GT(moved.y, 0.0f);
      }
      // What is left of the move after removing its part towards the target. It must be present
      // while the launch still steers, and vanish once homing is complete.
      const D3DXVECTOR3 across = moved - D3DXVec3Dot(&moved, &home) * home;
      if (frame < c.homing_frame) {
        EXPECT_GT(D3DXVec3Length(&across), 0.01f) << frame;
      } else {
        EXPECT_NEAR(D3DXVec3Length(&across), 0.0f, 1e-4f);
        // The pace is 60 units a second, or 3.75 a step, in both cases: the speed changes how soon
        // the drain homes and not how fast it travels.
        EXPECT_NEAR(D3DXVec3Length(&moved), 60 * kStep, 1e-4f);
      }
    }
    // Sixteen steps cover at most 60 of the 200 units, so the drain cannot have arrived.
    EXPECT_FALSE(drain->arrived);
  }
}

TEST_F(Drain, ATargetWithinOneStepArrivesThereWhileTheRibbonAndHeadFadeOverTheNextPointLife) {
  // The two distances lie on either side of one step's reach of 3.75: the first arrives, the
  // second does not.
  for (const float distance : {3.7f, 3.8f}) {
    SCOPED_TRACE(distance);
    ClearEffects();
    const D3DXVECTOR3 target(distance, 0, 0);
    auto* drain = new CDrain(D3DXVECTOR3(0, 0, 0), target, true, 1.0, 1.0f);
    frames.step(0.0);
    ASSERT_NE(drain->head_sprite, nullptr);
    // Both pointers are kept because the drain is deleted on arrival while its ribbon and head
    // live on.
    CBillboard* head = drain->head_sprite;
    CEffectBeam* ribbon = drain->trails[0];
    EXPECT_EQ(head->base.colour, efEffect::kDrainBlue.head);
    EXPECT_EQ(head->depth_test, 1);
    EXPECT_EQ(ribbon->colour, efEffect::kDrainBlue.trail);
    EXPECT_EQ(effect_test::effects_in_table<CEffectBeam>().size(), 0u) << "the drain draws its ribbon";
    frames.step(kStep);  // 60 × dt = 3.75
    if (distance > 3.75f) {
      // The farther target is still out of reach, and the checks on the arrival do not apply to
      // it.
      EXPECT_TRUE(live(drain));
      continue;
    }
    EXPECT_FALSE(live(drain));
    ASSERT_EQ(effect_test::effects_in_table<CEffectBeam>(), std::vector<CEffectBeam*>{ribbon});
    // The ribbon ends exactly on the target, although a full step would have overshot it by 0.05.
    EXPECT_EQ(ribbon->points[ribbon->newest], target);
    ASSERT_EQ(ribbon->items, std::vector<CBillboard*>{head});
    // Arrived at 0.0625 s: the head fades linearly to nothing 0.3 s later.
    EXPECT_DOUBLE_EQ(head->lifetime, 0.3625);
    frames.run(2, kStep);
    // Two more steps bring the time to 0.1875 s, leaving 0.175 of the 0.3 s: a fade of about 0.58,
    // which takes the head's alpha from 120 to about 70. The tolerance allows for rounding to
    // whole alpha steps.
    const double fade = (0.3625 - 0.1875) / 0.3;
    EXPECT_NEAR((head->current.colour >> 24) / 255.0, fade * 0x78 / 255.0, 1.5 / 255);
    frames.run(2, kStep);
    EXPECT_EQ(effect_test::effects_in_table<CEffectBeam>().size(), 1u) << "0.25 s after the arrival";
    // The ribbon and head may be deleted during these steps, so from here only the table is read.
    frames.run(2, kStep);
    EXPECT_TRUE(effect_test::effects_in_table<CEffectBeam>().empty()) << "0.375 s after the arrival";
  }
}

TEST_F(Drain, SparksFallFromAroundTheHeadInTheSparkColour) {
  const float scale = 0.5f;
  auto* drain = new CDrain(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(300, 0, 0), false, 1.0, scale);
  frames.step(0.0);
  // Drops whatever the first update recorded, so that the count covers just the four steps.
  trace.clear();
  const D3DXVECTOR3 before = drain->position;
  // 1/45 s ticks: one spark in each of these steps.
  frames.run(4, 1.0 / 30);
  const auto sparks = showing("ball_02");
  ASSERT_EQ(sparks.size(), 4u);
  for (const auto& spark : sparks) {
    EXPECT_EQ(spark.params.colour, efEffect::kDrainPurple.sparks);
    EXPECT_GE(spark.lifetime, 0.4);
    EXPECT_LT(spark.lifetime, 0.6);
    EXPECT_GE(spark.params.size[0], scale);
    EXPECT_LT(spark.params.size[0], 3 * scale);
    EXPECT_EQ(spark.position.ease, EaseSquare);
    // Start minus end, since a fall lowers y: 4 to 6 units at this scale.
    const float fall = spark.params.position[1] - spark.position.a[1];
    EXPECT_GE(fall, 8 * scale);
    EXPECT_LT(fall, 12 * scale);
    EXPECT_EQ(spark.position.a[0], spark.params.position[0]);
    const D3DXVECTOR3 off = D3DXVECTOR3(spark.params.position) - before;
    // A spark appears within 3 × scale of the head, which itself moves 2 units a step. Four steps
    // make 8, and counting five leaves one step to spare: 1.5 + 10 = 11.5.
    EXPECT_LT(D3DXVec3Length(&off), 3 * scale + 5 * 60.0f / 30);
  }
}

// The spawners made of drains: what each made, with its sounds.
struct series_case_t {
  const char* name;
  std::function<void()> spawn;
  size_t count;
  drain_colours_t colours;
  // The flag does not settle the colours by itself: the green trios expect 1 as well, so colours
  // are compared separately.
  uint8_t blue;
  double speed;
  // The plain trios take 0.3 × their size, while the offset drains take 0.15 × theirs, 4 giving
  // 0.6.
  float scale;
  // The wait shared by the whole series, on top of the 0.1 s between drains. A delay that is no
  // number is expected to count as 0.
  double delay;
  D3DXVECTOR3 start;
  // Sounds that follow the drains' own ef048s. They wait for the shared delay only, not for the
  // last drain.
  std::vector<std::string> closing;
};

TEST_F(Drain, TheTriosAndOffsetDrainsMakeTheirDrainsApartWithTheirColoursAndSounds) {
  const D3DXVECTOR3 p(1, 2, 3), q(40, 2, 3);
  EffectRequest offset;
  offset.position[0] = 10;
  offset.position[1] = 1;
  offset.position[2] = -4;
  // The start is shifted by the facing times this value in x and by parameter3 in y: 10 - 2 × 5 =
  // 0 and 1 + 7 = 8, with z kept at -4.
  offset.parameter2 = effect_word_t::of_float(5.0f);
  offset.parameter3 = effect_word_t::of_float(7.0f);
  offset.facing[0] = -2.0f;
  offset.size = 4.0f;
  const series_case_t cases[] = {
      {"blue",
       [&] { SpawnDrainTrioBlue(p, q, 2.0f); },
       3,
       efEffect::kDrainBlue,
       1,
       1.0,
       0.6f,
       0.0,
       p,
       {"ef104"}},
      {"purple",
       [&] { SpawnDrainTrioPurple(p, q, 2.0f); },
       3,
       efEffect::kDrainPurple,
       0,
       1.0,
       0.6f,
       0.0,
       p,
       {"ef104"}},
      {"blue delayed",
       [&] { SpawnDrainTrioBlueDelayed(p, q, 1.0f, 0.5); },
       3,
       efEffect::kDrainBlue,
       1,
       1.0,
       0.3f,
       0.5,
       p,
       {"ef098", "ef103"}},
      {"purple delayed",
       [&] { SpawnDrainTrioPurpleDelayed(p, q, 1.0f, 0.25); },
       3,
       efEffect::kDrainPurple,
       0,
       1.0,
       0.3f,
       0.25,
       p,
       {"ef098", "ef103"}},
      {"green delayed",
       [&] { SpawnDrainTrioGreenDelayed(p, q, 1.0f, 0.0); },
       3,
       efEffect::kDrainGreen,
       1,
       1.0,
       0.3f,
       0.0,
       p,
       {"ef098", "ef103"}},
      {"delay that is no number",
       [&] { SpawnDrainTrioGreenDelayed(p, q, 1.0f, std::numeric_limits<double>::quiet_NaN()); },
       3,
       efEffect::kDrainGreen,
       1,
       1.0,
       0.3f,
       0.0,
       p,
       {"ef098", "ef103"}},
      {"from offset",
       [&] { SpawnDrainFromOffset(offset); },
       6,
       efEffect::kDrainPurple,
       0,
       2.0,
       0.6f,
       0.0,
       D3DXVECTOR3(0, 8, -4),
       {"ef098", "ef103"}},
  };
  for (const series_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    sounds.clear();
    c.spawn();
    const auto drains = in_table<CDrain>();
    ASSERT_EQ(drains.size(), c.count);
    std::vector<std::pair<std::string, double>> want_parked;
    std::vector<std::string> want_now;
    for (size_t i = 0; i < c.count; ++i) {
      // The third drain of a trio delayed by 0.5 s stands at -0.7.
      EXPECT_NEAR(drains[i]->elapsed, -0.1 * i - c.delay, 1e-12) << i;
      EXPECT_EQ(drains[i]->blue, c.blue);
      EXPECT_EQ(drains[i]->speed, c.speed);
      EXPECT_FLOAT_EQ(drains[i]->scale, c.scale);
      EXPECT_EQ(drains[i]->position, c.start);
      EXPECT_EQ(drains[i]->colours.trail, c.colours.trail);
      EXPECT_EQ(drains[i]->colours.head, c.colours.head);
      EXPECT_EQ(drains[i]->colours.sparks, c.colours.sparks);
      // A sound with a positive delay is parked in the table, any other plays during the spawn.
      // Without a shared delay the first ef048 is therefore heard at once, while the next two are
      // parked at 0.1 and 0.2 s.
      if (0.1 * i + c.delay > 0)
        want_parked.emplace_back("ef048", 0.1 * i + c.delay);
      else
        want_now.push_back("ef048");
    }
    for (const std::string& name : c.closing) {
      if (c.delay > 0)
        want_parked.emplace_back(name, c.delay);
      else
        want_now.push_back(name);
    }
    // No frame has run since the spawn, so none of the parked sounds can have joined this list.
    EXPECT_EQ(sounds.names(), want_now);
    const auto got = parked();
    // Fatal, because the loop below indexes both lists together.
    ASSERT_EQ(got.size(), want_parked.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, want_parked[i].first) << i;
      EXPECT_NEAR(got[i].second, want_parked[i].second, 1e-12) << i;
    }
  }
}

TEST_F(Drain, TheGreenTrioDrawsItsRibbonHeadAndSparksInGreen) {
  SpawnDrainTrioGreenDelayed(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(300, 0, 0), 1.0f, 0.0);
  frames.step(0.0);
  frames.run(2, 1.0 / 30);
  // Only this drain is moving: about 0.067 s have passed and the second waits 0.1 s, so the sparks
  // below are its own.
  CDrain* first = in_table<CDrain>().at(0);
  ASSERT_NE(first->trails[0], nullptr);
  ASSERT_NE(first->head_sprite, nullptr);
  EXPECT_EQ(first->trails[0]->colour, 0xC828B428u);
  EXPECT_EQ(first->head_sprite->base.colour, 0x7828FF3Cu);
  const auto sparks = showing("ball_02");
  ASSERT_FALSE(sparks.empty());
  EXPECT_EQ(sparks[0].params.colour, 0xA050B450u);
}

TEST_F(Drain, MotesRiseFromTheDiscWithTheSquaredAlphaOneHundredthOfASecondApart) {
  const D3DXVECTOR3 p(5, 1, -2);
  const float size = 2.0f;
  auto rp = replay();
  // The colour's alpha is squared and scaled before use, and the last argument is the pass the
  // motes are drawn in.
  SpawnDrainParticles(p, 0xC8643296u, size, 5);
  const auto motes = showing("ball_02");
  ASSERT_EQ(motes.size(), 120u);
  // Draws of the first: angle, radius, size, then its rise.
  const float theta = ice_test::kTwoPi * rp.r();
  // The square root spreads the motes evenly over the disc's area: a draw of 0.25 gives half the
  // radius, inside which lies a quarter of the area. Without it they would crowd the centre.
  const float radius = std::sqrt(rp.r()) * size;
  const float j = (0.2f * rp.r() + 0.2f) * size;
  const float rise = (1 + 0.25f * rp.r()) * size;
  EXPECT_NEAR(motes[0].params.position[0], p.x + radius * std::cos(theta), 1e-5);
  EXPECT_NEAR(motes[0].params.position[2], p.z + radius * std::sin(theta), 1e-5);
  EXPECT_FLOAT_EQ(motes[0].params.size[0], j);
  EXPECT_FLOAT_EQ(motes[0].params.size[1], 2 * j);
  EXPECT_NEAR(motes[0].position.a[1], p.y + rise, 1e-5);
  for (size_t i = 0; i < motes.size(); ++i) {
    // 0xC8: ⌊40000 / 255⌋ = 156, × 0.6 = 93.6, truncated to 0x5D.
    EXPECT_EQ(motes[i].params.colour, 0x5D643296u) << i;
    // The last of the 120 motes starts 1.19 s after the spawn.
    EXPECT_NEAR(motes[i].start_delay, 0.01 * i, 1e-12);
    EXPECT_EQ(motes[i].pass, 5);
    EXPECT_DOUBLE_EQ(motes[i].lifetime, 1.0);
    EXPECT_LE(horizontal_distance(motes[i].params.position, p), size * 1.0001f);
  }
  EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef077b"});
}

TEST_F(Drain, TheDarkVortexLaysPurpleAndDarkMotesAndSevenRoundsOfSwirls) {
  SpawnDarkVortex(D3DXVECTOR3(0, 0, 0), 2.0f);
  const auto motes = showing("ball_02");
  ASSERT_EQ(motes.size(), 240u);
  EXPECT_EQ(motes[0].pass, 5);
  // Index 120 is the first mote of the second layer, which is black and drawn in pass 2.
  EXPECT_EQ(motes[120].pass, 2);
  EXPECT_EQ(motes[120].params.colour, 0x5D000000u);
  const auto swirls = showing("wind_00");
  ASSERT_EQ(swirls.size(), 28u);
  for (size_t i = 0; i < swirls.size(); ++i) {
    SCOPED_TRACE(i);
    // Four swirls make a round, so i / 4 is the round and the last one starts at 0.6 s.
    EXPECT_NEAR(swirls[i].start_delay, 0.1 * (i / 4), 1e-12);
    // Within a round the swirls alternate between the purple layer and the dark one.
    EXPECT_EQ(swirls[i].pass, i % 2 == 0 ? 5 : 2);
    EXPECT_EQ(swirls[i].params.colour, i % 2 == 0 ? 0x50643296u : 0x50000000u);
    EXPECT_GE(swirls[i].lifetime, 0.7);
    EXPECT_LT(swirls[i].lifetime, 0.9);
  }
  // The second pair of a round grows from 0.2 s to 0.7 s, the first from 0.4 s to s.
  const float s = swirls[0].size.a[0];
  EXPECT_FLOAT_EQ(swirls[0].params.size[0], 0.4f * s);
  // Swirl 2 is measured against the s of swirl 0, so one random size must serve the whole round.
  EXPECT_FLOAT_EQ(swirls[2].params.size[0], 0.2f * s);
  EXPECT_FLOAT_EQ(swirls[2].size.a[0], 0.7f * s);
  // For a size of 2, s runs from 2.56 up to 3.84.
  EXPECT_GE(s, 0.8f * 1.6f * 2.0f);
  EXPECT_LT(s, 1.2f * 1.6f * 2.0f);
  // Two layers of motes are laid, yet ef077b is heard once.
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef077b", "ef212", "ef213"}));
}

TEST_F(Drain, TheDrainIdsAreLiveWithTheirScalesAndMotes) {
  struct row_t {
    int32_t id;
    size_t drains;
    float scale;  // of the drains, for size 3
    size_t motes;
  };
  const row_t rows[] = {{72, 3, 0.9f, 0},  {316, 3, 0.3f, 0},  {315, 3, 0.3f, 0}, {81, 3, 0.9f, 0},
                        {92, 3, 0.9f, 0},  {311, 3, 0.3f, 0},  {82, 3, 0.9f, 0},  {313, 3, 0.3f, 0},
                        {565, 3, 0.9f, 0}, {155, 6, 0.45f, 0}, {83, 0, 0, 120},   {312, 0, 0, 120},
                        {314, 0, 0, 120},  {403, 0, 0, 120},   {453, 0, 0, 120},  {464, 0, 0, 240}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    ClearEffects();
    trace.clear();
    EffectRequest request;
    request.size = 3.0f;
    request.second_position[0] = 50;
    const auto drains = create<CDrain>(request, row.id);
    ASSERT_EQ(drains.size(), row.drains);
    for (const CDrain* drain : drains) EXPECT_FLOAT_EQ(drain->scale, row.scale);
    // Rows with drains have no motes to count, and the rows without them leave the scale unused.
    if (row.drains > 0) continue;
    size_t motes = 0;
    // Lifetime 1.0 marks a rising mote; the comparison adds 1 for each match.
    for (const auto& item : showing("ball_02")) motes += item.lifetime == 1.0;
    EXPECT_EQ(motes, row.motes);
  }
}

}  // namespace drain_test
