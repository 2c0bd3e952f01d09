// The render item alone: its channels and overtime, the camera-facing quad
// (pivot, rotation, premultiplied pass, fog, texture rectangle), its bounds,
// drawing alone and its texture reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render_fixture.h"

namespace billboard_test {

using effect_render_test::kCentreX;
using effect_render_test::kCentreY;
using effect_render_test::kUnitPixels;
using effect_render_test::params_at;

// Drives single render items by hand, without the manager that would age and draw them. Update
// turns the base parameters into current ones through the channels, BuildVertices projects current
// into a screen quad, and Draw sends that quad to the device. Tests set elapsed, overtime and the
// channels directly, then read current, the vertices or the device's recorded calls. The camera is
// shared state, and its fog follows the render states only after Setup has run again.
class BillboardTest : public effect_render_test::render_fixture_t {
 protected:
  // The four vertices of `item` (none behind the camera).
  std::vector<BillboardVertex> vertices(CBillboard& item) {
    // BuildVertices fills at most this array and returns how many vertices it wrote: four, or zero
    // for a point behind the camera, which makes the returned vector empty. The vector copies
    // them, so they outlive the array.
    BillboardVertex v[4];
    const int32_t n = item.BuildVertices(v);
    return {v, v + n};
  }
};

// Callbacks with fixed results, for the channel tests.
bool move_x_by_a(float* out, const float* base, double, double, EaseFunc, const float* a, const float*) {
  out[0] = base[0] + a[0];
  out[1] = base[1];
  out[2] = base[2];
  return true;
}
bool stop_at_once(float* out, const float* base, double, double, EaseFunc, const float*, const float*) {
  // The value is written before the callback reports its end, so a test can tell a channel that
  // ran and stopped from one that was not run.
  out[0] = base[0] + 1;
  return false;
}
bool colour_from_a(float* out, const float*, double, double, EaseFunc, const float* a, const float*) {
  std::memcpy(out, a, 4 * sizeof(float));
  return true;
}
bool opacity_from_a(float* out, const float*, double, double, EaseFunc, const float* a, const float*) {
  out[0] = a[0];
  return true;
}

TEST_F(BillboardTest, EmptyChannelsKeepTheBaseValuesForTheWholeLife) {
  BillboardParams p = params_at(1, 2, 3, 0x80402010);
  p.pivot[0] = 0.5f;
  p.rotation = 0.25f;
  const float uv[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  std::memcpy(p.uv, uv, sizeof uv);
  CBillboard item(1.0, p, 0);
  for (double t : {0.0, 0.5, 0.99}) {
    item.elapsed = t;
    // Update succeeds at 0.99 of a 1.0 lifetime even with a step of 0.1, so the step is not added
    // to elapsed before the lifetime is tested.
    ASSERT_TRUE(item.Update(0.1));
    EXPECT_EQ(std::memcmp(&item.current, &p, sizeof p), 0) << "at " << t;
  }
}

TEST_F(BillboardTest, OpacityRunsAfterColourAndOverridesItsAlpha) {
  CBillboard item(1.0, params_at(0, 0, 0, 0xFF000000), 0);
  item.colour_channel.set(colour_from_a, nullptr);
  const float rgba[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  std::memcpy(item.colour_channel.a, rgba, sizeof rgba);
  ASSERT_TRUE(item.Update(0));
  // Each float is multiplied by 255 and truncated: 0.5 gives 127.5, so 7F, and 0.25 gives 63.75,
  // so 3F.
  EXPECT_EQ(item.current.colour, 0xFFFF7F3Fu);
  item.opacity_channel.set(opacity_from_a, nullptr);
  item.opacity_channel.a[0] = 0.5f;
  ASSERT_TRUE(item.Update(0));
  // The colour channel still writes alpha 1.0 in this update; 7F in the top byte shows that the
  // opacity channel wrote after it, and left red, green and blue alone.
  EXPECT_EQ(item.current.colour, 0x7FFF7F3Fu);
  // Out of range: the low eight bits of trunc(v × 255).
  item.opacity_channel.a[0] = 2.0f;
  ASSERT_TRUE(item.Update(0));
  // 2.0 × 255 is 510, or 0x1FE, so the alpha becomes 0xFE: it wraps and is not clamped to 255.
  EXPECT_EQ(item.current.colour >> 24, 510u & 0xFFu);
}

TEST_F(BillboardTest, TheLifetimeEndsTheItemUnlessAnOvertimeChannelGoesOn) {
  const struct {
    const char* name;
    double lifetime;
    uint32_t overtime;
    TweenFunc position;
    bool first, second;
  } cases[] = {
      {"lifetime 0, no overtime", 0.0, 0, move_x_by_a, false, false},
      {"lifetime 0, position goes on", 0.0, kOvertimePosition, move_x_by_a, true, true},
      {"lifetime 0, position stops at once", 0.0, kOvertimePosition, stop_at_once, false, false},
      {"overtime bit of an empty colour channel is kept", 0.0, kOvertimeColour, move_x_by_a, true, true},
      {"within the lifetime a stopping callback is ignored", 5.0, 0, stop_at_once, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBillboard item(c.lifetime, params_at(), 0);
    item.overtime = c.overtime;
    item.position_channel.set(c.position, nullptr);
    item.position_channel.a[0] = 3;
    // With lifetime 0 the first update is already overtime, so the item lives on only while a bit
    // of overtime is left. A callback that returns false there clears its bit; within the lifetime
    // its result does not count.
    EXPECT_EQ(item.Update(0), c.first);
    // A second update shows that the first neither lost a bit that should stay nor revived an
    // ended item.
    EXPECT_EQ(item.Update(0), c.second);
  }
}

TEST_F(BillboardTest, OvertimeRunsOnlyTheChannelsWithTheirBit) {
  CBillboard item(0.0, params_at(), 0);
  item.overtime = kOvertimeSize;
  item.position_channel.set(move_x_by_a, nullptr);
  item.position_channel.a[0] = 3;
  item.size_channel.set(stop_at_once, nullptr);
  EXPECT_FALSE(item.Update(0));
  // Had the position channel run, x would be 3.
  EXPECT_EQ(item.current.position[0], 0.0f);  // not run
  // The base size is 1 and the callback adds 1.
  EXPECT_EQ(item.current.size[0], 2.0f);      // run once, then its bit went
  EXPECT_EQ(item.overtime, 0u);
}

TEST_F(BillboardTest, ThePivotPlacesTheQuadAroundTheProjectedPoint) {
  const float u = kUnitPixels;
  const struct {
    // The pivot shifts the quad by its half size u: left is kCentreX - (1 + px) × u, and top
    // follows py the same way. So -1 puts the left or top edge on the point, 0 centres the quad
    // and 1 puts the right or bottom edge there.
    float px, py;
    float left, top;  // of the top-left vertex
  } cases[] = {
      {0, 0, kCentreX - u, kCentreY - u},
      {-1, -1, kCentreX, kCentreY},
      {1, 1, kCentreX - 2 * u, kCentreY - 2 * u},
      {-1, 1, kCentreX, kCentreY - 2 * u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pivot " << c.px << ", " << c.py);
    BillboardParams p = params_at();
    p.pivot[0] = c.px;
    p.pivot[1] = c.py;
    CBillboard item(1.0, p, 0);
    const std::vector<BillboardVertex> v = vertices(item);
    ASSERT_EQ(v.size(), 4u);
    // Top-left, top-right, bottom-left, bottom-right.
    EXPECT_NEAR(v[0].x, c.left, 1e-3);
    EXPECT_NEAR(v[0].y, c.top, 1e-3);
    EXPECT_NEAR(v[1].x, c.left + 2 * u, 1e-3);
    EXPECT_NEAR(v[2].y, c.top + 2 * u, 1e-3);
    EXPECT_NEAR(v[3].x, c.left + 2 * u, 1e-3);
    EXPECT_NEAR(v[3].y, c.top + 2 * u, 1e-3);
    // The eye is 10 units in front of the origin, and rhw is the reciprocal of that depth.
    EXPECT_FLOAT_EQ(v[0].rhw, 0.1f);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].specular, 0u);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[2].v, 1.0f);
  }
}

TEST_F(BillboardTest, RotationTurnsTheCornersAboutThePoint) {
  BillboardParams p = params_at();
  // This pivot puts the top-left corner on the point itself, so the rotation leaves that corner in
  // place and swings the other three around it.
  p.pivot[0] = p.pivot[1] = -1;
  CBillboard still(1.0, p, 0);
  // A float cannot hold 2π exactly, so the full turn is compared with a tolerance and not for
  // equality.
  p.rotation = static_cast<float>(2 * M_PI);
  CBillboard full_turn(1.0, p, 0);
  p.rotation = static_cast<float>(M_PI / 2);
  CBillboard quarter(1.0, p, 0);
  const auto a = vertices(still), b = vertices(full_turn), q = vertices(quarter);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-3) << i;
    EXPECT_NEAR(a[i].y, b[i].y, 1e-3) << i;
  }
  // A quarter turn takes the top-right corner (+24, 0) to (0, +24).
  EXPECT_NEAR(q[1].x, kCentreX, 1e-3);
  EXPECT_NEAR(q[1].y, kCentreY + 2 * kUnitPixels, 1e-3);
}

TEST_F(BillboardTest, PassSixDrawsPremultipliedColours) {
  const struct {
    int32_t pass;
    uint32_t colour, drawn;
  } cases[] = {
      {6, 0x80FF0000, 0x80800000},
      {6, 0xFF336699, 0xFF336699},
      {6, 0x00FFFFFF, 0x00000000},
      {0, 0x80FF0000, 0x80FF0000},
  };
  for (const auto& c : cases) {
    CBillboard item(1.0, params_at(0, 0, 0, c.colour), c.pass);
    // Pass 6 scales red, green and blue by alpha / 255: FF at alpha 80 becomes 80, full alpha
    // changes nothing and alpha 0 clears the colour to black. Pass 0 hands the colour through as
    // it is.
    EXPECT_EQ(vertices(item).at(0).diffuse, c.drawn) << c.pass << std::hex << " 0x" << c.colour;
    EXPECT_EQ(item.current.colour, c.colour);  // only what is drawn changes
  }
}

TEST_F(BillboardTest, FogPutsTheDepthFactorInTheSpecularAlpha) {
  const auto as_dword = [](float f) {
    DWORD d;
    // Direct3D takes the fog distances as the bits of a float inside a DWORD; a numeric cast would
    // pass the integer 10 instead.
    std::memcpy(&d, &f, sizeof d);
    return d;
  };
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device_->SetRenderState(D3DRS_FOGSTART, as_dword(10.0f));
  device_->SetRenderState(D3DRS_FOGEND, as_dword(20.0f));
  // The camera picks up the fog settings here, so this has to follow the four state changes.
  effect_camera.Setup();
  ASSERT_TRUE(effect_camera.fog_enabled);
  CBillboard at_15(1.0, params_at(0, 0, 5), 0);  // 15 in front of the eye
  // Linear fog gives (20 - 15) / (20 - 10) = 0.5, and 0.5 × 255 truncates to 7F in the top byte.
  EXPECT_EQ(vertices(at_15).at(0).specular, 0x7F000000u);
  CBillboard near(1.0, params_at(0, 0, -2), 0);
  // This point is 8 in front of the eye, nearer than the fog start. The formula would give 1.2,
  // which is held at 1, so the alpha is FF.
  EXPECT_EQ(vertices(near).at(3).specular, 0xFF000000u);

  device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
  effect_camera.Setup();
  EXPECT_EQ(vertices(at_15).at(0).specular, 0u);
}

TEST_F(BillboardTest, ABehindTheCameraPointBuildsNothingAndIsNotDrawn) {
  // The eye is at z -10 looking toward +z, so this point lies 20 behind it.
  CBillboard item(1.0, params_at(0, 0, -30), 0);
  EXPECT_TRUE(vertices(item).empty());
  // Calls recorded during the set-up are dropped, so the empty list below speaks for Draw alone.
  platform::d3d9::clear_recorded_calls(device_);
  EXPECT_FALSE(item.Draw());
  EXPECT_TRUE(platform::d3d9::recorded_calls(device_).empty());
}

TEST_F(BillboardTest, DrawingAloneIsOneStripOfTwoTriangles) {
  CBillboard item(1.0, params_at(), 0);
  bind(&item, texture());
  platform::d3d9::clear_recorded_calls(device_);
  ASSERT_TRUE(item.Draw());
  using platform::d3d9::call_t;
  const auto calls = platform::d3d9::recorded_calls(device_);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].call, call_t::set_fvf);
  // 0x1C4 joins the Direct3D flags for a transformed position (0x004), diffuse (0x040), specular
  // (0x080) and one texture coordinate set (0x100), the layout of BillboardVertex.
  EXPECT_EQ(calls[0].a, 0x1C4u);
  EXPECT_EQ(calls[1].call, call_t::set_texture);
  EXPECT_EQ(calls[1].b, 1u);
  EXPECT_EQ(calls[2].call, call_t::draw_primitive_up);
  EXPECT_EQ(calls[2].a, static_cast<DWORD>(D3DPT_TRIANGLESTRIP));
  EXPECT_EQ(calls[2].b, 2u);
  // The stride: eight fields of four bytes, from x to v.
  EXPECT_EQ(calls[2].c, 32u);
}

TEST_F(BillboardTest, TheTextureRectangleIsScaledToTheImageInsideTheTexture) {
  D3DTexture* t = texture();
  t->used_width = 24;   // of 32
  t->used_height = 16;  // of 32
  CBillboard item(1.0, params_at(), 0);
  bind(&item, t);
  const auto v = vertices(item);
  // The item's own u of 1 is scaled by 24 / 32 and its v of 1 by 16 / 32, so sampling stops at the
  // image's edge and not in the unused part of the texture.
  EXPECT_FLOAT_EQ(v[3].u, 0.75f);
  EXPECT_FLOAT_EQ(v[3].v, 0.5f);
  EXPECT_FLOAT_EQ(v[0].u, 0.0f);
}

TEST_F(BillboardTest, TheTextureReferenceIsDroppedOnceAndNotTakenByACopy) {
  D3DTexture* t = texture();
  auto* item = new CBillboard(1.0, params_at(), 0);
  bind(item, t);
  EXPECT_EQ(t->ref_count, 2u);
  CBillboard copy(*item);
  EXPECT_EQ(copy.texture, t);
  // Copying an item copies the pointer without counting it, yet the copy's destructor releases a
  // reference like that of any item. Whoever keeps a copy must therefore add one, or the count
  // falls one too low.
  EXPECT_EQ(t->ref_count, 2u);
  ++t->ref_count;  // the copy's holder adds its own
  delete item;
  EXPECT_EQ(t->ref_count, 2u);
}

TEST_F(BillboardTest, BoundsFollowPivotAndSize) {
  BillboardParams p = params_at(10, 20, 0);
  p.size[0] = 2;
  p.size[1] = 3;
  p.pivot[0] = -1;
  p.pivot[1] = 1;
  p.rotation = 1;
  CBillboard item(1.0, p, 0);
  const EffectBounds b = item.GetBounds();
  // Pivot x -1 puts the left edge on 10, and two half widths of 2 reach 14. Pivot y 1 puts the
  // bottom edge on 20, and two half heights of 3 reach 26, as world y grows upward. The rotation
  // of 1 has no effect on the bounds.
  EXPECT_FLOAT_EQ(b.left, 10);
  EXPECT_FLOAT_EQ(b.right, 14);
  EXPECT_FLOAT_EQ(b.top, 26);
  EXPECT_FLOAT_EQ(b.bottom, 20);
}

TEST_F(BillboardTest, ConstructionTakesTheSpawnGroupAndTheStartOpacity) {
  CBillboard plain(1.0, params_at(0, 0, 0, 0x33FFFFFF), 3);
  // The constructor reads this global, so it is set for one item only and cleared again before the
  // checks, where a failure cannot leave it on for other tests.
  SpawnGroupFlag = true;
  CBillboard grouped(1.0, params_at(), 3);
  SpawnGroupFlag = false;
  EXPECT_EQ(plain.time_mask, 1u);
  EXPECT_EQ(grouped.time_mask, 2u);
  // 0x33 is 51, and 51 / 255 is 0.2.
  EXPECT_FLOAT_EQ(plain.start_opacity, 0.2f);
}

}  // namespace billboard_test
