// The fire shot: its defaults, facing and arc, the ground flames it holds
// and the fan of puffs its request spawner throws first.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/catalogue/flames/flames.h"
#include "effect/factory/effect_request.h"
#include "effect/render/billboard.h"
#include "fire_shots_fixture.h"

namespace fire_shoot_test {

using efEffect::CFireShoot;
using efEffect::CGroundFlame;

// The shots are made through the constructor or the request spawner. Neither registers the shot,
// so the test owns it: keep() registers it for the frame loop, while a shot on the stack is just
// inspected.
class FireShoot : public fire_shots_test::fire_shots_fixture_t {};

// The constructor takes the speed and then the flight time after the colour; a zero in either
// selects the default, 20 units a second and 1 s.
TEST_F(FireShoot, WithSpeedAndFlightTimeZeroItFliesTwentyUnitsInOneSecond) {
  for (const float facing : {1.0f, -1.0f}) {
    SCOPED_TRACE(facing);
    auto shot =
        keep(new CFireShoot(D3DXVECTOR3(1, 3, 2), 0xC86464C8u, 0.0f, 0.0, 0.0f, false, 0.0, facing, 1.0f));
    EXPECT_DOUBLE_EQ(shot->flight_time, 1.0);
    EXPECT_NEAR(shot->end.x, 1.0f + 20.0f * facing, 1e-4);
    EXPECT_NEAR(shot->end.y, 3.0f, 1e-4);
    EXPECT_EQ(shot->end.z, 1.0f);
    ASSERT_NE(shot->head, nullptr);
    EXPECT_EQ(shot->head->current.colour, CFireShoot::kHeadColour);
    // Two frames of 0.25 s are half the flight, so the head has covered 10 of its 20 units, and
    // two more frames end it.
    frames.run(2, 0.25);
    EXPECT_NEAR(shot->HeadPosition().x, 1.0f + 10.0f * facing, 1e-3);
    EXPECT_EQ(run_until_done(shot.get(), 0.25), 2);
  }
}

TEST_F(FireShoot, AFlightTimeOrSpeedThatIsNoFiniteNumberTakesTheDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float speed;
    double flight;
  } cases[] = {{nan, 0.5}, {inf, 0.5}, {10.0f, nan}, {10.0f, -static_cast<double>(inf)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.speed << ' ' << c.flight);
    CFireShoot shot(D3DXVECTOR3(0, 3, 0), 0xC8C85032u, c.speed, c.flight, 0.0f, true, 0.0, 1.0f, 1.0f);
    // The speed and the flight time fall back independently: a NaN speed with 0.5 s ends at 20 *
    // 0.5 = 10, and a speed of 10 with a NaN time ends at 10 * 1 = 10.
    const double flight = std::isfinite(c.flight) ? c.flight : 1.0;
    const float speed = std::isfinite(c.speed) ? c.speed : 20.0f;
    EXPECT_DOUBLE_EQ(shot.flight_time, flight);
    EXPECT_NEAR(shot.end.x, speed * flight, 1e-4);
    // The flames' delay follows the corrected flight time, so 0.5 s gives -0.4 and the default of
    // 1 s gives -0.9.
    for (const CEffect* flame : shot.ground_flames) EXPECT_NEAR(flame->elapsed, 0.1 - flight, 1e-9);
  }
}

TEST_F(FireShoot, AnArcLandsOnTheGroundThroughARaisedMidpointAndOnlyItsHeadRunsOvertime) {
  auto shot =
      keep(new CFireShoot(D3DXVECTOR3(0, 4, 0), 0xC8969632u, 10.0f, 0.5, 3.0f, false, 0.0, 1.0f, 1.0f));
  EXPECT_NEAR(shot->end.x, 5.0f, 1e-4);
  // A straight shot keeps its height, but an arc ends at y = 0 whatever height it starts from; the
  // distance is still speed times time, 10 * 0.5 = 5.
  EXPECT_EQ(shot->end.y, 0.0f);
  EXPECT_EQ(shot->head->position_channel.func, TweenCurve);
  EXPECT_EQ(shot->head->position_channel.b[1], 3.0f);
  EXPECT_EQ(shot->head->overtime, kOvertimePosition);
  const auto trails = this->trails();
  ASSERT_EQ(trails.size(), 1u);
  EXPECT_EQ(trails[0].position.func, TweenCurve);
  EXPECT_EQ(trails[0].position.b[1], 3.0f);
  // The trail follows the same curve as the head but carries no overtime flag.
  EXPECT_EQ(trails[0].overtime, 0u);
  EXPECT_EQ(trails[0].params.colour, 0xC8969632u);
}

TEST_F(FireShoot, ItsPuffsKeepTheirDepthTest) {
  fire_test::hand_over_recorder_t handed;
  auto shot =
      keep(new CFireShoot(D3DXVECTOR3(0, 4, 0), 0xC8969632u, 0.0f, 0.0, 0.0f, false, 0.0, 1.0f, 1.0f));
  frames.step(0.11);
  size_t puffs = 0;
  // An opacity channel starting at 0.2 marks the fire-smoke puffs and picks them out from the head
  // and the other items handed over.
  for (const CBillboard* item : handed.items())
    if (item->opacity_channel.a[0] == 0.2f) {
      ++puffs;
      EXPECT_EQ(item->depth_test, 1);
    }
  // Without this count the loop would pass even if no puff had been found.
  EXPECT_EQ(puffs, 4u);
}

TEST_F(FireShoot, ItsGroundFlamesStartBurningATenthOfASecondBeforeItLands) {
  auto shot = keep(new CFireShoot(D3DXVECTOR3(0, 4, 0), 0xC8643296u, 0.0f, 1.0, 0.0f, true, 0.0, 1.0f, 2.0f));
  ASSERT_EQ(shot->ground_flames.size(), 2u);
  const float spacings[] = {1.0f, -1.0f};
  for (size_t i = 0; i < 2; ++i) {
    auto* flame = dynamic_cast<CGroundFlame*>(shot->ground_flames[i]);
    ASSERT_NE(flame, nullptr);
    // The shot holds its flames itself and they stay out of the effect table, which is why it has
    // to outlive them.
    EXPECT_FALSE(flame->registered());
    EXPECT_DOUBLE_EQ(flame->elapsed, -0.9);
    EXPECT_EQ(flame->position, shot->end);
    EXPECT_EQ(flame->colour, CFireShoot::kFlameColour);
    EXPECT_EQ(flame->count, 3u);
    EXPECT_FALSE(flame->big);
    // The two flames share one position and have opposite spacings, so they spread to opposite
    // sides.
    EXPECT_EQ(flame->spacing, spacings[i]);
    EXPECT_EQ(flame->size, 1.0f);
  }
  // The flames started at -0.9 s, so 19 frames of 0.05 s bring them to 0.05 s.
  frames.run(19, 0.05);  // 0.95 s: the flames have burnt 0.05 s
  EXPECT_NEAR(shot->ground_flames[0]->elapsed, 0.05, 1e-9);
  std::vector<EffectBounds> bounds;
  shot->AddBounds(bounds);
  EXPECT_EQ(bounds.size(), 1u);  // the head; the flames have placed nothing yet
  // The shot lands at 1 s and waits for its flames, which burn for
  // (3 − 1) × 0.1 + 0.8 s.
  const int frames_left = run_until_done(shot.get(), 0.05);
  // The flames light at 0.9 s and burn for 1.0 s, so the end is due at 1.9 s; the tolerance allows
  // for one frame.
  EXPECT_NEAR(0.95 + 0.05 * frames_left, 1.9, 0.051);
  EXPECT_TRUE(shot->ground_flames.empty());
}

TEST_F(FireShoot, AShortFlightLightsItsFlamesAtOnce) {
  CFireShoot shot(D3DXVECTOR3(0, 4, 0), 0xC8643296u, 0.0f, 0.05, 0.0f, true, 0.0, -1.0f, 1.0f);
  ASSERT_EQ(shot.ground_flames.size(), 2u);
  // Here 0.1 - 0.05 would start the flames 0.05 s into their burning, so the start is held at
  // zero.
  for (const CEffect* flame : shot.ground_flames) EXPECT_EQ(flame->elapsed, 0.0);
}

TEST_F(FireShoot, TheRequestSpawnerFansEightDepthlessPuffsAheadThenShoots) {
  EffectRequest request;
  request.position[0] = 2;
  request.position[1] = 6;
  request.facing[0] = -1.0f;
  request.size = 2.0f;
  request.start_time = -0.2;
  request.parameter2 = effect_word_t::of_float(10.0f);
  request.parameter3 = effect_word_t::of_float(4.0f);
  for (const bool arc : {false, true}) {
    SCOPED_TRACE(arc);
    // Both passes begin from the same seed, so the fan's draws are the same with and without the
    // arc.
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
    trace.clear();
    fire_test::hand_over_recorder_t handed;
    auto replay = this->replay();
    std::unique_ptr<CFireShoot> shot(SpawnFireShoot(request, 0xC8C85032u, arc, false));
    const auto puffs = this->puffs();
    ASSERT_EQ(puffs.size(), 8u);
    size_t n = 0;
    // The order of the pairs matters because each puff consumes draws: the angle runs on the
    // outside, and the side of -1 comes before +1.
    for (int i = 1; i <= 4; ++i)
      for (const float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(n);
        // The angles are 22.5, 45, 67.5 and 90 degrees. The 0.7 added to the cosine keeps even the
        // last pair drifting ahead, and x is negative because the request faces -1.
        const float alpha = static_cast<float>(i) * 3.14159265f / 8.0f;
        // Eight draws go to each puff: the drift speed, the size, and then the six inside of().
        const float u = 2.0f + replay.r();
        const float s = (0.3f + 0.1f * replay.r()) * 2.0f;
        const D3DXVECTOR3 drift = u * D3DXVECTOR3(-(std::cos(alpha) + 0.7f), side * std::sin(alpha), 0.0f);
        fire_shots_test::expected_puff_t::of(replay, s, 0.4, drift).expect_on(puffs[n]);
        EXPECT_EQ(puffs[n].params.position[0], 2.0f);
        // The fan is handed over before the shot's own items, so the first eight entries match the
        // puffs by index.
        EXPECT_EQ(handed.items()[n]->depth_test, 0);
        ++n;
      }
    ASSERT_NE(shot, nullptr);
    EXPECT_FALSE(shot->registered());
    EXPECT_DOUBLE_EQ(shot->elapsed, -0.2);
    // Parameter three is read in two ways: as the flight time of a straight shot, 4 s, and as the
    // midpoint height of an arc, checked below.
    EXPECT_NEAR(shot->flight_time, arc ? 0.4 : 4.0, 1e-6);
    // With a speed of 10 the straight shot ends at 2 - 40 = -38 and the arc at 2 - 4 = -2.
    EXPECT_NEAR(shot->end.x, 2.0f - 10.0f * static_cast<float>(shot->flight_time), 1e-3);
    EXPECT_NEAR(shot->end.y, arc ? 0.0f : 6.0f, 1e-4);
    EXPECT_EQ(shot->head->position_channel.b[1], arc ? 4.0f : 0.0f);
  }
}

}  // namespace fire_shoot_test
