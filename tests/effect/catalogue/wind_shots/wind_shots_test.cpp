// The wind shots' swirl and the delay of their hits, the frying pan's landing
// and second impact, the white tiger's run, its beam outliving it and its
// colour types, the typed explosion's delay, and the ids.
#include "effect/catalogue/wind_shots/wind_shots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../arrows/flight_checks.h"
#include "../special_fire/fire_pictures.h"
#include "effect/catalogue/burst_strikes/burst_strikes.h"
#include "effect/catalogue/explosion/explosion.h"
#include "effect/lightning/effect_beam.h"
#include "effect/render/billboard.h"

namespace wind_shots_test {

using efEffect::CByako;
using efEffect::CMorningShot;

using flight_checks::ExpectNear;

// Fires the shots from one fixed point to another and sorts the traced items by picture and place
// to tell the flight from the hit. Start delays show what waits for the flight, and effects found
// in the table show the same through a negative age. SetUp mounts the extra pictures after the
// base fixture is ready, because the tests find items by picture name. The sound recorder is a
// member, so it covers a whole test and is emptied only where a loop needs it.
class WindShots : public fire_pictures_test::fire_pictures_fixture_t {
 protected:
  void SetUp() override {
    fire_pictures_fixture_t::SetUp();
    mount("wind_shots.pak", {"ball_02", "ball_03", "hit1", "hit2", "shine_00", "circle_30", "circle_04",
                             "frypan", "beam_00", "par01", "explo_00"});
  }

  // The traced items showing `name`.
  std::vector<test_support::traced_item_t> showing(const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == name) found.push_back(item);
    return found;
  }
  // The traced items at p other than the swirls.
  std::vector<test_support::traced_item_t> hits_at(const D3DXVECTOR3& p) {
    // Only x and z are compared, and exactly, so parts of the hit raised above the target still
    // count.
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) != "wind_00" && item.params.position[0] == p.x && item.params.position[2] == p.z)
        found.push_back(item);
    return found;
  }

  const D3DXVECTOR3 p_{0, 1, 0};
  // The target differs from the start in both x and z, so items at the two ends cannot be mixed
  // up.
  const D3DXVECTOR3 p2_{10, 1, 4};
  effect_test::sound_recorder_t sounds;
};

TEST_F(WindShots, TheSwirlFliesForTheTravelTimeAndTheHitWaitsForIt) {
  struct case_t {
    bool blue, spark;
    double d;
  };
  for (const case_t c :
       {case_t{true, false, 0.0}, {false, false, 0.25}, {true, true, 0.0}, {false, true, 0.25}}) {
    SCOPED_TRACE(testing::Message() << c.blue << c.spark << " " << c.d);
    trace.clear();
    SpawnWindShot(p_, p2_, 5.0f, c.blue, c.spark, c.d);
    const auto swirls = showing("wind_00");
    ASSERT_EQ(swirls.size(), 1u);
    EXPECT_EQ(swirls[0].lifetime, c.d);
    EXPECT_EQ(swirls[0].start_delay, 0.0);
    // The swirl is 0.6 times the size passed in, 5 * 0.6 = 3.
    EXPECT_FLOAT_EQ(swirls[0].params.size[0], 3.0f);
    // The spark form decides the colour before blue is looked at, which the third case shows by
    // setting both flags.
    EXPECT_EQ(swirls[0].params.colour, c.spark ? 0xC8969632u : c.blue ? 0xC86464C8u : 0xC8C86496u);
    EXPECT_FLOAT_EQ(swirls[0].position.a[0], p2_.x);
    EXPECT_FLOAT_EQ(swirls[0].position.a[2], p2_.z);
    const auto hits = hits_at(p2_);
    ASSERT_FALSE(hits.empty());
    // The start value lies far above any delay in the test, so the first hit item replaces it.
    double first = 1e9;
    for (const auto& item : hits) first = std::min(first, item.start_delay);
    // Nothing of the hit shows before the swirl has arrived; with d = 0 it
    // starts at once (the spark hit's flashes follow its own 0.1 s lead).
    EXPECT_NEAR(first, c.d + (c.spark ? 0.1 : 0.0), 1e-12);
  }
  frames.step(0.0);
  frames.step(0.1);
}

TEST_F(WindShots, ABadTravelTimeFliesNoSwirlAndHitsAtOnce) {
  for (double d : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
    trace.clear();
    SpawnWindShot(p_, p2_, 5.0f, false, false, d);
    ASSERT_EQ(showing("wind_00").size(), 1u);
    // The swirl is still handed over, but with a lifetime of zero, so nothing is left to fly.
    EXPECT_EQ(showing("wind_00")[0].lifetime, 0.0);
    // NaN fails this comparison too, so the check also catches a bad time that leaks into a delay.
    for (const auto& item : hits_at(p2_)) EXPECT_GE(item.start_delay, 0.0);
  }
  frames.step(0.0);
  frames.step(0.1);
}

TEST_F(WindShots, TheReppaShotFliesThreeSwirlsAheadOfTheBurstStrike) {
  SpawnReppaShot(p_, p2_, 2.0f, 0.4);
  const auto swirls = showing("wind_00");
  ASSERT_EQ(swirls.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The swirls leave at 0, 0.1 and 0.2 s.
    EXPECT_NEAR(swirls[i].start_delay, 0.1 * static_cast<double>(i), 1e-12);
    EXPECT_EQ(swirls[i].lifetime, 0.4);
    EXPECT_FLOAT_EQ(swirls[i].params.size[0], 1.6f);
  }
  const auto strikes = in_table<efEffect::CReppa>();
  ASSERT_EQ(strikes.size(), 1u);
  ExpectNear(strikes[0]->position, p2_);
  // The strike waits for the 0.4 s of the first swirl only; the other two arrive at 0.5 and 0.6 s,
  // after it has begun.
  EXPECT_DOUBLE_EQ(strikes[0]->elapsed, -0.4);
}

TEST_F(WindShots, TheFryingPanLandsAtHalfASecondAndStrikesAgainAt0Point62) {
  struct case_t {
    double second_step;
    bool ends;
    size_t rings;  // "circle_11": three on landing, two per impact
  };
  // Added to the 0.49 s before it, the second step reaches either 0.63 s, past the second impact
  // at 0.62, or 0.59 s, past the landing only. That makes 3 + 2 * 2 = 7 rings or 3 + 2 = 5.
  for (const case_t c : {case_t{0.14, true, 7}, {0.1, false, 5}}) {
    SCOPED_TRACE(c.second_step);
    trace.clear();
    sounds.clear();
    auto* pan = new CMorningShot(p2_, 3.0f);
    const auto falling = showing("frypan");
    ASSERT_EQ(falling.size(), 1u);
    EXPECT_EQ(falling[0].pass, 0);
    EXPECT_EQ(falling[0].lifetime, 0.5);
    EXPECT_FLOAT_EQ(falling[0].params.position[1], p2_.y + 40.0f);
    // The pan falls from 40 above the target down to the target's own height.
    EXPECT_FLOAT_EQ(falling[0].position.a[1], p2_.y);
    frames.step(0.0);
    frames.step(0.49);
    // At 0.49 s the pan is still falling, so there is neither a sound nor a ring yet.
    EXPECT_TRUE(sounds.names().empty());
    EXPECT_EQ(showing("circle_11").size(), 0u);
    frames.step(c.second_step);
    EXPECT_EQ(live(pan), !c.ends);
    EXPECT_EQ(showing("circle_11").size(), c.rings);
    EXPECT_EQ(showing("circle_04").size(), 2u);
    // The list is the same in both cases, so the second impact adds no name to it.
    EXPECT_EQ(sounds.names(),
              (std::vector<std::string>{"sb005", "sb001", "sb000", "sb006", "ef909", "ef044", "ef703"}));
    ClearEffects();
  }
}

TEST_F(WindShots, TheWhiteTigerRacesToTheTargetAndItsBeamOutlivesIt) {
  auto* tiger = new CByako(p_, p2_, 5, 0.5, 1.0f);
  frames.step(0.0);
  ASSERT_EQ(tiger->trail_count, 1);
  ASSERT_EQ(tiger->trails[0]->items.size(), 1u);
  EXPECT_EQ(tiger->trails[0]->items[0]->depth_test, 0) << "the head shows through the scene";
  const auto heads = showing("par01");
  EXPECT_TRUE(heads.empty());  // held by its beam, never handed over
  int sparks = 0;
  for (int i = 1; i <= 4; ++i) {
    frames.step(0.1);
    sparks += 1;
    // Each step is a fifth of the 0.5 s run, so after two steps the head is at 0.4 of the way, (4,
    // 1, 1.6).
    ExpectNear(tiger->head_position, p_ + 0.2f * static_cast<float>(i) * (p2_ - p_), 1e-3f);
    // One spark is made per step, and the trace keeps the earlier ones, so the count grows by one
    // each time.
    EXPECT_EQ(showing("ball_02").size(), static_cast<size_t>(sparks));
  }
  for (const auto& spark : showing("ball_02")) {
    EXPECT_EQ(spark.params.colour & 0x00FFFFFFu, 0x7850B4u);
    EXPECT_GE(spark.params.colour >> 24, 100u);
    EXPECT_LT(spark.params.colour >> 24, 160u);
    // Every spark sinks by more than 7.9 over its life.
    EXPECT_LT(spark.position.a[1], spark.params.position[1] - 7.9f);
  }
  // This fifth step completes the 0.5 s run and ends the tiger.
  frames.step(0.1);
  EXPECT_FALSE(live(tiger));
  // The beam goes on by itself with the fading head, then ends.
  ASSERT_EQ(in_table<CEffectBeam>().size(), 1u);
  frames.run(5, 0.1);
  EXPECT_TRUE(in_table<CEffectBeam>().empty());
}

TEST_F(WindShots, ColourTypesOutsideOneFourFiveAndSevenAreGreen) {
  EXPECT_EQ(ByakoColours(1).beam, 0xC8B42828u);
  EXPECT_EQ(ByakoColours(7).ring, 0x646464C8u);
  // The list covers the gaps between the known types, both outer neighbours and the smallest int,
  // so a lookup by plain index would not pass.
  for (int32_t type : {0, 2, 3, 6, 8, -1, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(ByakoColours(type).beam, 0xC828A028u);
    EXPECT_EQ(ByakoColours(type).spark, 0xA050A050u);
  }
}

TEST_F(WindShots, TheStrikeSendsTwoTigersAndTheExplosionWaitsForTheirArrival) {
  SpawnByakoStrike(p_, p2_, 2.0f, 4, 0.6);
  EXPECT_EQ(in_table<CByako>().size(), 2u);
  const auto blasts = in_table<efEffect::CExplosion>();
  ASSERT_EQ(blasts.size(), 1u);
  // The explosion's wait is the tigers' travel time of 0.6 s, held as a negative age.
  EXPECT_DOUBLE_EQ(blasts[0]->elapsed, -0.6);
  EXPECT_EQ(blasts[0]->colour_type, 4u);
  ExpectNear(blasts[0]->position, p2_);
  std::vector<double> ring_delays;
  for (const auto& ring : showing("circle_11")) {
    EXPECT_EQ(ring.params.colour, 0x64969632u);
    ring_delays.push_back(ring.start_delay);
  }
  // The second ring follows 0.08 s after the first. The sum is written out so that it rounds like
  // the delay it is compared with exactly.
  EXPECT_EQ(ring_delays, (std::vector<double>{0.6, 0.6 + 0.08}));
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef044", "ef082", "ef933"}));
}

TEST_F(WindShots, TheIdsAreLiveAndTheFactoryDropsTheFryingPanAtTheRequest) {
  for (int32_t id : {63, 64, 77, 95, 399, 400, 607}) EXPECT_TRUE(EffectIdLive(id)) << id;
  EffectRequest request;
  request.position[0] = 3;
  const std::vector<CMorningShot*> pans = create<CMorningShot>(request, 95);
  ASSERT_EQ(pans.size(), 1u);
  // The request leaves its size at the default, for which the factory's pan comes out at 3.
  EXPECT_FLOAT_EQ(pans[0]->size, 3.0f);
  ExpectNear(pans[0]->position, D3DXVECTOR3(3, 0, 0));
}

}  // namespace wind_shots_test
