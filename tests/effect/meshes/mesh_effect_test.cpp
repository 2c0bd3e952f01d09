// Mesh effects: where they register, the ring spawners' channels over a
// life, which updates touch the vertices, the end handler, a failed build,
// and the transforms and states a draw sets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/base/effect_table.h"
#include "effect/camera/effect_camera.h"
#include "effect/frame/effect_frame.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/probe_effect.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "mesh_test_support.h"
#include "support/effect_harness.h"

namespace mesh_effect_test {

using mesh_test_support::row_alphas;
using mesh_test_support::vertices_of;
using platform::d3d9::call_t;

const float kAt[3] = {1, 2, 3};

EffectModelParams params_at(uint32_t first = 0xFFFFFFFFu, uint32_t last = 0xFFFFFFFFu) {
  return {{kAt[0], kAt[1], kAt[2]}, {1, 1, 1}, 0.0f, first, last, {0, 0, 1, 1}};
}

class MeshEffectTest : public effect_test::effect_fixture_t {
 protected:
  // Every render state the recorded calls set between the last clear and the
  // first indexed draw.
  DWORD state_at_draw(D3DRENDERSTATETYPE state, DWORD before) {
    DWORD value = before;
    for (const auto& c : platform::d3d9::recorded_calls(g_D3DApp->device)) {
      if (c.call == call_t::draw_indexed_primitive) return value;
      if (c.call == call_t::set_render_state && c.a == static_cast<DWORD>(state)) value = c.b;
    }
    ADD_FAILURE() << "nothing was drawn";
    return before;
  }
};

TEST_F(MeshEffectTest, PassesOneAndTwoAppendTheOthersTakeTheFreedSlot) {
  struct case_t {
    int32_t pass;
    bool appended;
  };
  effect_test::probe_log_t log;  // outlives the probes
  for (const case_t c : {case_t{1, true}, case_t{2, true}, case_t{5, false}, case_t{0, false}}) {
    ClearEffects();
    auto* first = new effect_test::probe_t(log, 5);
    new effect_test::probe_t(log, 5);
    delete first;  // slot 0 is free now
    auto* effect = new CEffectModel(params_at(), c.pass, 1.0);
    EXPECT_TRUE(effect->registered());
    EXPECT_EQ(effect->table_slot, c.appended ? 2 : 0) << "pass " << c.pass;
    EXPECT_EQ(effect_table.live_count(c.pass), c.pass == 5 ? 2 : 1);
  }
  ClearEffects();
}

TEST_F(MeshEffectTest, ARingSpreadsHoldsAndFadesOverItsLife) {
  // Opaque blue inside, green at alpha 130 outside; size 10, a second's life.
  CEffectModel* ring = SpawnRingModel(kAt, 0xFF0000FFu, 10.0f, 0x8200FF00u, 2.0f, 1.0);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->pass_id, 5);
  EXPECT_EQ(effect_table.live_count(5), 1);
  EXPECT_EQ(ring->model.vertex_count(), 66u);
  const float uv[4] = {0, 0, 8, 2};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(ring->base.uv[k], uv[k]);
  EXPECT_TRUE(ring->depth_test);
  EXPECT_FALSE(ring->face_camera);
  // The rows are coloured at once: the inner edge first, the outer last.
  std::vector<MeshVertex> v = vertices_of(ring->model);
  EXPECT_EQ(v[0].diffuse, 0xFF0000FFu);
  EXPECT_EQ(v[33].diffuse, 0x8200FF00u);

  UpdateEffects(0);
  UpdateEffects(0.25);
  // √0.25 of the way from nothing to (size, 0, size).
  EXPECT_FLOAT_EQ(ring->current.scale[0], 5.0f);
  EXPECT_FLOAT_EQ(ring->current.scale[1], 0.0f);
  EXPECT_FLOAT_EQ(ring->current.scale[2], 5.0f);
  EXPECT_EQ(row_alphas(ring->model), (std::vector<uint32_t>{255, 130})) << "full until 70 %";
  UpdateEffects(0.525);  // 0.775 s: three quarters of the opacity left
  EXPECT_EQ(row_alphas(ring->model), (std::vector<uint32_t>{191, 97}));
  EXPECT_EQ(vertices_of(ring->model)[40].diffuse & 0x00FFFFFFu, 0x0000FF00u) << "alpha alone changes";
  UpdateEffects(0.225);  // 1 s: over
  EXPECT_EQ(effect_table.live_count(5), 0);
}

TEST_F(MeshEffectTest, TheFacingRingTurnsToTheViewerAndIgnoresDepth) {
  CEffectModel* ring = SpawnRingModelEx(kAt, 0xFFFFFFFFu, 4.0f, 0xFFFFFFFFu, 1.0f, 1.0);
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->face_camera);
  EXPECT_FALSE(ring->depth_test);
  look(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0));
  effect_camera.Setup();
  ring->current.scale[0] = ring->current.scale[1] = ring->current.scale[2] = 1.0f;
  D3DXMATRIX world;
  ring->WorldMatrix(&world);
  D3DXVECTOR3 up(0, 1, 0), turned;
  D3DXVec3TransformNormal(&turned, &up, &world);
  // The ring's axis points back at the eye.
  EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
  EXPECT_NEAR(turned.y, 0.0f, 1e-5f);
  EXPECT_NEAR(turned.z, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(world._41, kAt[0]);
  EXPECT_FLOAT_EQ(world._43, kAt[2]);

  IDirect3DDevice9* device = g_D3DApp->device;
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  platform::d3d9::clear_recorded_calls(device);
  ASSERT_TRUE(ring->Draw());
  EXPECT_EQ(state_at_draw(D3DRS_ZENABLE, TRUE), static_cast<DWORD>(FALSE));
  DWORD z = 0;
  device->GetRenderState(D3DRS_ZENABLE, &z);
  EXPECT_EQ(z, static_cast<DWORD>(TRUE)) << "put back";
}

TEST_F(MeshEffectTest, AnAlignedMeshTurnsItsAxisAndSpinsAboutIt) {
  auto* effect = new CEffectModel(params_at(), 5, 1.0);
  effect->align_to_axis = 1;
  effect->axis[0] = 1;
  effect->axis[1] = 0;
  effect->current.rotation = D3DX_PI / 2;
  D3DXMATRIX world;
  effect->WorldMatrix(&world);
  // The spin about y comes first: +x goes to −z (left-handed), then the turn
  // of y onto +x leaves z where it was.
  const D3DXVECTOR3 up(0, 1, 0), x(1, 0, 0);
  D3DXVECTOR3 a, b;
  D3DXVec3TransformNormal(&a, &up, &world);
  D3DXVec3TransformNormal(&b, &x, &world);
  EXPECT_NEAR(a.x, 1.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(b.z), 1.0f, 1e-5f);
  // Without the flag the rotation is about the axis itself.
  effect->align_to_axis = 0;
  effect->WorldMatrix(&world);
  D3DXVec3TransformNormal(&b, &x, &world);
  EXPECT_NEAR(b.x, 1.0f, 1e-5f);
}

TEST_F(MeshEffectTest, DrawingSetsTheTextureTransformCullingAndClipPlane) {
  EffectModelParams params = params_at();
  params.uv[0] = 0.25f;
  params.uv[1] = 0.5f;
  auto* effect = new CEffectModel(params, 5, 1.0);
  ASSERT_TRUE(effect->model.BuildRing(8, 0.5f, 1.0f));
  effect->back_face_culling = 1;
  effect->clip_enabled = 1;
  effect->clip_plane[1] = 1;
  IDirect3DDevice9* device = g_D3DApp->device;
  platform::d3d9::clear_recorded_calls(device);
  ASSERT_TRUE(effect->Draw());
  EXPECT_EQ(state_at_draw(D3DRS_CULLMODE, 0), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(state_at_draw(D3DRS_CLIPPLANEENABLE, 0), 1u);
  float plane[4] = {};
  device->GetClipPlane(0, plane);
  EXPECT_EQ(plane[1], 1.0f);
  DWORD clip = 1;
  device->GetRenderState(D3DRS_CLIPPLANEENABLE, &clip);
  EXPECT_EQ(clip, 0u) << "put back";
  D3DMATRIX texture{};
  device->GetTransform(D3DTS_TEXTURE0, &texture);
  EXPECT_FLOAT_EQ(texture._11, 0.75f);
  EXPECT_FLOAT_EQ(texture._22, 0.5f);
  EXPECT_FLOAT_EQ(texture._31, 0.25f);
  EXPECT_FLOAT_EQ(texture._32, 0.5f);
  // The world transform is the one the application records.
  EXPECT_FLOAT_EQ(g_D3DApp->world._42, kAt[1]);
}

TEST_F(MeshEffectTest, UpdatesLockTheVerticesOnlyWhenAColourChanges) {
  CEffectModel* ring = SpawnRingModel(kAt, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0);
  ASSERT_NE(ring, nullptr);
  const uint64_t locks = ring->model.vertex_locks();
  UpdateEffects(0);
  for (int i = 0; i < 6; ++i) UpdateEffects(0.1);  // 0.6 s: still holding full opacity
  EXPECT_EQ(ring->model.vertex_locks(), locks);
  UpdateEffects(0.25);  // 0.85 s: half the opacity, trunc(127.5)
  EXPECT_EQ(ring->model.vertex_locks(), locks + 1);
  EXPECT_EQ(row_alphas(ring->model), (std::vector<uint32_t>{127, 127})) << "one alpha for both rows";

  // Colour channels that meet give one uniform colour; apart, rows.
  auto* effect = new CEffectModel(params_at(0xFF000000u, 0xFF000000u), 5, 1.0);
  ASSERT_TRUE(effect->model.BuildDome(4, 2, D3DX_PI, 0.0f));
  for (TweenChannel<4>* c : {&effect->channels.first_colour, &effect->channels.last_colour}) {
    c->set(TweenColor, EaseLinear);
    c->a[0] = c->a[3] = 1.0f;
  }
  UpdateEffects(0);
  UpdateEffects(1.0 / 3);  // the first update after the zero step
  const uint32_t uniform = vertices_of(effect->model)[0].diffuse;
  EXPECT_EQ(uniform, 0xFF550000u);
  for (const MeshVertex& v : vertices_of(effect->model)) EXPECT_EQ(v.diffuse, uniform);
  EXPECT_EQ(effect->model.colour(), uniform);
  effect->channels.last_colour.a[0] = 0.0f;
  effect->channels.last_colour.a[2] = 1.0f;
  UpdateEffects(1.0 / 3);
  const std::vector<MeshVertex> v = vertices_of(effect->model);
  EXPECT_EQ(v[0].diffuse, 0xFFAA0000u);
  EXPECT_EQ(v[14].diffuse, 0xFF0000AAu);
}

namespace {

int end_calls = 0;
bool keep_going(CEffectModel& effect) {
  ++end_calls;
  return end_calls < static_cast<int>(effect.end_data);
}

}  // namespace

TEST_F(MeshEffectTest, TheEndHandlerDecidesWhenALifeIsOver) {
  end_calls = 0;
  auto* effect = new CEffectModel(params_at(), 5, 0.5);
  effect->end_handler = keep_going;
  effect->end_data = 3;
  UpdateEffects(0);
  UpdateEffects(0.5);
  EXPECT_EQ(end_calls, 1);
  EXPECT_EQ(effect_table.live_count(5), 1);
  UpdateEffects(0.1);
  EXPECT_EQ(effect_table.live_count(5), 1);
  UpdateEffects(0.1);
  EXPECT_EQ(end_calls, 3);
  EXPECT_EQ(effect_table.live_count(5), 0);
  // Without one the effect ends at its lifetime.
  new CEffectModel(params_at(), 5, 0.5);
  UpdateEffects(0);
  UpdateEffects(0.5);
  EXPECT_EQ(effect_table.live_count(5), 0);
}

TEST_F(MeshEffectTest, ARingThatCannotBeBuiltLeavesNothingBehind) {
  IDirect3DDevice9* device = g_D3DApp->device;
  g_D3DApp->device = nullptr;
  EXPECT_EQ(SpawnRingModel(kAt, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0), nullptr);
  EXPECT_EQ(SpawnRingModelEx(kAt, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0), nullptr);
  g_D3DApp->device = device;
  EXPECT_EQ(effect_table.live_count(5), 0);
  EXPECT_TRUE(effect_table.empty());
  // A recipe whose shape does not fit is refused the same way.
  const MeshRecipe too_large{MeshKind::dome, 400, 400, 0.0f, 1.0f, nullptr, 5, nullptr, 0, 1, 0, nullptr, 0};
  EXPECT_EQ(SpawnMeshEffect(too_large, params_at(), 1.0, MeshChannels{}), nullptr);
  EXPECT_TRUE(effect_table.empty());
  // So is a life that would never end.
  EXPECT_EQ(
      SpawnRingModel(kAt, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu, 1.0f, std::numeric_limits<double>::infinity()),
      nullptr);
  EXPECT_EQ(
      SpawnRingModel(kAt, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu, 1.0f, std::numeric_limits<double>::quiet_NaN()),
      nullptr);
  EXPECT_TRUE(effect_table.empty());
}

}  // namespace mesh_effect_test
