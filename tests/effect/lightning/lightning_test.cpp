// Lightning bolts, volts, runs, the thunder ball and the beam trail on the
// recording device: bolt paths and their rebuilds, the visible window, the
// screen ribbon's strips and widths, trail points, fading and lifetimes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/base/effect_table.h"
#include "effect/camera/effect_camera.h"
#include "effect/lightning/effect_beam.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/screen_ribbon.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/render/billboard.h"
#include "support/effect_harness.h"

namespace lightning_test {

using effect_test::draw_counter_t;
using effect_test::seed_engine;

// Drives the lightning effects by hand on a recording device: the tests set elapsed times, ages or
// segment counts directly, call Update, BuildBolt or Draw, and then read the effects' fields or
// the recorded calls. The fixture's bolt makes a built bolt through these three points, strips
// turns a drawing into triangle counts, and LastRibbonVertices gives the vertices behind them. A
// ribbon of n points has 2n vertices and 2n - 2 triangles, which is how the expected counts are
// found. Effects spawned by other effects are looked up in the effect table through live_effects.
const D3DXVECTOR3 kStart(-4, 2, 0), kMiddle(0, 3, 0), kEnd(4, -2, 0);

float distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3Length(&d);
}

template <class T>
std::vector<T*> live_effects() {
  return effect_test::effects_in_table<T>();
}

class LightningTest : public effect_test::effect_fixture_t {
 protected:
  void SetUp() override {
    effect_fixture_t::SetUp();
    // A fixed seed makes the random jags repeat from run to run.
    seed_engine(1, 2, 3, 4);
    effect_camera.Setup();
  }
  // The primitive counts of the strips drawn by `draw`.
  template <class F>
  std::vector<DWORD> strips(F&& draw) {
    // Earlier calls are dropped so that only what `draw` issues is counted.
    platform::d3d9::clear_recorded_calls(device_);
    draw();
    std::vector<DWORD> counts;
    for (const auto& c : platform::d3d9::recorded_calls(device_)) {
      if (c.call != platform::d3d9::call_t::draw_primitive_up) continue;
      // For this call a is the primitive type, b the primitive count and c the vertex stride.
      EXPECT_EQ(c.a, static_cast<DWORD>(D3DPT_TRIANGLESTRIP));
      EXPECT_EQ(c.c, sizeof(BillboardVertex));
      counts.push_back(c.b);
    }
    return counts;
  }
  // Sets the count before building, because BuildBolt is what clamps it. last_visible takes the
  // raw request, so an out-of-range count is fit for looking at the path but not for drawing.
  CEffectThunder* bolt(int32_t segments) {
    auto* t = new CEffectThunder(kStart, kMiddle, kEnd, 0.5f, 0.3f, 0.03f);
    t->segment_count = segments;
    t->last_visible = segments;
    t->BuildBolt();
    return t;
  }
};

TEST_F(LightningTest, TheSegmentCountIsClampedAndTheEndsAreTheGivenPoints) {
  const struct {
    int32_t asked, built;
  } cases[] = {{0, 1}, {-7, 1}, {1, 1}, {8, 8}, {32, 32}, {40, 32}, {1 << 30, 32}};
  for (const auto& c : cases) {
    CEffectThunder* t = bolt(c.asked);
    EXPECT_EQ(t->segment_count, c.built) << c.asked;
    EXPECT_EQ(t->built_segments, c.built) << c.asked;
    EXPECT_EQ(t->bolt_path[0], kStart);
    EXPECT_EQ(t->bolt_path[c.built], kEnd);
    // Inner points may stray from the base path by the jag amplitude of 0.3 at most, plus rounding
    // slack. The two ends are never jagged, hence the exact comparisons above; with one segment
    // this loop has nothing to check.
    for (int32_t i = 1; i < c.built; ++i)
      EXPECT_LE(distance(t->bolt_path[i], t->base_path[i]), 0.3f + 1e-5f) << c.asked << " point " << i;
    delete t;
  }
}

TEST_F(LightningTest, AnAutomaticCountThatTruncatesToZeroBuildsOneSegment) {
  // Length 1 against a half-width of 1: trunc(1 / 1 / 5) = 0.
  CLightningVolt* volt = SpawnLightningVolt(D3DXVECTOR3(0, 0, 0), 1.0f, 1.0f, 0.5);
  ASSERT_NE(volt, nullptr);
  EXPECT_EQ(volt->segment_count, 1);
  EXPECT_EQ(volt->built_segments, 1);
  // The volt strikes downwards: it starts its length above the given position and ends on it.
  EXPECT_EQ(volt->bolt_path[0], D3DXVECTOR3(0, 1, 0));
  EXPECT_EQ(volt->bolt_path[1], D3DXVECTOR3(0, 0, 0));
  EXPECT_FLOAT_EQ(volt->jag_amplitude, 0.1f);
  EXPECT_EQ(volt->texture, nullptr);
  // Length 20, half-width 0.5: eight segments.
  CLightningVolt* tall = SpawnLightningVolt(D3DXVECTOR3(0, 0, 0), 20.0f, 0.5f, 0.5);
  // 20 / 0.5 / 5 = 8, and the visible window covers the whole volt from the start.
  EXPECT_EQ(tall->segment_count, 8);
  EXPECT_EQ(tall->last_visible, 8);

  // A segment count of 0 asks for the automatic one. The ends are 1 apart and the half-width is 1,
  // so the quotient truncates to 0 again and is raised to 1.
  auto* run = new CLightningRun("thunder_04", kStart, kStart, kStart + D3DXVECTOR3(1, 0, 0), 1.0f, 0.0f, 0,
                                1.0, 0.5f);
  EXPECT_EQ(run->segment_count, 1);
  EXPECT_EQ(run->pointed_ends, 1);
  // A half-width of 0 asks for endless segments and gets the most a bolt has.
  auto* thin = new CLightningRun("thunder_04", kStart, kMiddle, kEnd, 0.0f, 0.0f, 0, 1.0, 0.5f);
  EXPECT_EQ(thin->segment_count, 32);
}

TEST_F(LightningTest, TheBasePathIsTwoCurvedHalvesKeptUntilTheCountChanges) {
  CEffectThunder* t = bolt(8);
  EXPECT_EQ(t->base_path[0], kStart);
  EXPECT_EQ(t->base_path[4], kMiddle);
  EXPECT_EQ(t->base_path[8], kEnd);
  // At a quarter: S + 2t(Q − S) + t²(S − 2Q + M) with t = 0.5, Q = M − C/4.
  const D3DXVECTOR3 q = kMiddle - (kEnd - kStart) / 4.0f;
  // With these points Q = (0, 3) - (8, -4) / 4 = (-2, 4), and the quarter point is (-2, 4) + 0.25
  // * (0, -3) = (-2, 3.25).
  const D3DXVECTOR3 quarter = kStart + (q - kStart) + 0.25f * (kStart - 2.0f * q + kMiddle);
  EXPECT_LT(distance(t->base_path[2], quarter), 1e-5f);

  std::vector<D3DXVECTOR3> before(t->base_path, t->base_path + 9);
  // Moving the middle alone changes nothing, since the base path is only recomputed when the
  // segment count differs from the last build. The count of 4 below forces that, and the new
  // middle then sits at index 2.
  t->middle = D3DXVECTOR3(0, 10, 0);
  t->BuildBolt();
  EXPECT_EQ(std::vector<D3DXVECTOR3>(t->base_path, t->base_path + 9), before);
  t->segment_count = 4;
  t->BuildBolt();
  EXPECT_EQ(t->base_path[2], D3DXVECTOR3(0, 10, 0));
}

TEST_F(LightningTest, ARebuildDrawsItsRandomValuesInOrderAndScrollsTheTexture) {
  CEffectThunder* t = bolt(4);
  const float va = t->uv[1], vb = t->uv[3];
  // Counting starts after the first build, so only the rebuild's random draws are included.
  draw_counter_t counter;
  t->BuildBolt();
  // Three inner points of three draws each, then the scroll.
  EXPECT_EQ(counter.draws(), 3 * 3 + 1);
  const float scroll = t->uv[1] - va;
  EXPECT_GE(scroll, 0.0f);
  EXPECT_LT(scroll, 1.0f);
  // Both v coordinates, uv[1] and uv[3], move by the same amount, so the texture slides along the
  // bolt without stretching.
  EXPECT_NEAR(t->uv[3] - vb, scroll, 1e-6f);
}

TEST_F(LightningTest, AnEmptyWindowOrARunAtItsStartDrawsNothing) {
  CEffectThunder* t = bolt(8);
  // Equal window ends leave no segment to draw. That is a normal state, so Draw still returns
  // true.
  t->first_visible = t->last_visible = 3;
  EXPECT_TRUE(strips([&] { EXPECT_TRUE(t->Draw()); }).empty());
  // A count changed since the build draws nothing and says so.
  t->segment_count = 9;
  EXPECT_TRUE(strips([&] { EXPECT_FALSE(t->Draw()); }).empty());

  auto* run = new CLightningRun("thunder_04", kStart, kMiddle, kEnd, 0.5f, 0.0f, 8, 1.0, 0.5f);
  ASSERT_TRUE(run->Update(0));
  EXPECT_TRUE(strips([&] { run->Draw(); }).empty());
  // The whole bolt of eight segments: one strip of nine points.
  CEffectThunder* whole = bolt(8);
  // Nine points make 18 vertices and therefore 16 triangles.
  EXPECT_EQ(strips([&] { whole->Draw(); }), std::vector<DWORD>{16});
}

TEST_F(LightningTest, TheRunWindowEntersAtTheStartAndLeavesAtTheEnd) {
  // The values fit a window half the bolt long whose head travels 1.5 bolt lengths over the
  // lifetime. At 0.5 the head is at 0.5 * 1.5 * 10 = 7.5, giving last 7, and the tail is 5 behind
  // at 2.5, giving first 2. At 0.9 the head would be at 13.5 and is held at 10, while the tail is
  // at 8.
  const struct {
    double elapsed;
    int32_t first, last;
  } cases[] = {{0.0, 0, 0}, {0.2, 0, 3}, {0.5, 2, 7}, {0.9, 8, 10}, {1.0, 10, 10}};
  auto* run = new CLightningRun("thunder_04", kStart, kMiddle, kEnd, 0.5f, 0.0f, 10, 1.0, 0.5f);
  for (const auto& c : cases) {
    run->elapsed = c.elapsed;
    // A step of 0 shows that the window depends on elapsed alone. At exactly the lifetime the run
    // is still alive; only beyond it does Update return false.
    ASSERT_TRUE(run->Update(0));
    EXPECT_EQ(run->first_visible, c.first) << c.elapsed;
    EXPECT_EQ(run->last_visible, c.last) << c.elapsed;
  }
  run->elapsed = 1.01;
  EXPECT_FALSE(run->Update(0.01));
}

TEST_F(LightningTest, TheBoltRibbonHasPointedEndsAndScrollingV) {
  CEffectThunder* t = bolt(4);
  // Without jag the rebuilt path is the smooth base path, so the vertices do not depend on random
  // offsets.
  t->jag_amplitude = 0;
  t->BuildBolt();
  t->pointed_ends = 1;
  t->first_visible = 1;
  t->last_visible = 3;
  // The window from 1 to 3 holds two segments: three points, six vertices, four triangles.
  ASSERT_EQ(strips([&] { t->Draw(); }), std::vector<DWORD>{4});
  const auto v = LastRibbonVertices();
  ASSERT_EQ(v.size(), 6u);
  const float ua = t->uv[0], ub = t->uv[2], va = t->uv[1], step = t->uv[3] - t->uv[1];
  // Vertices 0 and 4 begin the pairs of the first and last visible points, not of the bolt's own
  // ends. The tips therefore move with the window: each pair collapses to one position, takes the
  // end colour and uses the middle of the u range.
  for (size_t end : {0u, 4u}) {
    EXPECT_EQ(v[end].x, v[end + 1].x);
    EXPECT_EQ(v[end].y, v[end + 1].y);
    EXPECT_EQ(v[end].diffuse, t->end_colour);
    EXPECT_FLOAT_EQ(v[end].u, (ua + ub) / 2);
  }
  EXPECT_EQ(v[2].diffuse, t->colour);
  EXPECT_EQ(v[2].u, ua);
  EXPECT_EQ(v[3].u, ub);
  // v starts at va on the first visible point, which is point 1 of the bolt, and grows by one step
  // per point from there.
  EXPECT_FLOAT_EQ(v[0].v, va);
  EXPECT_FLOAT_EQ(v[2].v, va + step);
  EXPECT_FLOAT_EQ(v[4].v, va + 2 * step);
  EXPECT_NE(v[2].x, v[3].x);
}

TEST_F(LightningTest, APointBehindTheCameraSplitsTheRibbonAndIsNotDrawn) {
  auto* beam = new CEffectBeam(0xFFFFFFFF, 0, 1.0, 0.5f, 0);
  for (const D3DXVECTOR3& p : {D3DXVECTOR3(-3, 0, 0), D3DXVECTOR3(-2, 0, 0), D3DXVECTOR3(0, 0, -20),
                               D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(3, 0, 0), D3DXVECTOR3(4, 0, 0)})
    beam->AddPoint(p);
  // The point at z = -20 cuts the trail into two points and three points, giving 2 and 4
  // triangles. LastRibbonVertices holds both strips, 4 + 6 = 10 vertices.
  EXPECT_EQ(strips([&] { beam->Draw(); }), (std::vector<DWORD>{2, 4}));
  EXPECT_EQ(LastRibbonVertices().size(), 10u);
  for (const BillboardVertex& v : LastRibbonVertices()) {
    EXPECT_GT(v.rhw, 0.0f);
    EXPECT_GE(v.z, 0.0f);
  }
  // A lone point between two behind ones makes no strip.
  auto* lone = new CEffectBeam(0xFFFFFFFF, 0, 1.0, 0.5f, 0);
  for (const D3DXVECTOR3& p : {D3DXVECTOR3(0, 0, -20), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0, -30)})
    lone->AddPoint(p);
  EXPECT_TRUE(strips([&] { lone->Draw(); }).empty());
}

TEST_F(LightningTest, TheRibbonWidthFollowsTheProjectionAndNarrowsWithAge) {
  auto* beam = new CEffectBeam(0xFF102030, 0, 1.0, 0.5f, 0);
  beam->AddPoint(D3DXVECTOR3(-1, 0, 0));
  beam->AddPoint(D3DXVECTOR3(1, 0, 0));
  beam->ages[0] = 0.25;
  ASSERT_EQ(strips([&] { beam->Draw(); }).size(), 1u);
  const auto v = LastRibbonVertices();
  ASSERT_EQ(v.size(), 4u);
  // A horizontal ribbon: the two vertices of a point lie above each other,
  // rhw × K apart on each side, K = pixel scale × half-width.
  const float k = effect_camera.pixel_scale * 0.5f;
  // An age of 0.25 out of a lifetime of 1 leaves 0.75 of the width, while the second point has age
  // 0 and keeps all of it. The colour stays unchanged in this mode.
  EXPECT_NEAR(v[0].y - v[1].y, 2 * v[0].rhw * k * 0.75f, 1e-3f);
  EXPECT_NEAR(v[2].y - v[3].y, 2 * v[2].rhw * k, 1e-3f);
  EXPECT_FLOAT_EQ(v[0].x, v[1].x);
  EXPECT_EQ(v[0].diffuse, 0xFF102030u);
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_EQ(v[1].u, 1.0f);
}

TEST_F(LightningTest, TheHundredAndThirtiethPointDropsTheOldestAndKeepsTheOthersV) {
  // Half-width 0.5 and u range 1: v grows by the distance.
  auto* beam = new CEffectBeam(0xFFFFFFFF, 0, 1.0, 0.5f, 0);
  for (int i = 0; i < 129; ++i) beam->AddPoint(D3DXVECTOR3(static_cast<float>(i), 0, 0));
  EXPECT_EQ(beam->point_count(), 129);
  EXPECT_FLOAT_EQ(beam->v[128], 128.0f);
  beam->ages[1] = 0.5;
  // The previous point is at x = 128 with v = 128, so the new one 3 further on gets 131.
  beam->AddPoint(D3DXVECTOR3(131, 0, 0));
  EXPECT_EQ(beam->point_count(), 129);
  EXPECT_EQ(beam->points[0], D3DXVECTOR3(1, 0, 0));
  // The ages shift together with the points, so the 0.5 set on point 1 is now on point 0.
  EXPECT_EQ(beam->ages[0], 0.5);
  // The remaining v values are not counted again from 0; otherwise the texture would jump along
  // the trail whenever an old point drops out.
  EXPECT_FLOAT_EQ(beam->v[0], 1.0f);
  EXPECT_FLOAT_EQ(beam->v[127], 128.0f);
  EXPECT_EQ(beam->points[128], D3DXVECTOR3(131, 0, 0));
  EXPECT_FLOAT_EQ(beam->v[128], 131.0f);
  // v is worked out again from the point before. The last point now lies on that point, at
  // distance 0, so it gets the same v of 128.
  beam->MoveLastPoint(D3DXVECTOR3(128, 0, 0));
  EXPECT_FLOAT_EQ(beam->v[128], 128.0f);
  // A ribbon without width repeats nothing and stays finite.
  auto* flat = new CEffectBeam(0xFFFFFFFF, 0, 1.0, 0.0f, 0);
  flat->AddPoint(D3DXVECTOR3(0, 0, 0));
  flat->AddPoint(D3DXVECTOR3(1, 0, 0));
  // v is the distance scaled by the width, so a width of 0 needs its own case to avoid dividing by
  // zero.
  EXPECT_EQ(flat->v[1], 0.0f);
}

TEST_F(LightningTest, AFadingBeamFadesInFromItsTailAndOutWithAge) {
  // The colour's own alpha is 0x80. While fading in, the values fit 2 * (elapsed - age): 0.25 and
  // 0.125 give 0.25, so 0x20. Late in the beam's life they fit 2 * (1 - age): 0.875 also gives
  // 0.25, and 0.5 or less of age would give full strength.
  const struct {
    double elapsed, age;
    uint32_t alpha;
  } cases[] = {{0.0, 0.0, 0},    {0.25, 0.0, 0x40},  {0.25, 0.125, 0x20}, {0.5, 0.0, 0x80},
               {2.0, 0.5, 0x80}, {2.0, 0.875, 0x20}, {2.0, 1.0, 0}};
  for (const auto& c : cases) {
    auto* beam = new CEffectBeam(0x80FFA010, 1, 1.0, 0.5f, 0);
    beam->AddPoint(D3DXVECTOR3(-1, 0, 0));
    beam->AddPoint(D3DXVECTOR3(1, 0, 0));
    beam->elapsed = c.elapsed;
    beam->ages[0] = beam->ages[1] = c.age;
    ASSERT_EQ(strips([&] { beam->Draw(); }).size(), 1u);
    const auto v = LastRibbonVertices();
    for (const BillboardVertex& vertex : v)
      EXPECT_EQ(vertex.diffuse, c.alpha << 24 | 0xFFA010u) << c.elapsed << " " << c.age;
    // In fade mode the ribbon keeps its width whatever the age.
    EXPECT_NEAR(v[0].y - v[1].y, 2 * v[0].rhw * effect_camera.pixel_scale * 0.5f, 1e-3f);
    delete beam;
  }
}

TEST_F(LightningTest, ABeamEndsWhenItsPointsHaveExpiredAndNoItemIsLeft) {
  auto* beam = new CEffectBeam(0xFFFFFFFF, 0, 0.2, 0.5f, -20);
  EXPECT_TRUE(beam->Update(5.0)) << "a beam without points goes on";
  BillboardParams params;
  const float at[3] = {0, 0, 0}, size[2] = {1, 1};
  InitBillboardParams(params, at, size, 0xFFFFFFFF, 0);
  // The item is attached after the long step above and lives 0.5 s, longer than the 0.2 s of the
  // points, so the two end at different times.
  beam->items.push_back(new CBillboard(0.5, params, 5));
  beam->AddPoint(D3DXVECTOR3(0, 0, 0));
  beam->AddPoint(D3DXVECTOR3(1, 0, 0));
  const float v1 = beam->v[1];
  beam->elapsed = 0.1;
  EXPECT_TRUE(beam->Update(0.1));
  // The scroll speed is -20 per second, so a step of 0.1 moves v by -2.
  EXPECT_FLOAT_EQ(beam->v[1], v1 - 2.0f);
  beam->elapsed = 0.3;
  // The points have now aged 0.1 + 0.2 = 0.3 s, past their 0.2 s, but the beam must go on while an
  // item is still alive.
  EXPECT_TRUE(beam->Update(0.2));
  EXPECT_TRUE(beam->Update(0.0));
  EXPECT_TRUE(beam->expired);
  EXPECT_EQ(beam->items.size(), 1u) << "the item outlives the points";
  beam->elapsed = 0.6;
  // The item has seen 0.1 + 0.2 + 0.3 = 0.6 s, past its 0.5 s. With neither points nor items left,
  // the beam ends.
  EXPECT_FALSE(beam->Update(0.3));
  EXPECT_TRUE(beam->items.empty());
  EXPECT_TRUE(beam->finished());
}

TEST_F(LightningTest, AttachedItemsRideOnTheNewestPointTwiceWithABrightCore) {
  auto* beam = new CEffectBeam(0xFFFFFFFF, 0, 1.0, 0.5f, 0);
  BillboardParams params;
  const float at[3] = {0, 0, 0}, size[2] = {1, 1};
  InitBillboardParams(params, at, size, 0xFFFFFFFF, 0);
  auto* item = new CBillboard(1.0, params, 5);
  beam->items.push_back(item);
  beam->AddPoint(D3DXVECTOR3(2, 1, 0));
  // One point: no ribbon, the item drawn twice.
  EXPECT_EQ(strips([&] { beam->Draw(); }), (std::vector<DWORD>{2, 2}));
  // The item was made at the origin; drawing puts it on the beam's newest point. Its size must
  // read 1 again after both draws, or it would change from frame to frame.
  EXPECT_EQ(item->current.position[0], 2.0f);
  EXPECT_EQ(item->current.position[1], 1.0f);
  EXPECT_EQ(item->current.size[0], 1.0f);
  // Texture stage states persist on the device, so a brightening operation left behind would
  // affect whatever is drawn next.
  DWORD op = 0;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_NE(op, static_cast<DWORD>(D3DTOP_MODULATE4X));
}

TEST_F(LightningTest, AVoltFadesAndFreezesForItsLastFifth) {
  CLightningVolt* volt = SpawnLightningVolt(D3DXVECTOR3(0, 0, 0), 20.0f, 0.5f, 1.0);
  // Alpha is 255 * (1 - elapsed / lifetime), truncated: 127.5 gives 127 and 63.75 gives 63. Both
  // colours fade alike and keep their RGB.
  const struct {
    double elapsed;
    uint32_t alpha;
  } cases[] = {{0.0, 255}, {0.5, 127}, {0.75, 63}};
  for (const auto& c : cases) {
    volt->elapsed = c.elapsed;
    ASSERT_TRUE(volt->Update(0));
    EXPECT_EQ(volt->colour, c.alpha << 24 | 0xFFA0FFu) << c.elapsed;
    EXPECT_EQ(volt->end_colour, c.alpha << 24 | 0x603EFAu) << c.elapsed;
  }
  // 0.03f widened to double is not equal to 0.03, so the comparison needs the same conversion.
  EXPECT_EQ(volt->rebuild_interval, static_cast<double>(0.03f)) << "given as a float";
  // 0.85 lies in the last fifth of the 1 s lifetime, where the interval becomes 0 and rebuilding
  // stops.
  volt->elapsed = 0.85;
  ASSERT_TRUE(volt->Update(0.05));
  EXPECT_EQ(volt->rebuild_interval, 0.0);
  const std::vector<D3DXVECTOR3> frozen(volt->bolt_path, volt->bolt_path + 9);
  // A step of 0.1 is well over the old 0.03 interval, so a volt that still rebuilt would show a
  // changed path here.
  volt->elapsed = 0.95;
  ASSERT_TRUE(volt->Update(0.1));
  EXPECT_EQ(std::vector<D3DXVECTOR3>(volt->bolt_path, volt->bolt_path + 9), frozen);
  volt->elapsed = 1.01;
  EXPECT_FALSE(volt->Update(0.06));
}

TEST_F(LightningTest, AThunderBallStepOverThreeTicksShootsThreeVoltsReachingFurther) {
  // The recorder has to exist before the spawn, because that is when the sound is played.
  effect_test::sound_recorder_t sounds;
  CThunderBall* ball = SpawnThunderBall(D3DXVECTOR3(1, 2, 3));
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef153"});
  ball->elapsed = 0.05;
  ASSERT_TRUE(ball->Update(0.05));
  EXPECT_EQ(ball->bolts_emitted, 3);
  const std::vector<CLightningVolt*> volts = live_effects<CLightningVolt>();
  ASSERT_EQ(volts.size(), 3u);
  std::vector<float> reach;
  for (CLightningVolt* v : volts) {
    EXPECT_EQ(v->start, ball->centre);
    EXPECT_GE(v->segment_count, 5);
    EXPECT_LE(v->segment_count, 8);
    EXPECT_EQ(v->last_visible, v->segment_count);
    EXPECT_EQ(v->pointed_ends, 1);
    EXPECT_EQ(v->depth_test, 0);
    EXPECT_EQ(v->lifetime, 0.7);
    EXPECT_EQ(v->texture, nullptr) << "the alternate look leaves the volt its own texture";
    reach.push_back(distance(v->end, ball->centre));
  }
  // (0.03 k / 0.25)^(1/4) of the radius × scale.
  const float full = 8.95f * 8.95f / 18;
  // 8.95 * 8.95 / 18 is about 4.45. Volt 0 has no reach; volt 1 gives 0.12 ^ 0.25 = 0.589 of it,
  // about 2.62, and volt 2 gives 0.24 ^ 0.25 = 0.700, about 3.11.
  EXPECT_NEAR(reach[0], 0.0f, 1e-5f);
  EXPECT_NEAR(reach[1], full * std::pow(0.12f, 0.25f), 1e-4f);
  EXPECT_NEAR(reach[2], full * std::pow(0.24f, 0.25f), 1e-4f);
}

TEST_F(LightningTest, AThunderBallEndsAfterItsLastVolt) {
  auto* ball = new CThunderBall(D3DXVECTOR3(0, 0, 0), 0, 0.5, 8.95f, 0.7f);
  // The limit of 100 updates makes a ball that fails to end show up as a wrong count instead of an
  // endless loop.
  for (int updates = 0; updates < 100; ++updates) {
    ball->elapsed += 0.015;
    if (!ball->Update(0.015)) break;
  }
  EXPECT_EQ(ball->bolts_emitted, 17);
  EXPECT_EQ(live_effects<CLightningVolt>().size(), 17u);
  // A false result from Update only reports the end; a caller that updates the ball directly still
  // has to delete it.
  delete ball;
  // Without a positive lifetime the first volt is the last.
  for (double lifetime : {0.0, -1.0, std::nan("")}) {
    CThunderBall empty(D3DXVECTOR3(0, 0, 0), 0, lifetime, 8.95f, 0.7f);
    empty.elapsed = 0.05;
    EXPECT_FALSE(empty.Update(0.05)) << lifetime;
    EXPECT_EQ(empty.bolts_emitted, 1) << lifetime;
  }
}

}  // namespace lightning_test
