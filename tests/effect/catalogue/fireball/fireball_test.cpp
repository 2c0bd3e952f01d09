// The fireball: its afterimage head, a fire-smoke puff per 0.025 s tick along
// its path up to the update that reaches the flight time, flight times that
// are not positive numbers; the shots: colours by kind (white outside the
// known kinds), the five fires at the target and the sounds on arrival, and
// the ids that throw them.
#include "effect/catalogue/fireball/fireball.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/render/afterimage.h"
#include "effect/sound/sound_effect.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace fireball_test {

using efEffect::CFireball;

// Tests CFireball alone and the complete shot that SpawnFireballShot builds around it: a flash,
// thrown puffs, the ball, and five fires whose negative elapsed makes them wait for the ball to
// arrive. Single balls are driven by hand through advance, which leaves just one update's puffs in
// the trace; sounds and the ending of a shot are tested by stepping frames. The fixture adds
// delayed sounds and the shine picture to the fire fixture. All tests fly between the same two
// points, so expected positions are plain fractions of that path.
class Fireball : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    InstallDelayedSounds();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "fireball.pak", {"shine_00"}));
  }
  // The handler is set through a free function and would outlive this fixture, so it is cleared
  // before the base is torn down.
  void TearDown() override {
    SetDelayedSoundHandler(nullptr);
    fire_fixture_t::TearDown();
  }

  inline static const D3DXVECTOR3 kFrom{0.0f, 2.0f, 0.0f};
  inline static const D3DXVECTOR3 kTo{10.0f, 0.0f, -20.0f};

  // One update as the table runs it: elapsed first, then the update. The
  // puffs it made are left in the trace.
  bool advance(CFireball* ball, double step) {
    // Clearing first also drops the head recorded by the constructor, so an empty trace after the
    // call means that no puff was made.
    trace.clear();
    ball->elapsed += step;
    return ball->Update(step);
  }
  static std::vector<CFireball*> balls() { return in_table<CFireball>(); }
};

TEST_F(Fireball, ItsHeadFliesToTheTargetShrinkingAndFadingIn) {
  // The recorder must exist before the ball, because the constructor already hands over the head.
  fire_test::hand_over_recorder_t handed;
  auto* ball = new CFireball(kFrom, kTo, 0x966464C8u, 0.7, 2.5f);
  EXPECT_TRUE(live(ball));
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef064", "ef063"}));
  ASSERT_EQ(trace.items().size(), 1u);
  const auto& head = trace.items()[0];
  EXPECT_EQ(head.class_name, "CBBAfter");
  EXPECT_EQ(picture(head), "smoke");
  EXPECT_EQ(head.pass, 5);
  EXPECT_DOUBLE_EQ(head.lifetime, 0.7);
  EXPECT_EQ(head.params.position[1], kFrom.y);
  EXPECT_EQ(head.params.size[0], 2.5f);
  EXPECT_EQ(head.params.size[1], 2.5f);
  EXPECT_EQ(head.params.colour, 0x966464C8u);
  EXPECT_EQ(head.position.func, TweenVec3);
  EXPECT_EQ(D3DXVECTOR3(head.position.a[0], head.position.a[1], head.position.a[2]), kTo);
  EXPECT_EQ(head.size.a[0], 0.0f);
  EXPECT_FLOAT_EQ(head.opacity.a[0], 0.1f);
  EXPECT_FLOAT_EQ(head.opacity.b[0], 1.0f);
  ASSERT_EQ(handed.items().size(), 1u);
  // The afterimage spacing and lifetime are not read from the traced item, so the test reaches for
  // the object itself.
  const auto* after = dynamic_cast<const CBBAfter*>(handed.items()[0]);
  ASSERT_NE(after, nullptr);
  EXPECT_DOUBLE_EQ(after->interval, 0.033);
  EXPECT_DOUBLE_EQ(after->afterimage_lifetime, 0.3);
}

TEST_F(Fireball, ItPuffsEvery25MsAlongItsPathAndEndsOnReachingTheFlightTime) {
  // Each step: the puffs' path fractions (from the step's start, 0.025 apart)
  // and whether the ball goes on. Flight time 0.1.
  const struct {
    std::vector<double> steps;
    // Time left over from a step counts towards the next puff. In the second case 0.01 + 0.01 is
    // below 0.025 and gives none; adding 0.09 makes 0.11, enough for four. They are placed from
    // the step's start at 0.02 s, so 0.02 / 0.1 = 0.2, then 0.25 further each time.
    std::vector<std::vector<double>> fractions;
    // False belongs to the step that brings elapsed to the flight time or beyond: 4 × 0.03 = 0.12
    // in the first case. That last update still makes its puffs.
    std::vector<bool> going;
  } cases[] = {
      {{0.03, 0.03, 0.03, 0.03}, {{0.0}, {0.3}, {0.6}, {0.9}}, {true, true, true, false}},
      {{0.01, 0.01, 0.09}, {{}, {}, {0.2, 0.45, 0.7, 0.95}}, {true, true, false}},
      // One step over the whole flight puffs every tick it passed.
      {{0.19}, {{0.0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5}}, {false}},
  };
  for (const auto& c : cases) {
    auto* ball = new CFireball(kFrom, kTo, 0x96C86496u, 0.1, 2.0f);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << c.steps.size() << " steps, step " << i);
      EXPECT_EQ(advance(ball, c.steps[i]), c.going[i]);
      const auto& puffs = trace.items();
      ASSERT_EQ(puffs.size(), c.fractions[i].size());
      for (size_t k = 0; k < puffs.size(); ++k) {
        const float f = static_cast<float>(c.fractions[i][k]);
        // The fraction is not held to 1: in the third case, 0.19 s holds seven ticks and the last
        // puff lies at 1.5, half a path beyond the target.
        const D3DXVECTOR3 at = kFrom + f * (kTo - kFrom);
        EXPECT_EQ(picture(puffs[k]), "smoke");
        EXPECT_EQ(puffs[k].pass, 5);
        EXPECT_DOUBLE_EQ(puffs[k].lifetime, 0.4);
        EXPECT_EQ(puffs[k].params.colour, 0x96C86496u);
        EXPECT_NEAR(puffs[k].params.position[0], at.x, 1e-4);
        EXPECT_NEAR(puffs[k].params.position[1], at.y, 1e-4);
        EXPECT_NEAR(puffs[k].params.position[2], at.z, 1e-4);
        // (0.4 … 0.6) of 2 × (0.7 … 0.8).
        EXPECT_GE(puffs[k].params.size[0], 0.56f - 1e-5f);
        EXPECT_LT(puffs[k].params.size[0], 0.96f + 1e-5f);
      }
    }
    // The ball was updated outside the table's own loop, so returning false does not remove it and
    // the test deletes it.
    delete ball;
  }
}

// Infinity is treated like zero, negative and NaN: the ball ends at once instead of flying
// forever.
TEST_F(Fireball, AFlightTimeThatIsNotAPositiveNumberEndsAtTheFirstUpdateWithoutPuffs) {
  for (double f :
       {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(f);
    auto* ball = new CFireball(kFrom, kTo, 0xFFFFFFFFu, f, 1.0f);
    EXPECT_FALSE(advance(ball, 0.1));
    EXPECT_TRUE(trace.items().empty());
    delete ball;
    ClearEffects();
  }
}

TEST_F(Fireball, ShotColoursFollowTheKindAndEveryOtherKindIsWhite) {
  const struct {
    int32_t kind;
    // The flash is given without alpha, the other three with it. Kind 1 stands apart with denser
    // smoke, alpha 0xC8 and 0xA0 where the other kinds have 0x96 and 0x78.
    uint32_t flash, smoke, fire_smoke, fire_flame;
  } cases[] = {
      {1, 0xC86432, 0xC8C85032u, 0xA0C85032u, 0xC8F0321Fu},
      {4, 0x969632, 0x96969632u, 0x78969632u, 0xC8FFD700u},
      {5, 0xC86496, 0x96C86496u, 0x78C86496u, 0xC8C86496u},
      {7, 0x6464C8, 0x966464C8u, 0x786464C8u, 0xC81F32F0u},
      {2, 0xFFFFFF, 0x96FFFFFFu, 0x78FFFFFFu, 0xC8FFFFFFu},
      {3, 0xFFFFFF, 0x96FFFFFFu, 0x78FFFFFFu, 0xC8FFFFFFu},
      {6, 0xFFFFFF, 0x96FFFFFFu, 0x78FFFFFFu, 0xC8FFFFFFu},
      {0, 0xFFFFFF, 0x96FFFFFFu, 0x78FFFFFFu, 0xC8FFFFFFu},
      {8, 0xFFFFFF, 0x96FFFFFFu, 0x78FFFFFFu, 0xC8FFFFFFu},
      {-1, 0xFFFFFF, 0x96FFFFFFu, 0x78FFFFFFu, 0xC8FFFFFFu},
      {INT_MIN, 0xFFFFFF, 0x96FFFFFFu, 0x78FFFFFFu, 0xC8FFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    trace.clear();
    SpawnFireballShot(kFrom, kTo, 3.0f, c.kind, 0.5);
    const auto shines = showing("shine_00");
    ASSERT_FALSE(shines.empty());
    // The mask removes alpha, leaving only the colour to compare.
    EXPECT_EQ(shines[0].params.colour & 0xFFFFFFu, c.flash);
    ASSERT_EQ(balls().size(), 1u);
    EXPECT_EQ(balls()[0]->colour, c.smoke);
    const auto fires = in_table<efEffect::CFire>();
    ASSERT_EQ(fires.size(), 5u);
    for (const auto* fire : fires) {
      EXPECT_EQ(fire->smoke_colour, c.fire_smoke);
      EXPECT_EQ(fire->flame_colour, c.fire_flame);
    }
    // Each case expects exactly one ball and five fires, so those of the previous kind must go.
    ClearEffects();
  }
}

TEST_F(Fireball, AShotThrowsPuffsFliesAndSetsFiveFiresAlongZWhenItArrives) {
  const float s = 1.5f;
  const double f = 0.2;
  SpawnFireballShot(kFrom, kTo, s, 1, f);
  // Eight puffs thrown out of the start, beside the ball's head.
  size_t thrown = 0;
  for (const auto& item : showing("smoke")) {
    // The ball's head shows the same picture but is a CBBAfter; the class name keeps it out of the
    // count of eight.
    if (item.class_name != "CBillboard") continue;
    ++thrown;
    EXPECT_EQ(D3DXVECTOR3(item.params.position[0], item.params.position[1], item.params.position[2]), kFrom);
    EXPECT_DOUBLE_EQ(item.lifetime, 0.4);
    EXPECT_EQ(item.params.colour, 0xC8C85032u);
    // With s = 1.5 the sizes run from 0.4 × 0.3 × 1.5 = 0.18 to 0.6 × 0.4 × 1.5 = 0.36, with a
    // little room for rounding.
    EXPECT_GE(item.params.size[0], 0.4f * 0.3f * s - 1e-5f);
    EXPECT_LT(item.params.size[0], 0.6f * 0.4f * s + 1e-5f);
  }
  EXPECT_EQ(thrown, 8u);
  const auto shot = balls();
  ASSERT_EQ(shot.size(), 1u);
  EXPECT_EQ(shot[0]->start, kFrom);
  EXPECT_EQ(shot[0]->target, kTo);
  EXPECT_EQ(shot[0]->flight_time, f);
  EXPECT_EQ(shot[0]->size, s);
  // The middle fire first and largest, then the pairs outward, 0.15 s apart.
  const struct {
    float z;
    int32_t flames;
    float size;
    // With a flight time of 0.2 s, the middle fire starts at 0.2 s, the inner pair at 0.35 s and
    // the outer pair at 0.5 s. The rows are in creation order, which the loop below relies on.
    double delay;
  } expected[] = {{0, 18, 2.0f, f},
                  {7, 0, 1.5f, f + 0.15},
                  {-7, 0, 1.5f, f + 0.15},
                  {14, 0, 1.5f, f + 0.3},
                  {-14, 0, 1.5f, f + 0.3}};
  const auto fires = in_table<efEffect::CFire>();
  ASSERT_EQ(fires.size(), 5u);
  for (size_t i = 0; i < fires.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fires[i]->position, kTo + D3DXVECTOR3(0, 0, expected[i].z));
    EXPECT_EQ(fires[i]->flame_limit, expected[i].flames);
    EXPECT_FLOAT_EQ(fires[i]->smoke_size, expected[i].size);
    EXPECT_FLOAT_EQ(fires[i]->ring_size, expected[i].size);
    EXPECT_EQ(fires[i]->flame_spread, 12.0f);
    EXPECT_EQ(fires[i]->flame_lifetime, 1.6);
    EXPECT_DOUBLE_EQ(fires[i]->elapsed, -expected[i].delay);
  }
  // The fire sounds wait for the ball's arrival.
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef064", "ef063"}));
  // Six frames make 0.15 s, still before the arrival at 0.2 s.
  frames.run(6, 0.025);
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef064", "ef063"}));
  // Four more reach 0.25 s: the middle fire is due, while the next pair at 0.35 s is not, so
  // exactly four new sounds are expected.
  frames.run(4, 0.025);
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef064", "ef063", "ef063", "ef064", "ef704", "ef703"}));
}

TEST_F(Fireball, AShotWithoutAUsableFlightTimeOrDirectionLandsAtOnceWithFinitePuffs) {
  for (double f : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(f);
    trace.clear();
    // Equal points give a direction of length zero, which cannot be normalised by division; the
    // loop over the trace checks that no NaN or infinity gets into the puffs' movement.
    SpawnFireballShot(kTo, kTo, 2.0f, 1, f);  // the target is the start: no way to go
    ASSERT_EQ(balls().size(), 1u);
    // The shot replaces an unusable time by 0 before passing it on, so the fires keep their usual
    // spacing: 0 for the middle one, 0.3 s for the last.
    EXPECT_EQ(balls()[0]->flight_time, 0.0);
    const auto fires = in_table<efEffect::CFire>();
    ASSERT_EQ(fires.size(), 5u);
    EXPECT_EQ(fires[0]->elapsed, 0.0);
    EXPECT_DOUBLE_EQ(fires[4]->elapsed, -0.3);
    for (const auto& item : trace.items())
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(item.position.a[i])) << item.texture;
    // A step of no length is enough, since the flight time of 0 has already been reached.
    frames.step(0.0);
    EXPECT_TRUE(balls().empty());
    ClearEffects();
  }
}

TEST_F(Fireball, TheShotIdsTakeTheirKindSizeAndFlightTime) {
  const struct {
    int32_t id;
    // Id 654 takes its kind from here. The rows for 78 and 79 ask for the opposite colour on
    // purpose, to show that those two ids ignore it, just as they ignore size 2 and throw a ball
    // of 3.
    int32_t parameter1;
    float size;
    uint32_t smoke;
    float ball_size;
  } cases[] = {
      {654, 5, 2.0f, 0x96C86496u, 2.0f},
      {654, 4, 0.0f, 0x96969632u, 3.0f},  // size 0 throws one of 3
      {78, 7, 2.0f, 0xC8C85032u, 3.0f},   // red whatever the request says
      {79, 1, 2.0f, 0x966464C8u, 3.0f},   // blue
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " kind " << c.parameter1);
    EffectRequest request;
    // Only the coordinates that differ from zero are filled in; the comparisons with kFrom and kTo
    // rely on the request's others starting at 0.
    request.position[1] = kFrom.y;
    request.second_position[0] = kTo.x;
    request.second_position[2] = kTo.z;
    request.size = c.size;
    request.parameter1 = c.parameter1;
    // The flight time travels as a float. 0.75 has an exact binary form, so the comparison with
    // the double below can be exact.
    request.parameter2 = effect_word_t::of_float(0.75f);
    const auto shot = create<CFireball>(request, c.id);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0]->colour, c.smoke);
    EXPECT_EQ(shot[0]->size, c.ball_size);
    EXPECT_EQ(shot[0]->flight_time, 0.75);
    EXPECT_EQ(shot[0]->start, kFrom);
    EXPECT_EQ(shot[0]->target, kTo);
    ClearEffects();
  }
}

}  // namespace fireball_test
