// Field drawing on the recording backend: the pass order and the pass hook,
// a hook stopping inside a shadow iteration, the target sizes, the material
// cull rules, scrolling, animation frames, the see-through fade, the masked
// switches, drawing without an environment and a device reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "field/field_frame.h"
#include "field/field_material.h"
#include "field/field_shaders.h"
#include "field_fixture.h"
#include "framework/graphics/d3d_effect.h"

// Draws small written fields on a device that records its calls, then checks the stage hooks, the
// recorded calls, the states left on the device and the shared targets. The usual path is to write
// a map with its extend text, load it, install the hooks with record_hooks() and run
// CFieldMap::Draw; some tests enter lower down, at DrawPass or FieldMaterialDraw, and prepare the
// targets or pass flags themselves. The shadow fit, target sizes, scrolling and fog are also
// checked as plain calculations. FieldShared() and the settings are global, so what one step sets
// is still there in the next.
extern int32_t FieldReduce;

namespace field_draw_test {

using field_test::FieldFixture;
using field_test::flat;
using field_test::wall;
using platform::d3d9::call_t;

const std::vector<field_test::quad_t> kField = {
    flat("Floor", -10, 10, -10, 10, 0), flat("Water", 2, 6, 2, 6, -1),    wall("Pillar", -1, 1, 0, 4, -6),
    wall("Fence", 4, 8, 0, 2, -3),      flat("Block", -3, -1, -3, -1, 2),
};
// Materials are matched without regard to case, so "pillar" reaches the quad "Pillar". Floor and
// Block have no line here and are drawn with the defaults.
const char kExtend[] =
    "@material water @water 0.05 0.03 @reflect\n"
    "@material pillar @trans 4 64\n"
    "@material fence @blend alpha\n";

class FieldDrawTest : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    // A shadowmap1 of 0 means no shadows, as a later test uses it, so the ordinary case needs a
    // value above 0.
    env.shadowmap1 = 0.7f;
    env.shadowmap2 = 0.01f;
    env.glare_count1 = 1;
    env.glare_count2 = 4;
    env.glare_a = 0.1f;
    env.glare_b = 0.5f;
    // FieldReduce is a global that the target size test changes, so it is put back for the tests
    // that follow.
    saved_reduce_ = FieldReduce;
  }
  void TearDown() override {
    FieldReduce = saved_reduce_;
    FieldFixture::TearDown();
  }
  // The hooks of the last scene pass: from its stage 32 to the end.
  std::vector<field_test::hook_call_t> scene_hooks() const {
    size_t start = 0;
    // The reflection pass opens with stage 32 too, but with its own flag, so only an unflagged 32
    // counts. The last one wins; if there is none, start stays 0 and all the hooks are returned.
    for (size_t i = 0; i < hooks.size(); ++i)
      if (hooks[i].stage == 32 && hooks[i].pass_flags == 0) start = i;
    return std::vector<field_test::hook_call_t>(hooks.begin() + static_cast<std::ptrdiff_t>(start),
                                                hooks.end());
  }
  static std::vector<int32_t> stages(const std::vector<field_test::hook_call_t>& calls) {
    std::vector<int32_t> out;
    for (const auto& c : calls) out.push_back(c.stage);
    return out;
  }
  IDirect3DSurface9* render_target() {
    IDirect3DSurface9* surface = nullptr;
    device_->GetRenderTarget(0, &surface);
    // GetRenderTarget adds a reference. It is given back at once because the pointer is only
    // compared, and the device keeps the surface alive while it is set.
    if (surface) surface->Release();
    return surface;
  }
  IDirect3DSurface9* back_buffer() {
    IDirect3DSurface9* surface = nullptr;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
    if (surface) surface->Release();
    return surface;
  }
  DWORD state(D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    device_->GetRenderState(s, &v);
    return v;
  }

  int32_t saved_reduce_ = 0;
};

TEST_F(FieldDrawTest, PassHooksComeInTheFieldsOrderWithThreeShadowIterations) {
  CFieldMap* map = load_field(write_field("room", kField, kExtend));
  record_hooks();
  ASSERT_EQ(CFieldMap::Draw(nullptr, &env, nullptr, map), S_OK);
  ASSERT_NE(FieldShared().shadow, nullptr);
  ASSERT_TRUE(FieldShared().reflect);
  const auto scene = scene_hooks();
  // Stage 1 comes three times, once for each shadow iteration: plain, into the shadow depth, and
  // receiving the shadow. The other stages come once.
  EXPECT_EQ(stages(scene), (std::vector<int32_t>{32, 1, 1, 1, 5, 8, 12, 6, 14, 9, 10, 13, 11, 15}));
  ASSERT_GE(scene.size(), 4u);
  EXPECT_EQ(scene[1].pass_flags, 0u);
  EXPECT_EQ(scene[2].pass_flags, kPassShadowDepth);
  EXPECT_EQ(scene[3].pass_flags, kPassShadowReceive);
  EXPECT_TRUE(scene[2].skip);
  // Index 4 is stage 5, the first stage after the iterations, where skip has to be clear again.
  EXPECT_FALSE(scene[4].skip);

  // The reflection pass ran first, with its flag and without shadows.
  ASSERT_FALSE(hooks.empty());
  EXPECT_EQ(hooks[0].stage, 32);
  EXPECT_EQ(hooks[0].pass_flags, kPassReflect);
  // The flags are compared for equality, so this counts the stage 1 calls that carry the reflect
  // flag alone.
  size_t reflected_ones = 0;
  for (const auto& h : hooks) reflected_ones += h.pass_flags == kPassReflect && h.stage == 1;
  EXPECT_EQ(reflected_ones, 1u);
  // The frame has to end with no pass flag set and the back buffer as target, whatever passes ran
  // inside it.
  EXPECT_EQ(FieldShared().pass_flags, 0u);
  EXPECT_EQ(render_target(), back_buffer());
}

TEST_F(FieldDrawTest, AHookStoppingAShadowIterationLeavesTheDeviceAsItWas) {
  CFieldMap* map = load_field(write_field("room", kField, kExtend));
  // DrawPass is called without Draw below, so the targets, the shadow map among them, have to be
  // made first.
  CFieldMap::SetupRenderTargets(env, map);
  ASSERT_NE(FieldShared().shadow, nullptr);
  for (uint32_t stop_in : {kPassShadowDepth, kPassShadowReceive}) {
    SCOPED_TRACE(stop_in);
    // The lambda can use a static without capturing it. The value is assigned on its own line
    // because an initialiser would run only in the first turn of the loop.
    static uint32_t stop_flag;
    stop_flag = stop_in;
    // Refuses stage 1 only in the chosen iteration, so DrawPass stops halfway, with the shadow
    // target and states already set.
    answer = [](int32_t stage, uint32_t flags) { return !(stage == 1 && (flags & stop_flag)); };
    record_hooks();
    const D3DVIEWPORT9 before = g_D3DApp->viewport;
    const DWORD fog = state(D3DRS_FOGENABLE);
    FieldShared().pass_flags = 0;
    EXPECT_FALSE(CFieldMap::DrawPass(map));
    EXPECT_EQ(FieldShared().pass_flags, 0u);
    EXPECT_EQ(render_target(), back_buffer());
    D3DVIEWPORT9 now{};
    device_->GetViewport(&now);
    EXPECT_EQ(now.Width, before.Width);
    EXPECT_EQ(now.Height, before.Height);
    // The application keeps its own copy of the viewport beside the device's, and the two must
    // agree again after the stop.
    EXPECT_EQ(g_D3DApp->viewport.Width, before.Width);
    EXPECT_EQ(CurrentD3DEffect(), nullptr);
    // The shadow scene's saved states are back.
    EXPECT_EQ(state(D3DRS_FOGENABLE), fog);
  }
}

TEST_F(FieldDrawTest, AHookRefusingTheFirstStageDrawsNothing) {
  CFieldMap* map = load_field(write_field("room", kField, kExtend));
  answer = [](int32_t, uint32_t) { return false; };
  record_hooks();
  // Cleared after the load, so that only the calls of the pass itself are examined.
  platform::d3d9::clear_recorded_calls(device_);
  EXPECT_FALSE(CFieldMap::DrawPass(map));
  // A refusal at stage 32 ends the pass before any sampler state is set, not merely before the
  // first triangles.
  for (const auto& call : platform::d3d9::recorded_calls(device_)) {
    EXPECT_NE(call.call, call_t::draw_indexed_primitive);
    EXPECT_NE(call.call, call_t::set_sampler_state);
  }
  EXPECT_EQ(stages(hooks), (std::vector<int32_t>{32}));
}

TEST_F(FieldDrawTest, WithoutShadowMaterialsOrSettingThePassesRunOnce) {
  const struct {
    const char* name;
    bool shaders;
    int shadow_enable;
    float shadowmap1;
  } cases[] = {
      {"shaders off", false, 1, 0.7f},
      {"shadows off", true, 0, 0.7f},
      {"no @shadowmap", true, 1, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShaderEnable = c.shaders ? 1 : 0;
    AppSettings.ShadowEnable = c.shadow_enable;
    env.shadowmap1 = c.shadowmap1;
    CFieldMap* map = load_field(write_field(std::string("room") + c.name[0] + c.name[1], kField, kExtend));
    record_hooks();
    hooks.clear();
    CFieldMap::Draw(nullptr, &env, nullptr, map);
    EXPECT_EQ(FieldShared().shadow, nullptr);
    // The setting drops the renderer; the field's features stay for later.
    if (c.shadow_enable) {
      EXPECT_EQ(FieldShared().features & kFieldShadowBits, 0u);
    }
    // The same order as with shadows, but with a single stage 1 in place of the three.
    EXPECT_EQ(stages(scene_hooks()), (std::vector<int32_t>{32, 1, 5, 8, 12, 6, 14, 9, 10, 13, 11, 15}));
    if (!c.shaders) {
      EXPECT_FALSE(FieldShared().reflect);  // reflect was masked from every material
      EXPECT_EQ(FieldShared().material_shader, nullptr);
    }
    // Each case loads its own field under its own settings, so the maps go before the next turn.
    // The list is emptied because its references have now been given back.
    for (CFieldMap* m : maps) m->Release();
    maps.clear();
  }
}

TEST_F(FieldDrawTest, ALightAlongTheViewSkipsTheShadowsOfThatFrame) {
  CFieldMap* map = load_field(write_field("room", kField, kExtend));
  camera(D3DXVECTOR3(0, 30, 0.0f), D3DXVECTOR3(0, 0, 0.0f));
  // Straight down, like the camera: sin γ = 0.
  directional_light(D3DXVECTOR3(0, -1, 0));
  // Looking straight down makes the up vector (0, 1, 0) parallel to the view, which gives no
  // usable matrix, so the view is set again with z as up.
  D3D_SetLookAt(D3DXVECTOR3(0, 30, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1));
  D3D_UpdateViewMatrices();
  record_hooks();
  CFieldMap::Draw(nullptr, &env, nullptr, map);
  // The shadow renderer is kept; only the fit of this frame is refused, and stage 1 runs once.
  ASSERT_NE(FieldShared().shadow, nullptr);
  EXPECT_FALSE(FieldShared().shadow->frame_usable());
  EXPECT_EQ(stages(scene_hooks()), (std::vector<int32_t>{32, 1, 5, 8, 12, 6, 14, 9, 10, 13, 11, 15}));
  EXPECT_EQ(render_target(), back_buffer());
  EXPECT_EQ(CurrentD3DEffect(), nullptr);
}

TEST(ShadowFit, DegenerateFitsAreRefused) {
  const D3DXVECTOR3 eye(0, 10, -10), down(0, -1, 0);
  // Once normalised it makes 45 degrees with the light, a sine of about 0.707, well away from the
  // 0 that is refused two lines below the good case.
  D3DXVECTOR3 view(0, -1, 1);
  D3DXVec3Normalize(&view, &view);
  const std::vector<D3DXVECTOR3> points = {{-5, 0, -5}, {5, 0, 5}, {0, 2, 0}, {3, 0, -4}};
  EXPECT_TRUE(FitShadowFrustum(eye, view, down, points).usable);
  EXPECT_FALSE(FitShadowFrustum(eye, down, down, points).usable) << "light along the view";
  EXPECT_FALSE(FitShadowFrustum(eye, view, down, {}).usable) << "no focus point";
  EXPECT_FALSE(FitShadowFrustum(eye, view, down, {{1, 0, 1}}).usable) << "a single point: an empty box";
}

TEST(ShadowFit, FocusPointsLieInTheClippedFrustumMovedTowardTheLight) {
  D3DXMATRIX view, projection, vp, inverse;
  const D3DXVECTOR3 eye(0, 10, -20), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 16.0f / 9.0f, 1.0f, 100.0f);
  D3DXMatrixMultiply(&vp, &view, &projection);
  // The inverse of view times projection carries the corners of the clip volume back into world
  // space.
  D3DXMatrixInverse(&inverse, nullptr, &vp);
  const D3DXVECTOR3 lo(-10, -1, -10), hi(10, 5, 10), light(0, -1, 0);
  std::vector<D3DXVECTOR3> points;
  CollectFocusPoints(inverse, lo, hi, light, &points);
  ASSERT_FALSE(points.empty());
  for (const D3DXVECTOR3& p : points) {
    // Moved up to where the ray toward the light leaves the box: its top.
    EXPECT_NEAR(p.y, hi.y, 1e-3f);
    // The light is vertical, so moving a point toward it changes only y, and x stays inside the
    // box.
    EXPECT_GE(p.x, lo.x - 1e-3f);
    EXPECT_LE(p.x, hi.x + 1e-3f);
  }
  // A frustum wholly outside the box gives none.
  D3DXMatrixTranslation(&view, 0, 0, 0);
  // Looking along +x from x = 500 with planes at 1 and 100, the frustum covers x from 501 to 600,
  // while the box ends at 10.
  const D3DXVECTOR3 far_eye(500, 500, 500), far_at(600, 500, 500);
  D3DXMatrixLookAtLH(&view, &far_eye, &far_at, &up);
  D3DXMatrixMultiply(&vp, &view, &projection);
  D3DXMatrixInverse(&inverse, nullptr, &vp);
  // The vector still holds the earlier points, so finding it empty also shows that the call clears
  // it first.
  CollectFocusPoints(inverse, lo, hi, light, &points);
  EXPECT_TRUE(points.empty());
}

TEST_F(FieldDrawTest, TargetSizesFollowTheBackBufferReflectLevelAndReduction) {
  // At level 1 glare, reflect, under and shadow stand as 1 : 2 : 4 : 8, for example 128, 256, 512
  // and 1024. Level 2 doubles only reflect and under.
  const struct {
    UINT width, height;
    int level, reduce;
    field_target_sizes_t sizes;
  } cases[] = {
      {1280, 720, 1, 0, {256, 512, 128, 1024}},   {1280, 720, 2, 0, {512, 1024, 128, 1024}},
      {1280, 720, 1, 1, {128, 256, 64, 512}},     {200, 150, 1, 0, {64, 128, 32, 256}},
      {1920, 1080, 1, 0, {512, 1024, 256, 2048}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " level " << c.level << " reduce "
                                    << c.reduce);
    const int base = FieldBaseSize(c.width, c.height);
    // The setting is an exponent but the function takes the divisor: a reduction of 1 becomes 1 <<
    // 1 = 2 and halves all four sizes.
    const field_target_sizes_t s = FieldTargetSizes(base, c.level, 1 << c.reduce);
    EXPECT_EQ(s.reflect, c.sizes.reflect);
    EXPECT_EQ(s.under, c.sizes.under);
    EXPECT_EQ(s.glare, c.sizes.glare);
    EXPECT_EQ(s.shadow, c.sizes.shadow);
  }
  // The targets made on this 1280 x 720 device with level 2 and reduction 1.
  AppSettings.ReflectLevel = 2;
  FieldReduce = 1;
  CFieldMap* map = load_field(write_field("room", kField, kExtend));
  CFieldMap::SetupRenderTargets(env, map);
  // A reference, so the checks after the second SetupRenderTargets see the new state.
  const field_shared_t& s = FieldShared();
  ASSERT_TRUE(s.reflect);
  // Level 2 doubles 256 to 512 and the reduction halves it to 256 again. Glare and shadow do not
  // follow the level, so they come to 64 and 512.
  EXPECT_EQ(s.reflect->texture_width, 256);
  EXPECT_STREQ(s.reflect->name.get(), "REFLECT");
  ASSERT_TRUE(s.scene);
  // The scene target keeps the size of the back buffer; neither the level nor the reduction
  // touches it.
  EXPECT_EQ(s.scene->texture_width, 1280);
  EXPECT_EQ(s.scene->texture_height, 720);
  ASSERT_TRUE(s.glare);
  EXPECT_EQ(s.glare->texture_width, 64);
  ASSERT_NE(s.shadow, nullptr);
  EXPECT_EQ(s.shadow->shadow_map->texture_width, 512);
  EXPECT_STREQ(s.shadow->shadow_map->name.get(), "SHADOWMAP");
  // The exponent is what is stored here, not the divisor 2.
  EXPECT_EQ(s.reduction, 1u);

  // Glare switched off drops the scene and glare targets.
  AppSettings.GlareEnable = 0;
  CFieldMap::SetupRenderTargets(env, map);
  EXPECT_FALSE(s.scene);
  EXPECT_FALSE(s.glare);
}

TEST_F(FieldDrawTest, WithoutAnEnvironmentNothingIsMadeOrCleared) {
  CFieldMap* map = load_field(write_field("room", kField, kExtend));
  record_hooks();
  platform::d3d9::clear_recorded_calls(device_);
  EXPECT_EQ(CFieldMap::Draw(nullptr, nullptr, nullptr, nullptr), S_OK);
  for (const auto& call : platform::d3d9::recorded_calls(device_)) EXPECT_NE(call.call, call_t::clear);
  const field_shared_t& s = FieldShared();
  EXPECT_FALSE(s.reflect || s.scene || s.glare || s.under);
  EXPECT_EQ(s.shadow, nullptr);
  // The pass still runs through to its last stage, even with neither an environment nor a map
  // given.
  EXPECT_EQ(hooks.back().stage, 15);
  (void)map;
}

TEST_F(FieldDrawTest, TargetsSurviveALostDeviceAndItsReset) {
  CFieldMap* map = load_field(write_field("room", kField, kExtend));
  CFieldMap::Draw(nullptr, &env, nullptr, map);
  const field_shared_t& s = FieldShared();
  ASSERT_TRUE(s.reflect && s.scene && s.glare);
  ASSERT_NE(s.shadow, nullptr);
  // Direct3D 9 refuses a Reset while default-pool resources exist, so the textures are released
  // and made again inside their wrappers. Keeping the pointer shows that the wrapper itself stays
  // the same.
  D3DTexture* reflect = s.reflect.get();
  // The 1 is how many times the device answers that it is lost; after that it reports that it can
  // be reset.
  platform::d3d9::simulate_device_lost(device_, 1);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  EXPECT_EQ(s.reflect.get(), reflect);
  EXPECT_NE(reflect->texture, nullptr);
  EXPECT_NE(s.shadow->shadow_map->texture, nullptr);
  EXPECT_NE(s.shadow->depth->surface, nullptr);
  record_hooks();
  CFieldMap::Draw(nullptr, &env, nullptr, map);
  EXPECT_EQ(hooks.back().stage, 15);
  EXPECT_EQ(s.reflect.get(), reflect);  // kept, not made again
}

class FieldMaterialTest : public FieldFixture {
 protected:
  // The cull mode at each subset draw and the mode left afterwards.
  std::vector<DWORD> culls_at_draws(const std::function<void()>& action, DWORD* after) {
    platform::d3d9::clear_recorded_calls(device_);
    DWORD cull = 0;
    // A draw may come before any change of the mode, so the replay starts from the mode in force
    // before the action.
    device_->GetRenderState(D3DRS_CULLMODE, &cull);
    action();
    std::vector<DWORD> out;
    for (const auto& call : platform::d3d9::recorded_calls(device_)) {
      // For a recorded state change, a holds the state and b its new value; following them in
      // order gives the mode at each draw.
      if (call.call == call_t::set_render_state && call.a == D3DRS_CULLMODE) cull = call.b;
      if (call.call == call_t::draw_indexed_primitive) out.push_back(cull);
    }
    // Read from the device, since the mode can change once more after the last draw.
    device_->GetRenderState(D3DRS_CULLMODE, after);
    return out;
  }
};

TEST_F(FieldMaterialTest, CullModesFollowTheMaterialThePassAndTheMirror) {
  CFieldMap* map = load_field(write_field("plate", {flat("Plate", 0, 1, 0, 1, 0)}, ""));
  ModelDrawEntry* e = entry(map, 0);
  auto* r = static_cast<SFieldMaterialExtend*>(e->material_record.get());
  constexpr DWORD NONE = D3DCULL_NONE, CW = D3DCULL_CW, CCW = D3DCULL_CCW;
  // Modes 12 and 13 draw twice, culling one winding and then the other. A mirrored model and the
  // reflection each reverse the winding: either one alone swaps CW and CCW, both together cancel
  // out.
  const struct {
    const char* name;
    int cull, pass, depth_write;
    bool reflection, mirrored;
    std::vector<DWORD> draws;
    // The mode left on the device. Rows with an explicit @cull mode put NONE back, while the alpha
    // rows leave the mode of their second draw.
    DWORD after;
  } cases[] = {
      {"cw_ccw", 12, kBlendCopy, kMaterialUnset, false, false, {CW, CCW}, NONE},
      {"cw_ccw on a mirrored model: counter-clockwise first",
       12,
       kBlendCopy,
       kMaterialUnset,
       false,
       true,
       {CCW, CW},
       NONE},
      {"cw_ccw mirrored in the reflection: as plain",
       12,
       kBlendCopy,
       kMaterialUnset,
       true,
       true,
       {CW, CCW},
       NONE},
      {"ccw_cw", 13, kBlendCopy, kMaterialUnset, false, false, {CCW, CW}, NONE},
      {"cw on a mirrored model", CW, kBlendCopy, kMaterialUnset, false, true, {CCW}, NONE},
      {"none", NONE, kBlendCopy, kMaterialUnset, false, false, {NONE}, NONE},
      {"alpha without @cull: back faces, then front, front stays",
       kMaterialUnset,
       kBlendAlpha,
       kMaterialUnset,
       false,
       false,
       {CW, CCW},
       CCW},
      {"alpha in the reflection", kMaterialUnset, kBlendAlpha, kMaterialUnset, true, false, {CCW, CW}, CW},
      {"copya: a depth pre-pass",
       kMaterialUnset,
       kBlendCopyA,
       kMaterialUnset,
       false,
       false,
       {NONE, NONE},
       NONE},
      {"copya writing only depth: no pre-pass", kMaterialUnset, kBlendCopyA, 2, false, false, {NONE}, NONE},
      {"copy", kMaterialUnset, kBlendCopy, kMaterialUnset, false, false, {NONE}, NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    device_->SetRenderState(D3DRS_CULLMODE, NONE);
    // The loaded record is changed in place, which spares writing and loading a field for each
    // row.
    r->cull_mode = c.cull;
    r->depth_write = c.depth_write;
    e->pass = c.pass;
    DWORD after = 0;
    EXPECT_EQ(culls_at_draws([&] { DrawFieldSubset(mesh(map), e, c.reflection, c.mirrored); }, &after),
              c.draws);
    EXPECT_EQ(after, c.after);
  }
}

TEST(Scroll, OffsetsSwingWithAPeriodOrGrowAndWrap) {
  // With a period the speed is the height of a cosine: 0.25 × cos(2π × 0.5 / 2) = 0. Without one
  // the offset is speed × time with the whole part dropped and the sign kept: 1.5 × 1 gives 0.5,
  // and -0.3 × 1 stays -0.3.
  const struct {
    float speed, period;
    double time;
    float offset;
  } cases[] = {
      {0.25f, 2.0f, 0.0, 0.25f}, {0.25f, 2.0f, 0.5, 0.0f}, {0.25f, 2.0f, 1.0, -0.25f},
      {-0.3f, 0.0f, 1.0, -0.3f}, {0.3f, 0.0f, 2.5, 0.75f}, {1.5f, 0.0f, 1.0, 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ScrollOffset(c.speed, c.period, c.time), c.offset, 1e-6f)
        << c.speed << " " << c.period << " " << c.time;
}

TEST_F(FieldMaterialTest, ScrollTransformsTranslateStageZeroAndTurnLaterStages) {
  const float scroll[3] = {0.3f, -0.5f, 0.0f};
  SetScrollTransform(0, scroll, 1.0, false);
  D3DXMATRIX m;
  device_->GetTransform(D3DTS_TEXTURE0, &m);
  // With two texture coordinates Direct3D takes the translation from the third row, so the offsets
  // are in _31 and _32 rather than in the fourth row.
  EXPECT_FLOAT_EQ(m._31, 0.3f);
  EXPECT_FLOAT_EQ(m._32, -0.5f);
  EXPECT_FLOAT_EQ(m._11, 1.0f);
  DWORD flags = 0;
  device_->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
  EXPECT_EQ(flags, static_cast<DWORD>(D3DTTFF_COUNT2));
  // With the last argument true, stage 1 is scaled by 0.98 and turned by 0.0628319 radians, which
  // is 3.6 degrees, so _11 is about 0.978.
  SetScrollTransform(1, scroll, 1.0, true);
  device_->GetTransform(D3DTS_TEXTURE1, &m);
  EXPECT_NEAR(m._11, 0.98f * std::cos(0.0628319f), 1e-6f);
  EXPECT_FLOAT_EQ(m._33, 0.0f);
}

TEST_F(FieldMaterialTest, AnimationFramesFollowTheModelsClock) {
  // The map names lava12.bmp, which is frame 0; the numbers that follow are frames 1 to 3, so four
  // frames need the files 12 to 15.
  for (int i = 12; i <= 15; ++i)
    write_file("lava" + std::to_string(i) + ".bmp",
               d3dapp_test::bmp32(2, 2, d3dapp_test::solid(2, 2, 0xFF000000u + i)));
  CFieldMap* map = load_field(write_field("lava", {flat("Lava", 0, 1, 0, 1, 0), flat("Still", 2, 3, 0, 1, 0)},
                                          "@material lava @anime 4 0.5\n@material still @anime 3 0\n",
                                          {"lava12.bmp", "lava12.bmp"}));
  map->model->local_time = 0.4;  // 4 × 0.4 / 0.5 = 3.2: frame 3
  // Draws one material and returns the texture it left on stage 0. The reference added by
  // GetTexture is given back, as the pointer is only compared.
  const auto shown = [&](int material) {
    FieldMaterialDraw(map->model.get(), nullptr, mesh(map), entry(map, material), map);
    IDirect3DBaseTexture9* t = nullptr;
    device_->GetTexture(0, &t);
    if (t) t->Release();
    return t;
  };
  auto* lava = static_cast<SFieldMaterialExtend*>(entry(map, 0)->material_record.get());
  EXPECT_EQ(shown(0), lava->animation_frames[3]->texture);
  // An animation length of 0 stays on frame 0 instead of dividing by it.
  auto* still = static_cast<SFieldMaterialExtend*>(entry(map, 1)->material_record.get());
  EXPECT_EQ(shown(1), still->animation_frames[0]->texture);
}

TEST_F(FieldMaterialTest, WaterAndReflectionSwitchesChooseThePasses) {
  CFieldMap* map = load_field(write_field(
      "mirror", {flat("Water", 0, 1, 0, 1, 0), flat("Only", 2, 3, 0, 1, 0), flat("Never", 4, 5, 0, 1, 0)},
      "@material water @water\n@material only @reflect_caster 1\n@material never @reflect_caster 0\n"));
  const auto draws = [&](int material, uint32_t pass_flags) {
    // FieldMaterialDraw takes the current pass from the shared flags. No DrawPass sets them here,
    // so the helper does, and clears them again for the next call.
    FieldShared().pass_flags = pass_flags;
    platform::d3d9::clear_recorded_calls(device_);
    FieldMaterialDraw(map->model.get(), nullptr, mesh(map), entry(map, material), map);
    int n = 0;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      n += call.call == call_t::draw_indexed_primitive;
    FieldShared().pass_flags = 0;
    return n;
  };
  // Material 0, the water, is left out of both the reflection and the under pass. Material 1, with
  // @reflect_caster 1, appears only in the reflection, and material 2, with 0, only outside it.
  const struct {
    int material;
    uint32_t pass;
    int drawn;
  } cases[] = {
      {0, 0, 1}, {0, kPassReflect, 0}, {0, kPassUnder, 0}, {1, 0, 0}, {1, kPassReflect, 1},
      {2, 0, 1}, {2, kPassReflect, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(draws(c.material, c.pass), c.drawn) << c.material << " " << c.pass;
}

TEST_F(FieldMaterialTest, SeeThroughMaterialsFadeWhileTheyHideTheTarget) {
  CFieldMap* map =
      load_field(write_field("pillar", {flat("Floor", -10, 10, -10, 10, 0), wall("Pillar", -1, 1, 0, 4, -6)},
                             "@material pillar @trans 4 64\n"));
  ModelDrawEntry* e = entry(map, 1);
  auto* r = static_cast<SFieldMaterialExtend*>(e->material_record.get());
  const auto vertex_alpha = [&] {
    ID3DXMesh* m = mesh(map)->MeshData.pMesh;
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    m->GetDeclaration(declaration);
    // The place of the colour depends on the vertex format, so it is looked up in the declaration,
    // whose end is marked by stream 0xFF.
    WORD offset = 0;
    for (const D3DVERTEXELEMENT9* d = declaration; d->Stream != 0xFF; ++d)
      if (d->Usage == D3DDECLUSAGE_COLOR) offset = d->Offset;
    uint8_t* data = nullptr;
    m->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data));
    uint32_t c = 0;
    // Takes the material's first vertex; a D3DCOLOR keeps its alpha in the top byte.
    std::memcpy(&c, data + size_t{e->vertices[0]} * m->GetNumBytesPerVertex() + offset, 4);
    m->UnlockVertexBuffer();
    return c >> 24;
  };
  // The line from the eye to the target crosses the pillar's plane z = -6 at x = 0, y = 2, inside
  // the quad. From x = 6, further down, it passes beside it.
  camera(D3DXVECTOR3(0, 2, -20), D3DXVECTOR3(0, 2, 0));
  AdvanceAllModels(0.1, map);
  // The fade falls by 2 per second: 1 - 2 × 0.1 = 0.8, which is written into the vertex colours as
  // 204.
  EXPECT_FLOAT_EQ(r->see_through.unit2, 0.8f);
  EXPECT_EQ(e->pass, kBlendAlpha);
  EXPECT_EQ(vertex_alpha(), static_cast<uint32_t>(0.8f * 255.0f));
  // Another second would take 0.8 down to -1.2, so the limit of 64 / 255, about 0.25, holds it.
  AdvanceAllModels(1.0, map);
  EXPECT_FLOAT_EQ(r->see_through.unit2, 64.0f / 255.0f);  // held at the lowest alpha

  // Free again: back up by 2 per second, then its own pass.
  camera(D3DXVECTOR3(6, 2, -20), D3DXVECTOR3(6, 2, 0));
  AdvanceAllModels(0.25, map);
  EXPECT_NEAR(r->see_through.unit2, 64.0f / 255.0f + 0.5f, 1e-6f);
  EXPECT_EQ(e->pass, kBlendAlpha);
  // From about 0.75 this would pass 1, so the value stops there, and the material leaves alpha
  // blending for its own pass.
  AdvanceAllModels(1.0, map);
  EXPECT_FLOAT_EQ(r->see_through.unit2, 1.0f);
  EXPECT_EQ(e->pass, kBlendCopy);
  EXPECT_EQ(vertex_alpha(), 255u);
}

TEST_F(FieldMaterialTest, TheMaterialShaderPicksTechniquesAndRewritesLights) {
  SFieldMaterialShader shader;
  ASSERT_EQ(shader.Load(GetResourcePath(RESOURCE_FOLDER::SHADER, "NormalMap")), D3D_OK);
  ID3DXEffect* fx = shader.fx();
  ASSERT_NE(fx, nullptr);
  // Kinds outside the table, here 9 and -1, fall back to DefaultMap instead of failing.
  const struct {
    int kind;
    const char* technique;
  } cases[] = {{0, "DefaultMap"}, {1, "DefaultMap2"}, {2, "NormalMap"}, {3, "ParallaxMap"},
               {4, "ReflectMap"}, {5, "WaterMap"},    {6, "UnderMap"},  {7, "WaterUnderMap"},
               {9, "DefaultMap"}, {-1, "DefaultMap"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(shader.Begin(c.kind), D3D_OK);
    EXPECT_EQ(fx->GetCurrentTechnique(), fx->GetTechniqueByName(c.technique));
    EXPECT_EQ(shader.End(), D3D_OK);
  }
  EXPECT_EQ(CurrentD3DEffect(), nullptr);

  // Kinds 0 and 1 leave the kind-specific parameters alone; a zero size
  // writes no aspect rather than 0 ÷ 0.
  D3DTexture* target = nullptr;
  ASSERT_EQ(CreateD3DTexture(&target, 8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), D3D_OK);
  // 7 is a marker that the calls below never pass in, so finding it again shows that the parameter
  // was not written.
  fx->SetFloat("Aspect", 7.0f);
  fx->SetFloat("WaterWave", 7.0f);
  shader.Begin(0);
  shader.SetParameters(nullptr, nullptr, target, nullptr, nullptr, 0.5f, 0.5f, 0.5f);
  shader.End();
  float value = 0;
  fx->GetFloat("WaterWave", &value);
  EXPECT_EQ(value, 7.0f);
  shader.Begin(4);
  shader.SetParameters(nullptr, nullptr, target, nullptr, nullptr, 0.5f, 0.5f, 0.5f);
  shader.End();
  fx->GetFloat("WaterWave", &value);
  EXPECT_EQ(value, 0.5f);
  fx->GetFloat("Aspect", &value);
  // size_a and size_b are still 0 at this point, so Aspect keeps the marker although kind 4 wrote
  // WaterWave.
  EXPECT_EQ(value, 7.0f);
  shader.size_a = 256;
  shader.size_b = 128;
  shader.Begin(4);
  shader.SetParameters(nullptr, nullptr, target, nullptr, nullptr, 0.5f, 0.5f, 0.5f);
  shader.End();
  fx->GetFloat("Aspect", &value);
  // Aspect is size_b over size_a: 128 / 256 = 0.5.
  EXPECT_EQ(value, 0.5f);
  target->Release();

  // Lights with lighting off: enabled ones white without specular or
  // ambient, directional ones with phi 1; disabled ones a type no light has.
  float lights[8 * kLightObjFloats];
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Light 0 stays on and light 1 is off, so the buffer holds one example of each.
  device_->LightEnable(1, FALSE);
  BuildLightObjects(device_, false, identity, lights);
  D3DLIGHT9 first, second;
  std::memcpy(&first, lights, sizeof first);
  std::memcpy(&second, lights + kLightObjFloats, sizeof second);
  EXPECT_EQ(first.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(first.Diffuse.g, 1.0f);
  EXPECT_EQ(first.Specular.r, 0.0f);
  EXPECT_EQ(first.Theta, 0.0f);
  EXPECT_EQ(first.Phi, 1.0f);
  EXPECT_EQ(first.Attenuation0, 1.0f);
  EXPECT_NEAR(D3DXVec3Length(reinterpret_cast<const D3DXVECTOR3*>(&first.Direction)), 1.0f, 1e-6f);
  EXPECT_EQ(static_cast<uint32_t>(second.Type), 0x7FFFFFFFu);
  EXPECT_EQ(second.Diffuse.r, 0.0f);
  BuildLightObjects(device_, true, identity, lights);
  std::memcpy(&first, lights, sizeof first);
  // Direct3D uses the two cone angles only for spotlights. For this directional light they carry
  // the lighting switch: 1 and 0 when it is on, 0 and 1 when it is off.
  EXPECT_EQ(first.Theta, 1.0f);
  EXPECT_EQ(first.Phi, 0.0f);
}

}  // namespace

namespace field_draw_test {

TEST(BackgroundFog, TheFogsShareOfTheColourBecomesItsAlpha) {
  const D3DCOLOR c = 0x12345678;
  // With start 20, end 100 and density 0.02, the unfogged share is scaled by 255 and cut to a
  // whole number: 0.5 × 255 = 127.5 gives 0x7F, 0.368 × 255 = 93.8 gives 0x5D. It replaces the
  // colour's own alpha of 0x12, except when there is no fog mode.
  const struct {
    DWORD mode;
    float distance;
    D3DCOLOR expected;
  } cases[] = {
      {D3DFOG_LINEAR, 10, 0xFF345678},   // before the start: no fog
      {D3DFOG_LINEAR, 60, 0x7F345678},   // halfway: (100 − 60) / 80 = 0.5
      {D3DFOG_LINEAR, 200, 0x00345678},  // past the end
      {D3DFOG_EXP, 0, 0xFF345678},
      {D3DFOG_EXP, 50, 0x5D345678},    // 1 / e^(0.02 × 50) = 0.368
      {D3DFOG_EXP2, 100, 0x04345678},  // 1 / e^((0.02 × 100)²) = 0.018
      {D3DFOG_NONE, 50, c},            // unchanged
  };
  for (const auto& k : cases)
    EXPECT_EQ(BackgroundFogColour(k.mode, 20, 100, 0.02f, k.distance, c), k.expected)
        << k.mode << " " << k.distance;
}

class BackgroundTest : public FieldFixture {};

TEST_F(BackgroundTest, ALandscapeWhoseHorizonLiesBelowTheRectangleDrawsNothing) {
  D3DTexture* image = nullptr;
  ASSERT_EQ(CreateD3DTexture(&image, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
  SFieldEnvironment e;
  e.bg_form = 3;
  e.bg_form_value = 0;
  const RECT rect{0, 0, 1280, 720};
  // The landscape goes out as user-memory primitives, so counting those calls tells whether it was
  // drawn.
  const auto quads = [&] {
    platform::d3d9::clear_recorded_calls(device_);
    DrawBackgroundLandscape(rect, image, 0xFFFFFFFF, e);
    int n = 0;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      n += call.call == call_t::draw_primitive_up;
    return n;
  };
  camera(D3DXVECTOR3(0, 10, -20), D3DXVECTOR3(0, 0, 0));  // looking down: ground up to the horizon
  EXPECT_EQ(quads(), 1);
  // The target is 50 higher and 20 away, so the view points about 68 degrees upward; the first
  // camera looked about 27 degrees down.
  camera(D3DXVECTOR3(0, 10, -20), D3DXVECTOR3(0, 60, 0));  // looking up: the horizon is below the screen
  EXPECT_EQ(quads(), 0);
  image->Release();
}

}  // namespace
