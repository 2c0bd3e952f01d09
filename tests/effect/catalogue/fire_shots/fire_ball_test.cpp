// The falling, thrown and rotating fire balls: where their heads and trails
// go, the puffs they drop, their bounds, and paths that never reach the
// ground.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/base/shared_values.h"
#include "effect/render/afterimage.h"
#include "effect/render/billboard.h"
#include "fire_shots_fixture.h"

namespace fire_ball_test {

using efEffect::CFireBall;
using efEffect::CFireBreath2;
using efEffect::CRotateFireBall;

// Checks the landing point and flight time that the constructors work out, then the head's
// position while frames run. A ball keeps its head as a member and asks it for position and
// bounds, while the trail and the puffs go to the managers and show in the trace. A path without a
// landing point gives a ball with no head, no trail and no bounds, which ends at its first update.
// Random puff values are compared through a replay taken just before the frame that makes them.
class FireBall : public fire_shots_test::fire_shots_fixture_t {};

TEST_F(FireBall, FallsAtTwentyUnitsASecondToWhereItsPathMeetsTheGround) {
  fire_test::hand_over_recorder_t handed;
  auto ball = keep(new CFireBall(D3DXVECTOR3(2, 10, 3), 0xC86464C8u, 1.0f, -1.0f, 0.0, 1.5f));
  // Falling 10 units on a slope of 45 degrees makes a path of about 14.14 units, which takes 0.707
  // s at 20 units a second.
  const double flight = 10.0 * std::sqrt(2.0) / 20.0;
  EXPECT_NEAR(ball->flight_time, flight, 1e-5);
  EXPECT_NEAR(ball->end.x, 12.0f, 1e-4);
  EXPECT_EQ(ball->end.y, 0.0f);
  EXPECT_EQ(ball->end.z, 2.0f);  // the path runs one unit nearer
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef064", "ef063"}));
  // The head is held, never drawn: only the trail went to a manager.
  const auto trails = this->trails();
  ASSERT_EQ(trails.size(), 1u);
  const auto& trail = trails[0];
  EXPECT_EQ(picture(trail), "smoke");
  EXPECT_EQ(trail.pass, 5);
  EXPECT_NEAR(trail.lifetime, flight, 1e-5);
  EXPECT_EQ(trail.params.colour, 0xC86464C8u);
  EXPECT_EQ(trail.params.position[2], 2.0f);
  EXPECT_EQ(trail.position.func, TweenVec3);
  EXPECT_NEAR(trail.position.a[0], 12.0f, 1e-4);
  EXPECT_EQ(trail.size.a[0], 0.0f);
  EXPECT_FLOAT_EQ(trail.opacity.a[0], 0.1f);
  EXPECT_FLOAT_EQ(trail.opacity.b[0], 1.0f);
  // The recorder was set before the ball was built, so the trail handed over by the constructor is
  // its first item.
  const auto* after = dynamic_cast<const CBBAfter*>(handed.items()[0]);
  ASSERT_NE(after, nullptr);
  EXPECT_DOUBLE_EQ(after->interval, 0.033);
  EXPECT_DOUBLE_EQ(after->afterimage_lifetime, 0.3);
  EXPECT_EQ(after->depth_test, 0);
  ASSERT_NE(ball->head, nullptr);
  EXPECT_EQ(ball->head->texture, nullptr);
  EXPECT_EQ(ball->head->current.colour, 0xC86464C8u);

  frames.run(7, 0.05);
  EXPECT_TRUE(live(ball.get()));
  // Seven frames make 0.35 s or 7 units of path, of which 7 / √2 = 4.95 go down, leaving a height
  // of about 5.05.
  EXPECT_NEAR(ball->HeadPosition().y, 10.0f - 0.35f * 20.0f / std::sqrt(2.0f), 1e-3);
  // Eight more frames bring the time to 0.75 s, past the 0.707 s of the flight.
  frames.run(8, 0.05);
  EXPECT_FALSE(live(ball.get()));
}

TEST_F(FireBall, APathThatDoesNotReachTheGroundGoingForwardEndsAtTheFirstUpdate) {
  // Either the direction does not go down, or the start is not above the ground, or the height is
  // a NaN, for which no comparison holds.
  const struct {
    const char* name;
    float height, dx, dy;
  } cases[] = {{"rising", 10, 1, 1},
               {"straight up", 10, 0, 1},
               {"level", 10, 1, 0},
               {"no direction", 10, 0, 0},
               {"on the ground", 0, 1, -1},
               {"below the ground going down", -2, 0, -1},
               {"not a number", std::numeric_limits<float>::quiet_NaN(), 1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    auto* ball = new CFireBall(D3DXVECTOR3(0, c.height, 0), 0xC8C85032u, c.dx, c.dy, 0.0, 1.0f);
    EXPECT_EQ(ball->head, nullptr);
    EXPECT_TRUE(trails().empty());
    // Even a step of 0 ends the ball, so no time has to pass first.
    EXPECT_FALSE(ball->Update(0.0));
    std::vector<EffectBounds> bounds;
    // Called on a ball without a head; it must add nothing and not reach for the head.
    ball->AddBounds(bounds);
    EXPECT_TRUE(bounds.empty());
    delete ball;
  }
}

TEST_F(FireBall, AStraightDropLandsBelowItsStartInHeightOverTwentySeconds) {
  auto ball = keep(new CFireBall(D3DXVECTOR3(4, 5, 1), 0xC8C85032u, 0.0f, -3.0f, 0.0, 1.0f));
  // 5 units at 20 a second take 0.25 s. The length of the direction does not matter: -3 falls no
  // faster than -1 would.
  EXPECT_DOUBLE_EQ(ball->flight_time, 0.25);
  EXPECT_EQ(ball->end, D3DXVECTOR3(4, 0, 0));
  // Four frames make 0.2 s, so the ball has dropped 4 of its 5 units; the next frame lands it.
  frames.run(4, 0.05);
  EXPECT_NEAR(ball->HeadPosition().y, 1.0f, 1e-4);
  EXPECT_EQ(ball->HeadPosition().x, 4.0f);
  frames.step(0.05);
  EXPECT_FALSE(live(ball.get()));
}

TEST_F(FireBall, DropsADepthlessPuffAtItsHeadEveryFortiethOfASecond) {
  auto ball = keep(new CFireBall(D3DXVECTOR3(0, 20, 0), 0xC8969632u, 0.0f, -1.0f, 0.0, 2.0f));
  // Drops the trail item of the constructor, so that only puffs are left to count.
  trace.clear();
  auto replay = this->replay();
  fire_test::hand_over_recorder_t handed;
  effect_test::draw_counter_t draws;
  frames.step(0.06);  // ticks at 0.025 and 0.05
  const auto puffs = this->puffs();
  ASSERT_EQ(puffs.size(), 2u);
  EXPECT_EQ(draws.draws(), 2 * 7);
  for (const auto& puff : puffs) {
    // The first of the seven draws per puff sets its size, here 1.4 to 1.6; the remaining six
    // belong to the puff itself.
    const float s = 2.0f * (0.7f + 0.1f * replay.r());
    fire_shots_test::expected_puff_t::of(replay, s, 0.4).expect_on(puff);
    EXPECT_EQ(puff.params.colour, 0xC8969632u);
    EXPECT_DOUBLE_EQ(puff.lifetime, 0.4);
    // Both puffs sit where the head is at the end of the frame, 20 - 1.2 = 18.8, and not at the
    // places it had at the two ticks.
    EXPECT_NEAR(puff.params.position[1], 20.0f - 0.06f * 20.0f, 1e-4);  // where the head is now
  }
  for (const CBillboard* item : handed.items()) EXPECT_EQ(item->depth_test, 0);
}

TEST_F(FireBall, ItsBoundsAreItsHeadsShrunkByAFifthOnEverySide) {
  auto ball = keep(new CFireBall(D3DXVECTOR3(0, 20, 0), 0xC8969632u, 0.0f, -1.0f, 0.0, 2.0f));
  const EffectBounds whole = ball->head->GetBounds();
  std::vector<EffectBounds> bounds;
  ball->AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 1u);
  // Each side moves in by a fifth of the full extent, which leaves 0.6 of the width and of the
  // height.
  const float w = whole.right - whole.left, h = whole.bottom - whole.top;
  EXPECT_FLOAT_EQ(bounds[0].left, whole.left + 0.2f * w);
  EXPECT_FLOAT_EQ(bounds[0].right, whole.right - 0.2f * w);
  EXPECT_FLOAT_EQ(bounds[0].top, whole.top + 0.2f * h);
  EXPECT_FLOAT_EQ(bounds[0].bottom, whole.bottom - 0.2f * h);
}

TEST_F(FireBall, AStartDelayHoldsTheBallAndAHeldTimeGroupHoldsItsHead) {
  auto ball = keep(new CFireBall(D3DXVECTOR3(0, 20, 0), 0xC8C85032u, 0.0f, -1.0f, -0.45, 1.0f));
  frames.run(5, 0.1);  // the fifth frame starts it with a step of 0
  // The delay of 0.45 s runs out in the middle of the fifth frame. The 0.05 s left over is not
  // flown, so the head is still at its start; the next frame takes it down by 2.
  EXPECT_NEAR(ball->HeadPosition().y, 20.0f, 1e-4);
  frames.step(0.1);
  EXPECT_NEAR(ball->HeadPosition().y, 18.0f, 1e-4);
  // The mask is shared state, so it is put back right after the one frame, before the check, and
  // later frames run as usual.
  const uint32_t saved = CurrentTimeMask;
  CurrentTimeMask = 0x2;
  frames.step(0.1);
  CurrentTimeMask = saved;
  EXPECT_NEAR(ball->HeadPosition().y, 18.0f, 1e-4);
}

TEST_F(FireBall, TheThrownBallGoesAtMinusPiUMirroredForANegativeFacing) {
  const struct {
    // At u = 0.25 the path goes down at 45 degrees, so a drop of 10 lands 10 units to the side. At
    // 0.5 it goes straight down and mirroring changes nothing.
    float u, facing, x;
  } cases[] = {{0.25f, 1.0f, 10.0f}, {0.25f, -1.0f, -10.0f}, {0.5f, -1.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.u << ' ' << c.facing);
    CFireBreath2 ball(D3DXVECTOR3(0, 10, 0), 0xC8969632u, c.u, 0.0, c.facing, 1.0f);
    EXPECT_NEAR(ball.end.x, c.x, 1e-4);
    EXPECT_EQ(ball.end.y, 0.0f);
    EXPECT_NEAR(ball.flight_time, std::hypot(c.x, 10.0f) / 20.0, 1e-5);
  }
}

TEST_F(FireBall, TheRotatingBallSpiralsOneTurnOutwardFromItsPhase) {
  const struct {
    float phase;
    // A quarter of the 3 s flight turns the ball by a quarter turn. From phase 0 it is then
    // straight above p. A negative phase is mirrored as well: -0.25 plus a quarter alone would
    // point to +x, but the offset points to -x.
    D3DXVECTOR3 quarter;  // the offset after 0.75 s, in units of the radius then
  } cases[] = {{0.0f, {0, 1, 0}}, {-0.25f, {-1, 0, 0}}, {0.25f, {-1, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    const D3DXVECTOR3 p(1, 2, 3);
    auto ball = keep(new CRotateFireBall(p, c.phase, 0.0, 2.0f));
    EXPECT_EQ(ball->colour, 0xC8C85032u);
    EXPECT_DOUBLE_EQ(ball->flight_time, 3.0);
    frames.run(3, 0.25);
    // The radius grows evenly with time: a quarter of the full 5 × 2 gives 2.5.
    const float radius = 5.0f * 2.0f * 0.25f;
    const D3DXVECTOR3 at = ball->HeadPosition() - p;
    EXPECT_NEAR(at.x, radius * c.quarter.x, 1e-3);
    EXPECT_NEAR(at.y, radius * c.quarter.y, 1e-3);
    EXPECT_NEAR(at.z, 0.0f, 1e-4);
    // Three of the twelve steps of 0.25 s in the flight are done, so nine remain.
    EXPECT_EQ(run_until_done(ball.get(), 0.25), 9);
  }
}

}  // namespace fire_ball_test
