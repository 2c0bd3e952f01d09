// The backdrop scene: its defaults, the settings the scripts give it, the
// emission rate and the prewarm, the camera's turn, the random draws of each
// particle kind, the reuse of finished particles, the batched draw and the
// release; settings of no sense stay bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect/backdrop/scene_mgr.h"
#include "effect/backdrop/scene_particles.h"
#include "effect/backdrop/scene_settings.h"
#include "effect/base/effect_table.h"
#include "effect/base/shared_values.h"
#include "effect/frame/effect_frame.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "framework/graphics/d3d_application.h"
#include "plib/xorshift.h"
#include "support/effect_harness.h"

namespace backdrop_scene_test {

using effect_test::draw_counter_t;
using effect_test::seed_engine;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Gives each test a clean set of scene records and a random engine in a known state. The scene and
// its settings are globals, so the order of the tests would otherwise change their results.
class BackdropScene : public effect_test::effect_fixture_t {
 protected:
  void SetUp() override {
    effect_fixture_t::SetUp();
    reset_records();
    seed_engine(1, 2, 3, 4);
  }
  void TearDown() override {
    effect_fixture_t::TearDown();
    reset_records();
  }
  // The settings, camera and field of view outlive a scene. They are reset before and after each
  // test, or the kind and box of one would reach the next.
  static void reset_records() {
    GetSceneSettings() = SceneSettings{};
    GetSceneCamera() = SceneCamera{};
    SceneFieldOfView() = 0;
  }
  // A running scene made through the script operation.
  static CSceneMgr& started(bool prewarm = false) {
    CSceneMgr::Exec(prewarm);
    // EXPECT and not ASSERT, because an ASSERT can't be used in a function that returns a value.
    EXPECT_NE(scene_mgr, nullptr);
    return *scene_mgr;
  }
  // Finished particles stay in the list for reuse, so its size says how many were ever needed at
  // once and only the flag tells which are live.
  static size_t in_use(const CSceneMgr& scene) {
    size_t n = 0;
    for (const CBillboard* p : scene.particles) n += (p->flags & kSceneParticleInUse) != 0;
    return n;
  }
  // Taking the draws also empties the record, so each call gives those made since the last one.
  std::vector<DWORD> indexed_draws() { return effect_test::TakeIndexedDraws(device_); }
};

TEST_F(BackdropScene, UnsetSettingsGiveARunningVisibleSceneThatSpawnsNothing) {
  EXPECT_EQ(GetSceneSettings().kind, 4);
  EXPECT_EQ(GetSceneSettings().texture_name, "");
  CSceneMgr& scene = started();
  EXPECT_TRUE(scene.registered());
  EXPECT_EQ(scene.pass_id, 5);
  EXPECT_EQ(scene.draw_mask, kEffectGroupBackdrop);
  EXPECT_EQ(scene.time_mask, kEffectGroupBackdrop);
  EXPECT_EQ(scene.running, 1);
  EXPECT_EQ(scene.visible, 1);
  EXPECT_EQ(scene.texture, nullptr);

  // Counts from here on, so random values taken while the scene was made would not show.
  draw_counter_t draws;
  CurrentTimeMask = kEffectGroupBackdrop;
  for (int i = 0; i < 30; ++i) {
    UpdateEffects(1.0 / 30);
    DrawEffects(5, kEffectGroupBackdrop);
  }
  // The mask is shared by all effects, so the full one goes back as soon as the loop is over.
  CurrentTimeMask = 0xFFFFFFFFu;
  EXPECT_TRUE(scene.particles.empty());
  EXPECT_EQ(draws.draws(), 0) << "no particle, no random draw";
  EXPECT_EQ(scene_mgr, &scene) << "the scene goes on";
  EXPECT_TRUE(indexed_draws().empty());
}

TEST_F(BackdropScene, MadeWhileASpawnedGroupUpdatesItTakesThatTimeGroup) {
  SpawnGroupFlag = true;
  CSceneMgr::Exec(false);
  // Lowered before the assertion, which would leave the test at once on failure and keep the flag
  // up.
  SpawnGroupFlag = false;
  ASSERT_NE(scene_mgr, nullptr);
  EXPECT_EQ(scene_mgr->time_mask, kEffectGroupSpawned);
}

// An empty or null name, or one that begins with a star, takes the default: "firefly" for kind 1,
// "ball_02" for the others. A star further on is part of the name. Kind 1 sets the box to 50, 20,
// -20 and kinds 0, 2 and 3 to 50, 50, -50, while other kinds leave it alone.
TEST_F(BackdropScene, SetInfoPicksTheTextureAndResetsTheBoxByKind) {
  struct case_t {
    int32_t kind;
    const char* name;
    const char* texture;
    float extent, top, bottom;  // the box after it
  };
  // The box before each call: 7, 3, −3.
  const case_t cases[] = {
      {1, "", "firefly", 50, 20, -20},   {1, nullptr, "firefly", 50, 20, -20},
      {1, "*x", "firefly", 50, 20, -20}, {0, "", "ball_02", 50, 50, -50},
      {3, "*", "ball_02", 50, 50, -50},  {2, "rain_00", "rain_00", 50, 50, -50},
      {4, "", "ball_02", 7, 3, -3},      {-1, "x*", "x*", 7, 3, -3},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + (c.name ? c.name : "null"));
    // The box must be set before this SetInfo() to show what the kind does to it. A caller that
    // wants a box of its own has to do the reverse and call SetArea() last.
    CSceneMgr::SetArea(7, 3, -3);
    CSceneMgr::SetInfo(c.kind, 1.5f, 2.5f, 0.75, c.name);
    const SceneSettings& s = GetSceneSettings();
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.speed, 1.5f);
    EXPECT_EQ(s.size, 2.5f);
    EXPECT_EQ(s.rate, 0.75);
    EXPECT_EQ(s.texture_name, c.texture);
    EXPECT_EQ(s.half_extent_x, c.extent);
    EXPECT_EQ(s.half_extent_z, c.extent);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.bottom, c.bottom);
  }
}

TEST_F(BackdropScene, ARateOfZeroOrBelowAndAKindOutsideTheFourEmitNothing) {
  // NaN fails every ordered comparison, so a check for "zero or below" alone would let it pass. An
  // infinite rate emits nothing either.
  const struct {
    int32_t kind;
    double rate;
  } cases[] = {{0, 0.0}, {1, -1.0}, {3, -0.5}, {2, std::nan("")}, {0, HUGE_VAL}, {4, 0.001}, {-3, 0.01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.rate));
    CSceneMgr::SetInfo(c.kind, 1, 1, c.rate, "");
    draw_counter_t draws;
    CSceneMgr& scene = started(true);
    for (int i = 0; i < 20; ++i) {
      // Update() is called directly here, so the test moves elapsed along with the step it passes.
      scene.elapsed += 0.1;
      scene.Update(0.1);
    }
    EXPECT_TRUE(scene.particles.empty());
    EXPECT_EQ(draws.draws(), 0);
    // Without the release, the next started() would restart this scene and not make a new one.
    CSceneMgr::Release();
  }
}

TEST_F(BackdropScene, PrewarmRunsTheKindsUpdatesOfATenthOfASecond) {
  // Rates that make the interval 0.04 s: two particles a prewarm update, the
  // first made aging through every update after its own.
  const struct {
    int32_t kind;
    double rate;
    int updates;
  } cases[] = {{0, 1.25, 150}, {1, 2.5, 50}, {2, 1.25, 150}, {3, 0.125, 10}, {4, 0.04, 0}, {-1, 0.04, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(ScenePrewarmUpdates(c.kind), c.updates);
    // At a speed of 0.001 no particle reaches its end during the prewarm. None is reused, and each
    // emission adds one to the list.
    CSceneMgr::SetInfo(c.kind, 0.001f, 1, c.rate, "");
    CSceneMgr& scene = started(true);
    // A step of 0.1 s holds 2.5 intervals of 0.04 s, and two particles come of it. The half left
    // over is not carried on: 150 updates make 300 particles and not 375.
    ASSERT_EQ(scene.particles.size(), static_cast<size_t>(2 * c.updates));
    EXPECT_EQ(in_use(scene), scene.particles.size()) << "their lifetimes are long";
    if (c.updates > 0) {
      EXPECT_NEAR(scene.particles[0]->elapsed, 0.1 * c.updates, 1e-9);
    }
    CSceneMgr::Release();
  }
  CSceneMgr::SetInfo(3, 0.001f, 1, 0.125, "");
  EXPECT_TRUE(started(false).particles.empty()) << "without prewarm";
}

TEST_F(BackdropScene, EachKindDrawsItsParticlesValuesInItsOwnNumber) {
  const struct {
    int32_t kind;
    int64_t draws;
  } cases[] = {{0, 7}, {1, 13}, {2, 8}, {3, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CSceneMgr::SetInfo(c.kind, 1, 1, 1, "");
    CSceneMgr& scene = started();
    // Placed after the scene is made, so just the draws of one emission are counted. The numbers
    // matter because the engine is shared: one draw more or less would shift every random value
    // after it.
    draw_counter_t draws;
    scene.EmitParticle();
    EXPECT_EQ(draws.draws(), c.draws);
    CSceneMgr::Release();
  }
}

// Fractions and words as the engine gives them after the seed.
struct replay_t {
  // Making one of these restarts the global engine. word() and r() then both advance it, so the
  // order of the calls is part of the expected result.
  replay_t() { seed_engine(11, 22, 33, 44); }
  uint32_t word() { return plovik::Xorshift::next_global(); }
  float r() { return random_float({0.0f, 1.0f}); }
};

TEST_F(BackdropScene, ATumblingBitTakesItsValuesInTheirOrder) {
  CSceneMgr::SetInfo(2, 2.0f, 1.5f, 1, "");
  CSceneMgr::SetArea(10, 6, -4);
  const D3DXVECTOR3 target(0.5f, -0.25f, 1.0f);

  // The expected values are worked out first, from the same seed and in the order in which the
  // spawn takes them. Each draw has a statement of its own, since C++ does not fix the order of
  // two calls within one expression.
  replay_t e;
  // 2r - 1 turns a fraction from 0 to 1 into one from -1 to 1, so x lies within 10 of the target
  // on either side.
  const float x = target.x + (2 * e.r() - 1) * 10;
  const float z = target.z + (2 * e.r() - 1) * 10;
  const float v = (0.8f + 0.2f * e.r()) * 2.0f;
  const float b = (0.2f + 0.2f * e.r()) * 1.5f;
  const uint32_t w = e.word();
  // Between π/6 and π/2, scaled by v over the speed of 2, so a slower bit also turns more slowly.
  const float omega = (3.14159265f / 6 + (3.14159265f / 3) * e.r()) * v / 2.0f;
  const float phi = 2 * 3.14159265f * e.r();
  const float h = (1.3f + 0.4f * e.r()) * b;

  // The replay above has advanced the engine, so it goes back to the same start before the real
  // spawn.
  seed_engine(11, 22, 33, 44);
  CBillboard* p = SpawnSceneParticle(2, nullptr, GetSceneSettings(), target);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->base.position[0], x);
  EXPECT_FLOAT_EQ(p->base.position[1], target.y + 6);
  EXPECT_FLOAT_EQ(p->base.position[2], z);
  EXPECT_FLOAT_EQ(p->base.size[0], b);
  EXPECT_FLOAT_EQ(p->base.size[1], h);
  // The remainder runs from 0 to 126, which keeps the alpha byte between 128 and 254. The lower
  // three bytes are fixed.
  EXPECT_EQ(p->base.colour, (128 + w % 127) << 24 | 0xC86428u);
  // The 10 is the height of the box, from 6 down to -4. At v = 2 the lifetime is 10 / 2 * 0.1 =
  // 0.5.
  EXPECT_NEAR(p->lifetime, 10.0 / v * 0.1, 1e-6);
  EXPECT_EQ(p->pass, 5);
  EXPECT_EQ(p->position_channel.func, TweenWobble);
  EXPECT_EQ(p->position_channel.ease, EaseLinear);
  EXPECT_FLOAT_EQ(p->position_channel.a[0], x);
  // The path ends h + 1 below the bottom of the box, so a tall bit goes further than a short one.
  EXPECT_FLOAT_EQ(p->position_channel.a[1], target.y - 4 - (h + 1));
  EXPECT_FLOAT_EQ(p->position_channel.a[2], z);
  EXPECT_FLOAT_EQ(p->position_channel.b[0], omega);
  // This value falls as the width grows: with b from 0.3 to 0.6 it goes from 2.25 / 1.8 = 1.25
  // down to 2.25 / 3.6 = 0.625.
  EXPECT_FLOAT_EQ(p->position_channel.b[1], 1.5f * 1.5f / (6 * b));
  EXPECT_FLOAT_EQ(p->position_channel.b[2], phi);
  // No scene holds this particle, so the test has to delete it.
  delete p;
}

TEST_F(BackdropScene, AFloatingLightDriftsFromItsHeightAndFadesInAndOut) {
  CSceneMgr::SetInfo(1, 3.0f, 2.0f, 1, "");  // box 50, 20, −20
  const D3DXVECTOR3 target(0, 0, 1);
  replay_t e;
  const float x = (2 * e.r() - 1) * 50;
  const float z = 1 + (2 * e.r() - 1) * 50;
  const float height = e.r();
  const float v = (0.8f + 0.2f * e.r()) * 3.0f;
  // A whole 32-bit word divided by 2^32, which gives a double from 0 up to but not including 1.
  const double t = e.word() / 4294967296.0;
  const float s = (0.3f + 0.3f * e.r()) * 2.0f;
  const uint32_t w = e.word();

  seed_engine(11, 22, 33, 44);
  CBillboard* p = SpawnSceneParticle(1, nullptr, GetSceneSettings(), target);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->base.position[0], x);
  // The box is 40 high, so a fraction of 0 starts at -20 and one of 1 at 20.
  EXPECT_FLOAT_EQ(p->base.position[1], -20 + height * 40);
  EXPECT_FLOAT_EQ(p->base.position[2], z);
  // The lifetime shrinks as the speed grows: at v = 3 it lies between 2 / 3 and 4 / 3.
  EXPECT_NEAR(p->lifetime, (2 + 2 * t) / v, 1e-5);
  EXPECT_FLOAT_EQ(p->base.size[0], s);
  // The alpha lies between 160 and 254, over plain white.
  EXPECT_EQ(p->base.colour, (160 + w % 95) << 24 | 0xFFFFFFu);
  EXPECT_EQ(p->position_channel.func, AccelerateVec3);
  EXPECT_EQ(p->opacity_channel.func, TweenEnvelope);
  EXPECT_EQ(p->opacity_channel.a[0], 0.3f);
  EXPECT_EQ(p->opacity_channel.b[0], 0.7f);
  // The direction comes from the draws after the seven replayed above, so only its length is
  // checked: within 30 percent of the speed of 3, with a little room for rounding.
  const float speed =
      std::hypot(p->position_channel.a[0], p->position_channel.a[1], p->position_channel.a[2]);
  EXPECT_GE(speed, 3.0f * 0.7f - 1e-4f);
  EXPECT_LE(speed, 3.0f * 1.3f + 1e-4f);
  delete p;
}

TEST_F(BackdropScene, FinishedParticlesAreReusedBeforeNewOnesAreMade) {
  CSceneMgr::SetInfo(3, 1, 1, 1, "");
  CSceneMgr& scene = started();
  // Must follow SetInfo(), which would set the box of kind 3 back to 50, 50, -50.
  CSceneMgr::SetArea(10, 0, 0);  // a fall of no length: over at once
  for (int i = 0; i < 3; ++i) scene.EmitParticle();
  // A copy of the pointers in their order, to compare slot by slot once the list has been reused.
  const std::vector<CBillboard*> first = scene.particles;
  scene.AdvanceParticles(0.01);
  EXPECT_EQ(in_use(scene), 0u);

  // With a height again, the particles made from here on have a lifetime and stay in use.
  CSceneMgr::SetArea(10, 50, -50);
  scene.EmitParticle();
  scene.EmitParticle();
  ASSERT_EQ(scene.particles.size(), 3u);
  EXPECT_EQ(scene.particles, first) << "the same particles, in place";
  EXPECT_EQ(in_use(scene), 2u);
  EXPECT_EQ(scene.particles[2]->flags & kSceneParticleInUse, 0u);
  EXPECT_EQ(scene.particles[0]->elapsed, 0.0) << "rebuilt";
  // The first of these takes the third slot, the last free one. The second finds none free and
  // makes the list four long.
  scene.EmitParticle();
  scene.EmitParticle();
  EXPECT_EQ(scene.particles.size(), 4u);
  EXPECT_EQ(in_use(scene), 4u);
}

TEST_F(BackdropScene, ATurnOfNoDurationJumpsAndATurnOfTwoSecondsTakesThem) {
  // The view of yaw θ (no pitch, no roll) looks along (−sin θ, 0, cos θ).
  auto looks_at_yaw = [](float degrees) {
    const float a = degrees * 0.017453292f;
    // The eye stays at the origin, so the target point is also the direction of view.
    const D3DXVECTOR3 t = g_D3DApp->target;
    EXPECT_NEAR(t.x, -std::sin(a), 1e-4f) << degrees;
    EXPECT_NEAR(t.y, 0.0f, 1e-4f) << degrees;
    EXPECT_NEAR(t.z, std::cos(a), 1e-4f) << degrees;
    EXPECT_EQ(g_D3DApp->eye, D3DXVECTOR3(0, 0, 0));
  };
  CSceneMgr& scene = started();
  CSceneMgr::SetCamera(0, 90, 0, 0);
  ApplySceneCamera();
  looks_at_yaw(90);

  CSceneMgr::SetCamera(2, 0, 0, 0);
  ApplySceneCamera();
  // Nothing has been updated yet, so the turn still stands at its start, the 90 degrees left by
  // the jump.
  looks_at_yaw(90);
  for (int i = 0; i < 10; ++i) scene.Update(0.1);
  ApplySceneCamera();
  // Ten steps of 0.1 s are half of the two seconds, and halfway from 90 to 0 is 45.
  looks_at_yaw(45);
  for (int i = 0; i < 10; ++i) scene.Update(0.1);
  ApplySceneCamera();
  looks_at_yaw(0);
  scene.Update(1.0);
  // Three seconds have been passed in by now, but elapsed stops at the duration of 2.
  EXPECT_DOUBLE_EQ(GetSceneCamera().elapsed, 2.0) << "it stays at its end";

  // A pitch below 0 looks down.
  CSceneMgr::SetCamera(0, 0, -12, 0);
  ApplySceneCamera();
  // For -12 degrees the target lies about 0.208 below the eye.
  EXPECT_NEAR(g_D3DApp->target.y, -std::sin(12 * 0.017453292f), 1e-4f);
}

TEST_F(BackdropScene, TheFieldOfViewIsInRadiansAndZeroMeansSixtyDegrees) {
  CSceneMgr& scene = started();
  CSceneMgr::SetFov(90);
  EXPECT_FLOAT_EQ(SceneFieldOfView(), 1.5707964f);
  // SetFov() only stores the angle; drawing the scene hands it to the application.
  scene.Draw();
  EXPECT_FLOAT_EQ(g_D3DApp->field_of_view, 1.5707964f);
  CSceneMgr::SetFov(0);
  // The default is chosen at the draw: a stored 0 becomes 60 degrees, which is 1.0471976 in
  // radians.
  scene.Draw();
  EXPECT_FLOAT_EQ(g_D3DApp->field_of_view, 1.0471976f);
  EXPECT_FLOAT_EQ(g_D3DApp->aspect_ratio, 1280.0f / 720.0f);
  EXPECT_FLOAT_EQ(g_D3DApp->near_plane, 1.0f);
  EXPECT_FLOAT_EQ(g_D3DApp->far_plane, 2000.0f);
}

TEST_F(BackdropScene, ParticlesInUseAreDrawnIn1024VertexBatchesAndTheCallersMatricesComeBack) {
  CSceneMgr& scene = started();
  // 300 particles ahead of the backdrop camera, every fourth finished.
  for (int i = 0; i < 400; ++i) {
    BillboardParams params;
    // A grid of 20 by 20, from -10 to 9 both ways and 30 ahead, so that all of it can be drawn and
    // only the flag decides what is left out.
    const float at[3] = {static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) - 10, 30};
    const float size[2] = {0.2f, 0.2f};
    InitBillboardParams(params, at, size, 0xFFFFFFFF, 0.0f);
    auto* p = new CBillboard(10.0, params, 5);
    // Every fourth particle stays unflagged and must be skipped, which leaves 300 of the 400.
    if (i % 4 != 3) p->flags |= kSceneParticleInUse;
    scene.particles.push_back(p);
  }
  const D3DXMATRIX view = g_D3DApp->view, projection = g_D3DApp->projection;
  const D3DXVECTOR3 eye = g_D3DApp->eye;
  // Empties the record, so that only the draw under test is counted.
  indexed_draws();
  ASSERT_TRUE(scene.Draw());
  // The draws are counted in triangles. A batch of 1024 vertices holds 256 quads, which are 512
  // triangles; the other 44 of the 300 quads make 88.
  EXPECT_EQ(indexed_draws(), (std::vector<DWORD>{512, 88}));
  EXPECT_EQ(g_D3DApp->view, view);
  EXPECT_EQ(g_D3DApp->projection, projection);
  D3DMATRIX device_view;
  ASSERT_EQ(device_->GetTransform(D3DTS_VIEW, &device_view), D3D_OK);
  // The device keeps its own copy of the view, so restoring the application's matrix alone would
  // not be enough.
  EXPECT_EQ(D3DXMATRIX(device_view), view);
  EXPECT_EQ(g_D3DApp->eye, D3DXVECTOR3(0, 0, 0)) << "the look-at stays the backdrop's";
  (void)eye;

  scene.visible = 0;
  scene.Draw();
  EXPECT_TRUE(indexed_draws().empty()) << "hidden";
}

TEST_F(BackdropScene, ReleaseDeletesTheSceneAndAnExecMakesANewOneWithTheSameSettings) {
  CSceneMgr::SetInfo(0, 1, 1, 1, "");
  CSceneMgr& scene = started(true);
  EXPECT_FALSE(scene.particles.empty());
  EXPECT_EQ(effect_table.live_count(5), 1);
  // The reference scene is dead after this line, so the checks go through scene_mgr and the effect
  // table.
  CSceneMgr::Release();
  EXPECT_EQ(scene_mgr, nullptr);
  EXPECT_EQ(effect_table.live_count(5), 0);
  CSceneMgr::Release();  // none left: nothing happens

  CSceneMgr& again = started();
  EXPECT_TRUE(again.particles.empty());
  EXPECT_EQ(GetSceneSettings().kind, 0) << "the settings outlive the scene";
  CSceneMgr::Exec(false);
  EXPECT_EQ(scene_mgr, &again) << "a second Exec restarts the live scene";
  // The scene is deleted here without Release(), so its end has to clear scene_mgr too, or a later
  // call would reach a deleted object.
  ClearEffects();
  EXPECT_EQ(scene_mgr, nullptr) << "clearing the effects ends it too";
}

// What is checked is a bound and not a picture: each case has to finish and keep its particle
// count under the limit. An emission interval close to 0, or a comparison with NaN that is never
// true, must not keep a loop going.
TEST_F(BackdropScene, SettingsOfNoSenseStayBoundedInCountAndTime) {
  const struct {
    const char* name;
    int32_t kind;
    float speed, size;
    double rate;
    float extent, top, bottom;
    double duration;
    float yaw;
  } cases[] = {
      {"no speed", 0, 0, 1, 1, 10, 5, -5, 1, 10},
      {"speed NaN", 2, kNaN, 1, 1, 10, 5, -5, 1, 10},
      {"size infinite", 1, 1, kInf, 1, 10, 5, -5, 1, 10},
      {"huge rate", 3, 1, 1, 1e300, 10, 5, -5, 1, 10},
      {"tiny speed, huge rate", 3, 1e-30f, 1, 1e9, 10, 5, -5, 1, 10},
      {"extents NaN and infinite", 0, 1, 1, 1, kNaN, kInf, -kInf, 1, 10},
      {"camera NaN", 1, 1, 1, 1, 10, 5, -5, std::nan(""), kNaN},
      {"camera infinite and negative", 2, 1, 1, 1, 10, 5, -5, -HUGE_VAL, 1e30f},
      {"everything huge", 3, 3e38f, 3e38f, 1e308, 3e38f, 3e38f, -3e38f, 1e308, 3e38f},
  };
  // Values of 3e38 are close to the largest float, so a sum such as the box height from -3e38 to
  // 3e38 overflows to infinity.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSceneMgr::SetInfo(c.kind, c.speed, c.size, c.rate, "");
    CSceneMgr::SetArea(c.extent, c.top, c.bottom);
    CSceneMgr::SetCamera(c.duration, c.yaw, c.yaw, 0);
    // The prewarm is on, so the steps it runs are tested with the same settings before the loop
    // begins.
    CSceneMgr& scene = started(true);
    for (int i = 0; i < 20; ++i) {
      scene.elapsed += 0.05;
      scene.Update(0.05);
      scene.Draw();
    }
    // Checked after the prewarm and twenty more updates, so the limit holds across calls and not
    // just within one.
    EXPECT_LE(scene.particles.size(), CSceneMgr::kMaxParticles);
    CSceneMgr::Release();
  }
}

}  // namespace backdrop_scene_test
