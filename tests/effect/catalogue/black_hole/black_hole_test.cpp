// The black hole: its rings and lightning ball made once, on the update that
// crosses 0.01 s however long the step; its life following its bounds quad;
// the factory's request. The kind domes and facing rings: colours by kind,
// the dome's sweep ending together, the circle facing the viewer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../thunder_beam/beam_fixture.h"
#include "effect/camera/effect_camera.h"
#include "effect/catalogue/black_hole/black_hole.h"
#include "effect/factory/effect_factory.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace black_hole_test {

using efEffect::CBlackHole;

// The fixture adds one count to the beam fixture. The lightning ball is an effect object of its
// own, so it is counted by type in the effect table, while the rings are counted by picture in the
// trace.
class BlackHole : public beam_test::beam_fixture_t {
 protected:
  size_t balls() { return in_table<CThunderBall>().size(); }
};

// Each case runs on past the step that makes the parts, because the counts are cumulative within a
// case: a second making would show as two balls, two circle_19 items and four circle_02 items.
TEST_F(BlackHole, RingsAndBallAreMadeOnceOnTheUpdateThatCrossesTheHundredth) {
  // The start value is the elapsed time the hole begins with, negative for a delay. From -0.05 the
  // steps give 0.0 and then 0.02, so index 1 makes the parts. From -1.0 they give -0.5, 0.0 and
  // 0.011, so index 2 does. Two steps of 0.005 land on 0.01 itself, which must already count as
  // crossed.
  const struct {
    const char* name;
    double start;
    std::vector<double> steps;
    int made_at;  // index of the step that makes them
  } cases[] = {
      {"a long first step", 0.0, {0.05, 0.05, 0.3}, 0},
      {"exactly on the mark", 0.0, {0.005, 0.005, 0.005}, 1},
      {"after a start delay", -0.05, {0.05, 0.02, 0.3}, 1},
      {"after a long delay", -1.0, {0.5, 0.5, 0.011}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Trace and effect table both outlive a case, so the trace is emptied here and the table at
    // the end of the loop body. Without either, the zero counts expected before the mark would
    // fail from the second case on.
    trace.clear();
    auto* hole = new CBlackHole(D3DXVECTOR3(1, 2, 3), c.start, 2.0f, 5.0);
    ASSERT_TRUE(hole->registered());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      ASSERT_TRUE(advance(hole, c.steps[i]));
      const bool made = static_cast<int>(i) >= c.made_at;
      EXPECT_EQ(balls(), made ? 1u : 0u) << "step " << i;
      EXPECT_EQ(traced("circle_19"), made ? 1u : 0u) << "step " << i;
      EXPECT_EQ(traced("circle_02"), made ? 2u : 0u) << "step " << i;
    }
    ClearEffects();
  }
}

// One step of 0.02 passes the 0.01 mark and makes the parts. At size 2 the ball's radius is 2.2,
// the circle_19 ring ends at 2.8 and the circle_02 rings at 2. The ball and the rings all get the
// hole's own lifetime of 4 s.
TEST_F(BlackHole, RingsSwellToTheirSizesOverTheLifetime) {
  auto* hole = new CBlackHole(D3DXVECTOR3(1, 2, 3), 0.0, 2.0f, 4.0);
  advance(hole, 0.02);
  const auto ball = in_table<CThunderBall>();
  ASSERT_EQ(ball.size(), 1u);
  EXPECT_EQ(ball[0]->alternate_look, 1);
  EXPECT_DOUBLE_EQ(ball[0]->lifetime, 4.0);
  EXPECT_FLOAT_EQ(ball[0]->radius, 2.2f);
  EXPECT_FLOAT_EQ(ball[0]->width_factor, 2.0f / 15.0f);
  const struct {
    const char* picture;
    int32_t pass;
    uint32_t colour;
    float size;
  } rings[] = {{"circle_19", 5, 0xB4643296u, 2.8f}, {"circle_02", 6, 0xFFFFFFFFu, 2.0f}};
  for (const auto& r : rings) {
    SCOPED_TRACE(r.picture);
    const auto found = showing(r.picture);
    ASSERT_FALSE(found.empty());
    for (const auto& item : found) {
      EXPECT_EQ(item.pass, r.pass);
      EXPECT_EQ(item.params.colour, r.colour);
      EXPECT_DOUBLE_EQ(item.lifetime, 4.0);
      // The ring starts with no width, and the size tween carries it to the end value in a[0], so
      // both ends must be checked to prove the swelling.
      EXPECT_EQ(item.params.size[0], 0.0f);
      EXPECT_EQ(item.size.ease, EaseRoot16);
      EXPECT_FLOAT_EQ(item.size.a[0], r.size);
      EXPECT_FLOAT_EQ(item.opacity.b[0], 0.8f);
    }
  }
}

// With a lifetime of 1 s, the update at 0.5 still reports life and the one at 1.1 reports the end.
// The size tween of the quad must use the same ease as the rings and end at the hole's size, 3.
TEST_F(BlackHole, LivesAsLongAsItsBoundsQuadWhichSwellsToTheSize) {
  auto* hole = new CBlackHole(D3DXVECTOR3(0, 0, 0), 0.0, 3.0f, 1.0);
  ASSERT_TRUE(hole->bounds_quad);
  EXPECT_EQ(hole->bounds_quad->size_channel.ease, EaseRoot16);
  EXPECT_FLOAT_EQ(hole->bounds_quad->size_channel.a[0], 3.0f);
  std::vector<EffectBounds> bounds;
  hole->AddBounds(bounds);
  EXPECT_EQ(bounds.size(), 1u);
  EXPECT_TRUE(advance(hole, 0.5));
  EXPECT_FALSE(advance(hole, 0.6));
  // An update that returns false leaves the object in place, so the test that drives it by hand
  // also has to delete it.
  delete hole;
  // A lifetime that is no number (battle data) ends it at once.
  hole = new CBlackHole(D3DXVECTOR3(0, 0, 0), 0.0, 3.0f, std::nan(""));
  EXPECT_FALSE(advance(hole, 0.02));
  delete hole;
}

// The request's fields must arrive unchanged: the start time becomes the elapsed time, and the
// second parameter, stored as a float, becomes the lifetime. The five sounds are compared as a
// list, so their order counts too, and no frame runs before the check, so they belong to the
// creation itself.
TEST_F(BlackHole, TheFactoryPlaysItsSoundsAndTakesTheLifetimeFromTheSecondParameter) {
  EXPECT_TRUE(EffectIdLive(107));
  EffectRequest request;
  request.effect_id = 107;
  request.position[0] = 4;
  request.start_time = -0.25;
  request.size = 1.5f;
  request.parameter2 = effect_word_t::of_float(2.5f);
  // The counter is set up after the request is filled, directly before the call, so zero means
  // that CreateEffect made no draws.
  effect_test::draw_counter_t draws;
  CEffect* made = CreateEffect(request);
  EXPECT_EQ(draws.draws(), 0);
  auto* hole = dynamic_cast<CBlackHole*>(made);
  ASSERT_NE(hole, nullptr);
  EXPECT_TRUE(hole->registered());
  EXPECT_EQ(hole->position, D3DXVECTOR3(4, 0, 0));
  EXPECT_DOUBLE_EQ(hole->elapsed, -0.25);
  EXPECT_FLOAT_EQ(hole->size, 1.5f);
  EXPECT_DOUBLE_EQ(hole->lifetime, 2.5);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef146b", "ef153", "ef931", "ef940", "ef077b"}));
  DropEffectResult(made);
}

class KindDomes : public beam_test::beam_fixture_t {};

// Kinds 0, 8 and -3 give the same pair of colours, so a kind outside the table must not be used as
// a raw index. Kind 7 tells the two tables apart: the dome keeps the colour of kind 0 while the
// ring takes that of kind 2.
TEST_F(KindDomes, ColoursFollowTheKindTableOfEachShape) {
  const struct {
    int32_t kind;
    uint32_t dome, ring;
  } cases[] = {{0, 0xA0FFFFFFu, 0xA06464C8u},  {1, 0xE6C83232u, 0xE6C83232u}, {2, 0xFF3232C8u, 0xFF3232C8u},
               {6, 0xB4C86432u, 0xB4C86432u},  {7, 0xA0FFFFFFu, 0xFF3232C8u}, {8, 0xA0FFFFFFu, 0xA06464C8u},
               {-3, 0xA0FFFFFFu, 0xA06464C8u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const struct {
      // Both spawn functions share this signature, so one loop can put either shape through the
      // same checks. They differ in the expected colour and in the number of balls, 180 for the
      // dome and 60 for the ring.
      void (*spawn)(const D3DXVECTOR3&, int32_t, float);
      uint32_t colour;
      size_t balls;
    } shapes[] = {{SpawnDomeKind, c.dome, 180}, {SpawnFacingRingKind, c.ring, 60}};
    for (const auto& s : shapes) {
      trace.clear();
      effect_test::draw_counter_t draws;
      s.spawn(D3DXVECTOR3(0, 0, 0), c.kind, 2.0f);
      EXPECT_EQ(draws.draws(), 0);
      EXPECT_EQ(traced("ball_02"), s.balls);
      EXPECT_EQ(traced("circle_11"), 3u);
      for (const auto& item : trace.items()) EXPECT_EQ(item.params.colour, s.colour);
      ClearEffects();
    }
  }
}

// A ball's delay and lifetime add up to 1.6 s, so one that starts at 0.3 lives 1.3 s. The circles
// start at 0.4 and live 1.2 s, which gives the same end. Changing one of these times alone would
// break the common ending.
TEST_F(KindDomes, TheDomeSweepsFromTheBottomAndAllEndsTogether) {
  const D3DXVECTOR3 p(1, 0, -1);
  SpawnDomeKind(p, 3, 2.0f);
  double last_delay = 0;
  for (const auto& ball : showing("ball_02")) {
    const D3DXVECTOR3 off =
        D3DXVECTOR3(ball.params.position[0], ball.params.position[1], ball.params.position[2]) - p;
    EXPECT_NEAR(D3DXVec3Length(&off), 2.0f, 1e-5f);
    EXPECT_NEAR(ball.start_delay + ball.lifetime, 1.6, 1e-9);
    // Delays may repeat but not fall from one traced ball to the next, so the trace order is also
    // the order of the sweep. That is why the first item can be checked as the lowest point.
    EXPECT_GE(ball.start_delay, last_delay);
    EXPECT_LT(ball.start_delay, 0.4);
    last_delay = ball.start_delay;
    EXPECT_FLOAT_EQ(ball.params.size[0], 0.4f);
  }
  EXPECT_FLOAT_EQ(showing("ball_02").front().params.position[1], -2.0f);  // the south pole first
  for (const auto& ring : showing("circle_11")) {
    EXPECT_DOUBLE_EQ(ring.start_delay, 0.4);
    EXPECT_DOUBLE_EQ(ring.lifetime, 1.2);
    EXPECT_EQ(ring.opacity.ease, EaseFlicker);
  }
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef048", "ef075b"}));
  // Thirty steps of 0.02 make 0.6 s, enough for the two later sounds to join the two played at the
  // spawn.
  frames.run(30, 0.02);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef048", "ef075b", "ef228", "ef109b"}));
}

// A ball's offset from the centre has length 3, the size, and a dot product of about zero with the
// unit viewing direction. Together these put the balls on a circle in the plane across the line of
// sight, checked for three different eyes.
TEST_F(KindDomes, TheFacingCircleLiesAcrossTheViewingDirection) {
  const D3DXVECTOR3 eyes[] = {{0, 0, -10}, {10, 5, 3}, {-4, 12, -6}};
  const D3DXVECTOR3 p(1, 2, 0.5f);
  for (const auto& eye : eyes) {
    SCOPED_TRACE(eye.x);
    look(eye, p);
    // A frame of zero length runs between moving the eye and spawning, and the trace is emptied
    // after it, so the items checked below come from the spawn alone.
    frames.step(0.0);
    trace.clear();
    SpawnFacingRingKind(p, 2, 3.0f);
    D3DXVECTOR3 view = p - eye;
    D3DXVec3Normalize(&view, &view);
    const auto balls = showing("ball_02");
    ASSERT_EQ(balls.size(), 60u);
    for (const auto& ball : balls) {
      const D3DXVECTOR3 off = D3DXVECTOR3(ball.params.position[0], ball.params.position[1],
                                          ball.params.position[2]) - p;
      EXPECT_NEAR(D3DXVec3Length(&off), 3.0f, 1e-4f);
      EXPECT_NEAR(D3DXVec3Dot(&off, &view), 0.0f, 1e-3f);
      EXPECT_DOUBLE_EQ(ball.lifetime, 0.6);
    }
    ClearEffects();
  }
}

// These ids spawn plain items and no effect object, so CreateEffect returns null even when it has
// worked, and the traced balls are the proof. Kind 4 has one colour for both shapes, and a ball is
// 0.2 of the size wide: 0.1 for size 0.5.
TEST_F(KindDomes, TheIdsAreLiveAndReadKindAndSize) {
  const struct {
    int32_t id;
    size_t balls;
  } cases[] = {{128, 180}, {670, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    trace.clear();
    EXPECT_TRUE(EffectIdLive(c.id));
    EffectRequest request;
    request.effect_id = c.id;
    request.parameter1 = 4;
    request.size = 0.5f;
    EXPECT_EQ(CreateEffect(request), nullptr);
    const auto balls = showing("ball_02");
    ASSERT_EQ(balls.size(), c.balls);
    EXPECT_EQ(balls[0].params.colour, 0xA0969632u);
    EXPECT_FLOAT_EQ(balls[0].params.size[0], 0.1f);
    ClearEffects();
  }
}

}  // namespace black_hole_test
