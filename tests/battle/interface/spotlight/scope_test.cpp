// The spotlight: where its hole lies for each size key and scene, how it
// fades with its targets and ends, the darkness it draws with, the one draw
// call and the device state it leaves, and the hole following the scope
// figure while the camera is held.
#include "battle/interface/spotlight/scope.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "../../../core/graphic/device_snapshot.h"
#include "battle/interface/focus/figures_fixture.h"
#include "core/general/draw_state.h"
#include "framework/graphics/d3d_application.h"
#include "platform/d3d9/device_extras.h"
#include "support/snapshot_camera.h"

namespace scope_test {

using platform::d3d9::call_t;
using plovik::Interface::scope_t;

// An eighth of a second: the fade moves by exactly 0.375 per step.
constexpr double kStep = 0.125;

struct hole_t {
  float left, right, top, bottom;
};

class Spotlight : public figures_test::FiguresFixture {
 protected:
  void SetUp() override {
    FiguresFixture::SetUp();
    saved_rect_ = SceneRect;
    saved_scale_ = SceneScale;
    use_scene({0, 0, 1280, 720}, 1.0);
  }
  void TearDown() override {
    SceneRect = saved_rect_;
    SceneScale = saved_scale_;
    FiguresFixture::TearDown();
  }
  static void use_scene(const RECT& rect, double scale) {
    SceneRect = rect;
    SceneScale = scale;
  }
  std::shared_ptr<scope_t> make(int32_t key, bool immediate) {
    return scope_t::make(&harness.core(), &body(), key, immediate);
  }
  // The hole cell of a grid: columns 1 and 2, rows 1 and 2.
  static hole_t hole(const scope_t::grid_t& grid) { return {grid[1].x, grid[2].x, grid[4].y, grid[8].y}; }
  // The outer frame: columns 0 and 3, rows 0 and 3.
  static hole_t outer(const scope_t::grid_t& grid) { return {grid[0].x, grid[3].x, grid[0].y, grid[12].y}; }
  static void expect_hole(const hole_t& actual, const hole_t& expected, const char* what) {
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
  }
  // The core's draw pass over its draw list.
  void draw_pass() {
    const plovik::draw::state_t root(plovik::draw::root);
    harness.core().draws->draw_all(root);
  }
  std::vector<platform::d3d9::recorded_call_t> indexed_draws() {
    std::vector<platform::d3d9::recorded_call_t> out;
    for (const auto& call : platform::d3d9::recorded_calls(harness.device()))
      if (call.call == call_t::draw_indexed_primitive_up) out.push_back(call);
    return out;
  }

 private:
  RECT saved_rect_{};
  double saved_scale_ = 1.0;
};

TEST_F(Spotlight, TheHoleLiesByKeyAndSceneAndTheDarkFrameReachesTheSceneEdges) {
  const struct {
    int32_t key;
    RECT scene;
    double scale;
    hole_t hole;
    hole_t outer;
  } cases[] = {
      // cy 309.6: the edges 229.6 and 389.6 round to 230 and 390.
      {0, {0, 0, 1280, 720}, 1.0, {559.5f, 719.5f, 229.5f, 389.5f}, {-0.5f, 1279.5f, -0.5f, 719.5f}},
      {-3, {0, 0, 1280, 720}, 1.0, {559.5f, 719.5f, 229.5f, 389.5f}, {-0.5f, 1279.5f, -0.5f, 719.5f}},
      {2, {0, 0, 1280, 720}, 1.0, {419.5f, 859.5f, 141.5f, 527.5f}, {-0.5f, 1279.5f, -0.5f, 719.5f}},
      // 832 x 576 centred on (640, 360).
      {4, {0, 0, 1280, 720}, 1.0, {223.5f, 1055.5f, 71.5f, 647.5f}, {-0.5f, 1279.5f, -0.5f, 719.5f}},
      {9, {0, 0, 1280, 720}, 1.0, {223.5f, 1055.5f, 71.5f, 647.5f}, {-0.5f, 1279.5f, -0.5f, 719.5f}},
      // Letterboxed: the frame spans the scene rectangle only.
      {0, {0, 152, 1280, 872}, 1.0, {559.5f, 719.5f, 381.5f, 541.5f}, {-0.5f, 1279.5f, 151.5f, 871.5f}},
      // Scaled by 1.5: a half size of 210, cy 483.3.
      {1, {0, 0, 1920, 1080}, 1.5, {749.5f, 1169.5f, 272.5f, 692.5f}, {-0.5f, 1919.5f, -0.5f, 1079.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " scene top " << c.scene.top);
    use_scene(c.scene, c.scale);
    const auto scope = make(c.key, true);
    EXPECT_EQ(scope->key, c.key);
    expect_hole(hole(scope->vertices), c.hole, "hole");
    expect_hole(outer(scope->vertices), c.outer, "outer");
  }
}

TEST_F(Spotlight, ThePictureCoversTheHoleCellAndItsEdgesStretchOutward) {
  const auto scope = make(0, true);
  for (size_t i = 0; i < scope->vertices.size(); ++i) {
    const scope_t::vertex_t& v = scope->vertices[i];
    EXPECT_EQ(v.u, i % 4 < 2 ? 0.0f : 1.0f) << i;
    EXPECT_EQ(v.v, i / 4 < 2 ? 0.0f : 1.0f) << i;
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.rhw, 1.0f);
  }
}

TEST_F(Spotlight, AHoleLeavingTheSceneTakesTheDarkFrameWithIt) {
  const auto scope = make(4, true);
  scope_t::grid_t grid = scope->vertices;
  scope->place(grid, D3DXVECTOR2(-300, 0));
  expect_hole(hole(grid), {-76.5f, 755.5f, 71.5f, 647.5f}, "left");
  expect_hole(outer(grid), {-76.5f, 1279.5f, -0.5f, 719.5f}, "left");
  scope->place(grid, D3DXVECTOR2(0, 200));
  expect_hole(hole(grid), {223.5f, 1055.5f, 271.5f, 847.5f}, "down");
  expect_hole(outer(grid), {-0.5f, 1279.5f, -0.5f, 847.5f}, "down");
}

TEST_F(Spotlight, ItFadesInWhileATargetLivesAndEndsItselfOnceFadedOut) {
  std::weak_ptr<scope_t> watched;
  auto target = std::make_shared<int>(0);
  {
    const auto scope = make(1, false);
    watched = scope;
    EXPECT_EQ(scope->fade, 0.0);
    scope->targets.push_back(target);
  }
  ASSERT_FALSE(watched.expired()) << "the core keeps it";
  for (const double expected : {0.375, 0.75, 1.0, 1.0}) {
    harness.step(kStep);
    EXPECT_EQ(watched.lock()->fade, expected);
  }
  harness.step(kStep, false);
  EXPECT_EQ(watched.lock()->fade, 1.0) << "frames that are not live change nothing";

  // Another live target under an expired one at the end keeps it.
  auto expired = std::make_shared<int>(0);
  watched.lock()->targets.push_back(expired);
  expired.reset();
  harness.step(kStep);
  EXPECT_EQ(watched.lock()->fade, 1.0);
  EXPECT_EQ(watched.lock()->targets.size(), 1u);

  target.reset();
  for (const double expected : {0.625, 0.25}) {
    harness.step(kStep);
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(watched.lock()->fade, expected);
  }
  harness.step(kStep);
  EXPECT_TRUE(watched.expired());
}

TEST_F(Spotlight, OneWithoutTargetsEndsAfterItsFadeOut) {
  const std::weak_ptr<scope_t> watched = make(0, true);
  for (int i = 0; i < 2; ++i) {
    harness.step(kStep);
    ASSERT_FALSE(watched.expired()) << i;
  }
  harness.step(kStep);
  EXPECT_TRUE(watched.expired());
}

TEST_F(Spotlight, TheVerticesDarkenBy96TimesTheFadeAndTheDrawAlpha) {
  const struct {
    double fade;
    double draw_alpha;
    uint32_t vertex_alpha;  // 0: nothing drawn
  } cases[] = {
      {0.5, 1.0, 48}, {1.0, 1.0, 96}, {1.0, 0.5, 48}, {0.25, 0.5, 12}, {0.01, 1.0, 0},
  };
  const auto scope = make(0, true);
  scope->targets.push_back(scope);  // never faded by a step here
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fade << " " << c.draw_alpha);
    scope->fade = c.fade;
    for (auto& vertex : scope->vertices) vertex.colour = 0xFFFFFFFFu;
    platform::d3d9::clear_recorded_calls(harness.device());
    const plovik::draw::state_t root(plovik::draw::root);
    plovik::draw::has_bone_t bone;
    bone.alpha = c.draw_alpha;
    const plovik::draw::state_t faded(root, bone);
    scope->draw(faded);
    if (c.vertex_alpha == 0) {
      EXPECT_TRUE(indexed_draws().empty());
      continue;
    }
    EXPECT_EQ(indexed_draws().size(), 1u);
    for (const auto& vertex : scope->vertices) EXPECT_EQ(vertex.colour, c.vertex_alpha << 24);
  }
  scope->targets.clear();
}

TEST_F(Spotlight, OneIndexedDrawOfTheGridUnderTheSpotlightsStatesThenTheDeviceAsBefore) {
  IDirect3DDevice9* device = harness.device();
  ASSERT_NE(device, nullptr);
  // States unlike the ones the spotlight sets.
  device->SetFVF(D3DFVF_XYZ);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  const graphic_test::snapshot_t before = graphic_test::take_snapshot(device);

  const auto scope = make(0, true);
  platform::d3d9::clear_recorded_calls(device);
  draw_pass();
  const auto calls = platform::d3d9::recorded_calls(device);
  const auto draws = indexed_draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].a, static_cast<DWORD>(D3DPT_TRIANGLELIST));
  EXPECT_EQ(draws[0].b, 18u);  // triangles
  EXPECT_EQ(draws[0].c, 28u);  // vertex size

  // What the device held at the draw: the calls up to it.
  bool format = false, min_linear = false, mag_linear = false, source_alpha = false, inverse = false;
  for (const auto& call : calls) {
    if (call.call == call_t::draw_indexed_primitive_up) break;
    if (call.call == call_t::set_fvf) format = call.a == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    if (call.call == call_t::set_sampler_state && call.a == 0 && call.b == D3DSAMP_MINFILTER)
      min_linear = call.c == D3DTEXF_LINEAR;
    if (call.call == call_t::set_sampler_state && call.a == 0 && call.b == D3DSAMP_MAGFILTER)
      mag_linear = call.c == D3DTEXF_LINEAR;
    if (call.call == call_t::set_render_state && call.a == D3DRS_SRCBLEND)
      source_alpha = call.b == D3DBLEND_SRCALPHA;
    if (call.call == call_t::set_render_state && call.a == D3DRS_DESTBLEND)
      inverse = call.b == D3DBLEND_INVSRCALPHA;
  }
  EXPECT_TRUE(format);
  EXPECT_TRUE(min_linear);
  EXPECT_TRUE(mag_linear);
  EXPECT_TRUE(source_alpha);
  EXPECT_TRUE(inverse);
  graphic_test::expect_same(before, graphic_test::take_snapshot(device));
}

TEST_F(Spotlight, WhileTheCameraIsHeldTheHoleFollowsTheScopeFigureUntilItsOffsetFallsBack) {
  test_support::place_snapshot_camera(D3DXVECTOR3(0, 20, -40), D3DXVECTOR3(0, 0, 0));
  figure(1, {0, 0, 0});
  run(screen().follow_actor(1));
  ASSERT_TRUE(body().camera_free());
  // The scope figure on the goal's screen row, 100 pixels to its right: a
  // row across the view at one depth maps to screen x in proportion.
  auto target = figure(2, {6, 0, 0});
  run(screen().set_scope_actor(2));
  const float per_six = body().scope_offset().x;
  ASSERT_GT(per_six, 10.0f);
  move(*target, {6.0f * 100.0f / per_six, 0, 0});
  ASSERT_NEAR(body().scope_offset().x, 100.0f, 0.01f);
  ASSERT_NEAR(body().scope_offset().y, 0.0f, 0.01f);

  const auto scope = make(0, true);
  const hole_t centred{559.5f, 719.5f, 229.5f, 389.5f};
  const hole_t moved{659.5f, 819.5f, 229.5f, 389.5f};
  // One draw pass; the hole of the grid it drew (the one whose vertices it
  // coloured).
  const auto drawn_hole = [&] {
    for (auto& vertex : scope->vertices) vertex.colour = 0;
    if (scope->offset_copy)
      for (auto& vertex : *scope->offset_copy) vertex.colour = 0;
    draw_pass();
    EXPECT_EQ(indexed_draws().size(), 1u);
    platform::d3d9::clear_recorded_calls(harness.device());
    if (scope->offset_copy && (*scope->offset_copy)[0].colour == 0x60000000u)
      return hole(*scope->offset_copy);
    EXPECT_EQ(scope->vertices[0].colour, 0x60000000u);
    return hole(scope->vertices);
  };
  platform::d3d9::clear_recorded_calls(harness.device());

  // A free camera: the hole stays in its fixed place.
  expect_hole(drawn_hole(), centred, "free");
  EXPECT_FALSE(scope->offset_copy);

  auto hold = std::make_shared<int>(0);
  body().holds.push_back(hold);
  expect_hole(drawn_hole(), moved, "held");
  ASSERT_TRUE(scope->offset_copy);
  const scope_t::grid_t* copy = scope->offset_copy.get();
  expect_hole(hole(scope->vertices), centred, "the centred grid is kept");

  // Released with the figure still aside: the hole keeps following it, on
  // the same copy.
  hold.reset();
  expect_hole(drawn_hole(), moved, "released");
  EXPECT_EQ(scope->offset_copy.get(), copy);

  // The offset falls back: the hole returns and stays, even when the figure
  // moves aside again with the camera free.
  move(*target, {0, 0, 0});
  expect_hole(drawn_hole(), centred, "fallen back");
  EXPECT_FALSE(scope->offset_copy);
  move(*target, {6.0f * 100.0f / per_six, 0, 0});
  expect_hole(drawn_hole(), centred, "stays");
  EXPECT_FALSE(scope->offset_copy);
}

TEST_F(Spotlight, AHeldCameraWithTheFigureOnTheGoalDrawsTheHoleInItsPlace) {
  test_support::place_snapshot_camera(D3DXVECTOR3(0, 20, -40), D3DXVECTOR3(0, 0, 0));
  figure(1, {0, 0, 0});
  run(screen().follow_actor(1));
  run(screen().set_scope_actor(1));
  auto hold = std::make_shared<int>(0);
  body().holds.push_back(hold);
  const auto scope = make(0, true);
  for (auto& vertex : scope->vertices) vertex.colour = 0;
  draw_pass();
  EXPECT_EQ(indexed_draws().size(), 1u);
  EXPECT_EQ(scope->vertices[0].colour, 0x60000000u) << "the centred grid was drawn";
  EXPECT_TRUE(scope->offset_copy) << "still following while the camera is held";
}

}  // namespace scope_test
