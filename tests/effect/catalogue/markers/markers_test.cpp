// The field markers: the trap circle complete at once, step 0 freezing every
// marker, the opacity scaling the circle's rings, the twinkle's blink peak,
// the encounter mark's four aura rates, the barrier's staggered billboards,
// and ids 691 to 694 handed back for a holder to drive and delete.
#include "effect/catalogue/markers/markers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../ice/ice_fixture.h"
#include "effect/base/shared_values.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "plib/xorshift.h"
#include "support/effect_pictures.h"

namespace markers_test {

using namespace efEffect;

// A marker is built outside the effect table and belongs to its holder, which adds the step to
// elapsed and then calls Update with the same step. Update emits the items of the ticks that step
// has crossed, and trace records them; SetVisible and SetColor shape what it emits next. Where
// pieces are random, the tests go back to the same generator state and repeat the draws in the
// same order, so a draw added, dropped or moved in the effect breaks them.
class Markers : public ice_test::ice_fixture_t {
 protected:
  void SetUp() override {
    ice_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "markers.pak",
                                                    {"circle_02", "s_ring0", "cross_00", "mag_deff"}));
  }
  // Elapsed first, then the update, as a holder drives a marker.
  static bool advance(CEffect* effect, double step) {
    // Update finds the end of the step in elapsed and its length in the argument; in the other
    // order it would look at the time before the step.
    effect->elapsed += step;
    return effect->Update(step);
  }
  static std::vector<double> delays(const std::vector<test_support::traced_item_t>& items) {
    std::vector<double> out;
    for (const auto& item : items) out.push_back(item.start_delay);
    return out;
  }
  // One of each marker at the origin, of size 1.
  struct four_t {
    CCircleTrap circle{D3DXVECTOR3(0, 0, 0), 1.0f};
    CTwinkle twinkle{D3DXVECTOR3(0, 0, 0), 1.0f};
    CEncount encount{D3DXVECTOR3(0, 0, 0), 1.0f};
    CMagicBarrier barrier{D3DXVECTOR3(0, 0, 0), 1.0f};
  };
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on
  // with its own checks.
  static void expect_delays(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
  }
};

TEST_F(Markers, ANewTrapCircleHasEmittedOneWholeSecond) {
  CCircleTrap circle(D3DXVECTOR3(1, 0, 2), 2.0f);
  EXPECT_FALSE(circle.registered());
  EXPECT_TRUE(circle.endless);
  EXPECT_DOUBLE_EQ(circle.elapsed, 1.0);
  const auto discs = showing("circle_02");
  // The constructor runs a step of one second and dates its items back across it: five discs 0.2 s
  // apart from −1.0 to −0.2, ten rings 0.1 s apart, and one growing circle.
  expect_delays(delays(discs), {-1.0, -0.8, -0.6, -0.4, -0.2});
  EXPECT_EQ(discs[0].pass, 2);
  EXPECT_EQ(discs[0].params.colour, 0x78000000u);
  EXPECT_FLOAT_EQ(discs[0].params.size[0], 2.4f);
  EXPECT_EQ(discs[0].class_name, "CPrimitive");

  const auto rings = showing("s_ring0");
  ASSERT_EQ(rings.size(), 10u);
  EXPECT_NEAR(rings[9].start_delay, -0.1, 1e-9);
  EXPECT_EQ(rings[0].pass, 5);
  EXPECT_EQ(rings[0].params.colour, 0x3CFFFFFFu);  // ⌊100 × 0.6⌋
  EXPECT_FLOAT_EQ(rings[0].params.rotation, 1.0f);
  EXPECT_FLOAT_EQ(rings[0].rotation.a[0], 1.2f);

  const auto growing = showing("circle_04");
  expect_delays(delays(growing), {-1.0});
  EXPECT_FLOAT_EQ(growing[0].params.size[0], 0.0f);
  EXPECT_FLOAT_EQ(growing[0].size.a[0], 2.8f);
  EXPECT_EQ(growing[0].size.ease, EaseSqrt);
  EXPECT_EQ(growing[0].params.colour, 0x46FFFFFFu);  // ⌊100 × 0.7⌋

  const auto balls = showing("ball_02");
  ASSERT_EQ(balls.size(), 10u);
  EXPECT_EQ(balls[0].class_name, "CBillboard");
  EXPECT_DOUBLE_EQ(balls[0].lifetime, 1.4);
}

TEST_F(Markers, ARisingBallTakesItsDrawsInOrder) {
  auto replay = replay_from_here();
  // The step from 0.05 s to 0.1 s crosses one ball tick, and the ball is dated back by the whole
  // step.
  SpawnTrapCircle(D3DXVECTOR3(1, 0, 2), 0x64FFFFFFu, 2.0f, 255, 5, 0.1, 0.05);
  const auto balls = showing("ball_02");
  ASSERT_EQ(balls.size(), 1u);
  // One draw to a statement, in the order the effect takes them; C++ leaves the order of operands
  // open, so two draws in one expression could swap.
  const float r = replay.r();
  const float phi = ice_test::kTwoPi * replay.r();
  const float w = (0.2f + 0.2f * replay.r()) * 2.0f;
  const float rise = (2.0f + 0.5f * replay.r()) * 2.0f;
  EXPECT_FLOAT_EQ(balls[0].params.position[0], 1.0f + r * 2.0f * std::cos(phi));
  EXPECT_FLOAT_EQ(balls[0].params.position[2], 2.0f + r * 2.0f * std::sin(phi));
  EXPECT_FLOAT_EQ(balls[0].params.size[0], w);
  EXPECT_FLOAT_EQ(balls[0].params.size[1], 2.0f * w);
  EXPECT_FLOAT_EQ(balls[0].position.a[1], rise);
  EXPECT_NEAR(balls[0].start_delay, -0.05, 1e-9);
}

TEST_F(Markers, TheOpacityScalesTheRingsAndTheColourNeverMovesThePass) {
  CCircleTrap circle(D3DXVECTOR3(0, 0, 0), 1.0f);
  trace.clear();
  circle.SetVisible(128);
  EXPECT_TRUE(advance(&circle, 0.1));
  ASSERT_EQ(showing("s_ring0").size(), 1u);
  EXPECT_EQ(showing("s_ring0")[0].params.colour, 0x1EFFFFFFu);  // ⌊(100 × 128 / 255) × 0.6⌋ = 30
  trace.clear();
  circle.SetVisible(255);
  // SetColor brings its own alpha of 255, which replaces the 100 the rings started from: 255 × 0.6
  // is 153, or 0x99.
  circle.SetColor(0xFF204060u);
  EXPECT_TRUE(advance(&circle, 0.1));
  const auto rings = showing("s_ring0");
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].params.colour, 0x99204060u);  // ⌊255 × 0.6⌋
  EXPECT_EQ(rings[0].pass, 5);
  EXPECT_EQ(circle.pass, 5);
}

TEST_F(Markers, AStepOfZeroOrAPausedTimeGroupEmitsNothing) {
  four_t m;
  CEffect* all[] = {&m.circle, &m.twinkle, &m.encount, &m.barrier};
  for (CEffect* marker : all) {
    // Building the circle and the barrier has already emitted items, so the trace is cleared
    // before anything is counted.
    trace.clear();
    EXPECT_TRUE(marker->Update(0.0));
    EXPECT_TRUE(trace.items().empty());
    // Time runs while the group is paused: nothing comes of it.
    const uint32_t mask = CurrentTimeMask;
    // CurrentTimeMask is global, so it has to be put back before time can run again. EXPECT,
    // unlike ASSERT, does not leave the function, and the line that restores the mask is reached
    // even after a failure.
    CurrentTimeMask = 0;
    EXPECT_TRUE(advance(marker, 0.6));
    CurrentTimeMask = mask;
    EXPECT_TRUE(trace.items().empty());
    EXPECT_TRUE(advance(marker, 0.6));
    EXPECT_FALSE(trace.items().empty());
  }
}

TEST_F(Markers, OpacityZeroPausesAllButTheEncounterMark) {
  four_t m;
  const struct {
    CEffect* marker;
    bool emits;
  } cases[] = {{&m.circle, false}, {&m.twinkle, false}, {&m.encount, true}, {&m.barrier, false}};
  for (const auto& c : cases) {
    trace.clear();
    c.marker->SetVisible(0);
    EXPECT_TRUE(advance(c.marker, 0.6));
    EXPECT_EQ(!trace.items().empty(), c.emits);
  }
}

TEST_F(Markers, BadStepsAndSizesStayBounded) {
  const double nan = std::nan("");
  const struct {
    double elapsed, step;
    float size;
    size_t most;  // items at most
  } cases[] = {
      {1e9, 1e9, 1.0f, 4 * 1024},  // each stream capped per update
      {nan, nan, 1.0f, 0},
      {-5.0, -5.0, 1.0f, 0},
      {0.2, 0.2, nan, 7},  // a NaN size still emits its ticks without fault
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    trace.clear();
    SpawnTrapCircle(D3DXVECTOR3(0, 0, 0), 0x64FFFFFFu, c.size, 255, 5, c.elapsed, c.step);
    EXPECT_LE(trace.items().size(), c.most);
  }
  trace.clear();
  // A step of 1e9 s holds about 1e10 ring ticks of 0.1 s. The stream stops at exactly 1024, and
  // four such streams give the bound of 4 × 1024 above.
  SpawnTrapCircle(D3DXVECTOR3(0, 0, 0), 0x64FFFFFFu, 1.0f, 255, 5, 1e9, 1e9);
  EXPECT_EQ(showing("s_ring0").size(), 1024u);
}

TEST_F(Markers, ATwinkleCrossBlinksToItsDrawnPeak) {
  CTwinkle twinkle(D3DXVECTOR3(1, 0, 2), 2.0f);
  auto replay = replay_from_here();
  EXPECT_TRUE(advance(&twinkle, 0.2));
  const auto crosses = showing("cross_00");
  ASSERT_EQ(crosses.size(), 1u);
  const auto& cross = crosses[0];
  const double lifetime = (0.5 + 0.3 * static_cast<double>(replay.r())) * 2.2;
  const float half = (0.3f + 0.3f * replay.r()) * 2.0f;
  const float theta = ice_test::kTwoPi * replay.r();
  const float r = replay.r();
  const float phi = ice_test::kTwoPi * replay.r();
  const float rise = (2.0f + 0.5f * replay.r()) * 2.0f;
  // Twice a full turn times the draw, less one turn, spreads the spin from one turn back to one
  // turn forward of theta.
  const float turn = theta + 2.0f * ice_test::kTwoPi * replay.r() - ice_test::kTwoPi;
  // 180 plus a remainder of 0 to 74 gives 180 to 254. The factor 255 is the full opacity, so 255 /
  // 255 changes nothing here; the division is in integers.
  const float peak = static_cast<float>((180u + replay.w() % 75u) * 255u / 255u) / 255.0f;
  EXPECT_NEAR(cross.lifetime, lifetime, 1e-6);
  EXPECT_FLOAT_EQ(cross.params.size[0], half);
  EXPECT_FLOAT_EQ(cross.params.rotation, theta);
  EXPECT_FLOAT_EQ(cross.params.position[0], 1.0f + r * 2.0f * std::cos(phi));
  EXPECT_FLOAT_EQ(cross.position.a[1], rise);
  EXPECT_FLOAT_EQ(cross.rotation.a[0], turn);
  EXPECT_EQ(cross.opacity.func, TweenFloat);
  EXPECT_EQ(cross.opacity.ease, EaseAbsSin10);
  EXPECT_FLOAT_EQ(cross.opacity.a[0], peak);
  EXPECT_GE(peak, 180.0f / 255.0f);
  EXPECT_LE(peak, 254.0f / 255.0f);
  EXPECT_EQ(cross.params.colour, 0x00505050u);
  EXPECT_EQ(cross.pass, 5);
}

TEST_F(Markers, TheEncounterMarkRunsItsFourAuraRings) {
  CEncount encount(D3DXVECTOR3(1, 0, 2), 2.0f);
  // auto copies the generator's state instead of holding a reference, so it stays as it was while
  // the marker draws.
  const auto saved = plovik::Xorshift::global();
  EXPECT_TRUE(advance(&encount, 0.2));
  const auto got = trace.items();
  ASSERT_FALSE(got.empty());
  // The same from the calls it should make: 4, 2, 1 and 1 ticks.
  trace.clear();
  plovik::Xorshift::global() = saved;
  // The rings have sizes 2, 1.6, 1.3 and 1.1, which are 1, 0.8, 0.65 and 0.55 of the marker's, and
  // the last three stand as high as their own size. All share one generator, so the order of these
  // calls matters.
  for (int i = 0; i < 4; ++i) SpawnAuraParticles(D3DXVECTOR3(1, 0, 2), 2.0f, 0.7f);
  for (int i = 0; i < 2; ++i) SpawnAuraParticles(D3DXVECTOR3(1, 1.6f, 2), 1.6f, 0.7f);
  SpawnAuraParticles(D3DXVECTOR3(1, 1.3f, 2), 1.3f, 0.7f);
  SpawnAuraParticles(D3DXVECTOR3(1, 1.1f, 2), 1.1f, 0.7f);
  const auto want = trace.items();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_FLOAT_EQ(got[i].params.position[1], want[i].params.position[1]) << i;
    EXPECT_FLOAT_EQ(got[i].params.position[0], want[i].params.position[0]) << i;
    EXPECT_FLOAT_EQ(got[i].params.size[0], want[i].params.size[0]) << i;
  }
}

TEST_F(Markers, TheBarrierStaggersItsBillboardsEveryThreeTenths) {
  CMagicBarrier barrier(D3DXVECTOR3(1, 0, 2), 2.0f);
  const auto first = showing("mag_deff");
  // Billboard i is dated back by 0.3 × i seconds: 1.5 s for i = 5 and 17.7 s for i = 59. With a
  // life of 1.6 s, i = 5 is the last one whose age is still within it.
  ASSERT_EQ(first.size(), 60u);
  EXPECT_NEAR(first[5].start_delay, -1.5, 1e-9);
  EXPECT_NEAR(first[59].start_delay, -17.7, 1e-9);
  const auto& b = first[0];
  EXPECT_DOUBLE_EQ(b.start_delay, 0.0);
  EXPECT_DOUBLE_EQ(b.lifetime, 1.6);
  EXPECT_EQ(b.pass, 5);
  EXPECT_EQ(b.params.colour, 0xC8C85032u);
  EXPECT_FLOAT_EQ(b.params.position[1], 2.0f);
  EXPECT_FLOAT_EQ(b.params.size[0], 2.0f);
  EXPECT_FLOAT_EQ(b.size.a[0], 3.4f);
  EXPECT_EQ(b.size.ease, EaseSqrt);
  trace.clear();
  barrier.SetColor(0x80102030u);
  // The clock is at 0.2 s, short of the first tick at 0.3 s; the next step takes it to 1.0 s, past
  // three.
  EXPECT_TRUE(advance(&barrier, 0.2));
  EXPECT_TRUE(showing("mag_deff").empty());
  EXPECT_TRUE(advance(&barrier, 0.8));  // 0.3, 0.6 and 0.9 s
  const auto later = showing("mag_deff");
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[0].params.colour, 0x80102030u);
  EXPECT_DOUBLE_EQ(later[0].start_delay, 0.0);
}

TEST_F(Markers, TheFactoryHandsEachMarkerBackForItsHolder) {
  const struct {
    int32_t id;
    const char* picture;  // what it shows once visible again
  } cases[] = {{691, "cross_00"}, {692, "circle_02"}, {693, "mag_deff"}, {694, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(EffectIdLive(c.id));
    EffectRequest request{};
    request.effect_id = c.id;
    request.size = 3.0f;
    request.position[0] = 4.0f;
    CEffect* made = CreateEffect(request);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->registered());
    EXPECT_TRUE(made->endless);
    auto* marker = dynamic_cast<CResident<CEffect>*>(made);
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->scale, 3.0f);
    EXPECT_FLOAT_EQ(marker->position.x, 4.0f);
    // The holder: register kept, step, move, fade to 0, delete.
    made->Register(kRegisterFreeSlot);
    made->flags |= kEffectFlagKeep;
    frames.step(0.0);
    const float at[3] = {5.0f, 0.0f, 6.0f};
    // Moved before the step is taken, so what that step emits lies round x = 5, within the scale
    // of 3 and a hundredth more.
    made->SetPosition(at);
    trace.clear();
    frames.step(0.4);
    EXPECT_TRUE(live(made));
    ASSERT_FALSE(trace.items().empty());
    if (*c.picture) {
      const auto shown = showing(c.picture);
      ASSERT_FALSE(shown.empty());
      EXPECT_NEAR(shown.back().params.position[0], 5.0f, 3.0f * 1.01f);
    }
    made->SetVisible(0);
    trace.clear();
    frames.step(0.5);
    EXPECT_EQ(trace.items().empty(), c.id != 694);  // the encounter mark is not gated
    EXPECT_TRUE(live(made));
    delete made;
    // Deleting the marker must also take it out of the table, or the table would go on stepping a
    // dead object.
    EXPECT_FALSE(live(made));
    // A caller that keeps nothing: the marker goes at once (no leak).
    DropEffectResult(CreateEffect(request));
  }
}

}  // namespace markers_test
