// The 3-D view: smoothing and shakes as numbers over time, the camera offset,
// the field-of-view widening, and the camera snapshot.
#include "core/view/view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../framework/graphics/graphics_fixture.h"
#include "../../support/scoped_home.h"
#include "core/view/camera_snapshot.h"
#include "plib/registry.h"
#include "plib/xorshift.h"

namespace view_test {

using plovik::core::has_3d_t;
using plovik::graphic::raw_camera_t;

// The amplitude is start × (1 − elapsed ÷ duration): 2 × (1 − 0.25) = 1.5, then 2 × (1 − 0.75) =
// 0.5. The steps are exact in binary, so their sum meets the duration of 1.0 without rounding
// error. The step that removes the last shake also sets the amplitude to 0, while a step that
// starts with no shakes leaves it alone.
TEST(ViewShakes, OneShakeFadesLinearlyAndIsRemovedAtItsEnd) {
  has_3d_t::view_t view;
  view.add_shake(2.0f, 1.0);
  view.step(0.25);
  EXPECT_FLOAT_EQ(view.current.shake, 1.5f);
  view.step(0.5);
  EXPECT_FLOAT_EQ(view.current.shake, 0.5f);
  view.step(0.25);
  EXPECT_TRUE(view.shakes.empty());
  EXPECT_EQ(view.current.shake, 0.0f);
  // Without shakes the amplitude keeps its value.
  view.current.shake = 0.75f;
  view.step(0.1);
  EXPECT_EQ(view.current.shake, 0.75f);
}

// Shakes do not add up: the first step gives 1.5, not 0.875 + 1.5. An ended shake is removed
// before the maximum is taken, so the weaker one shows at once, with its own elapsed time counted
// from when it was added.
TEST(ViewShakes, TheLargerCurrentValueWinsAndTheSurvivorTakesOverInTheSameStep) {
  has_3d_t::view_t view;
  view.add_shake(1.0f, 2.0);
  view.add_shake(3.0f, 0.5);
  const struct {
    double step;
    float amplitude;
    size_t left;
  } steps[] = {
      {0.25, 1.5f, 2},   // 0.875 against 1.5
      {0.25, 0.75f, 1},  // the second ends; the first is at 1 × (1 − 0.5/2)
      {1.0, 0.25f, 1},   // 1 × (1 − 1.5/2)
      {0.5, 0.0f, 0},
  };
  for (const auto& s : steps) {
    view.step(s.step);
    EXPECT_FLOAT_EQ(view.current.shake, s.amplitude);
    EXPECT_EQ(view.shakes.size(), s.left);
  }
}

TEST(ViewSmoothing, ComponentsApproachTheTargetByTheDivisorRule) {
  has_3d_t::view_t view;
  view.current.camera = raw_camera_t{0, 0, 0, 0, 0, 100};
  view.target_camera = std::make_shared<raw_camera_t>(raw_camera_t{10, 10, 10, 0, 0, 100});
  view.current.camera_speed.x = 9.0f;  // x: 10 ÷ (9 ÷ 1 + 1) per 1/60 s
  view.current.camera_speed.y = 1.0f;  // y: at once
  view.current.camera_speed.z = 9.0f;
  view.current.perspective = _FLDPERS{1.0f, 1.5f, 1.0f, 1000.0f};
  view.target_perspective = std::make_shared<_FLDPERS>(_FLDPERS{2.0f, 1.5f, 1.0f, 1000.0f});
  // The field of view has 1.0 to go and moves by 1 ÷ (3 ÷ 1 + 1) = 0.25 in the first step.
  view.current.projection_speed[0] = 3.0f;
  view.step(1.0 / 60.0);
  EXPECT_NEAR(view.current.camera.x, 1.0f, 1e-5f);
  EXPECT_EQ(view.current.camera.y, 10.0f);
  EXPECT_NEAR(view.current.perspective.fov, 1.25f, 1e-6f);
  // A double step moves by (target − value) ÷ (9 ÷ 2 + 1).
  view.step(2.0 / 60.0);
  EXPECT_NEAR(view.current.camera.x, 1.0f + 9.0f / 5.5f, 1e-4f);
  // A zero step leaves the smoothed components where they are.
  const float x = view.current.camera.x;
  view.step(0.0);
  EXPECT_EQ(view.current.camera.x, x);
}

TEST(ViewTarget, SetTargetReplacesThePointOnANewRecordAndSetsTheDivisors) {
  has_3d_t::view_t view;
  view.target_camera = std::make_shared<raw_camera_t>(raw_camera_t{1, 2, 3, 0.5f, 0.25f, 40});
  const auto before = view.target_camera;
  // The target is held by shared pointer, so other holders may still read the old record. A fresh
  // one takes the new point and keeps the angles and distance, and the three numbers become the
  // divisors for x, y and z.
  view.set_target(D3DXVECTOR3(7, 8, 9), 4.0f, 5.0f, 6.0f);
  EXPECT_NE(view.target_camera, before);
  EXPECT_EQ(before->x, 1.0f);  // the old record is untouched
  const raw_camera_t& t = *view.target_camera;
  EXPECT_EQ(t.x, 7.0f);
  EXPECT_EQ(t.z, 9.0f);
  EXPECT_EQ(t.yaw, 0.5f);
  EXPECT_EQ(t.distance, 40.0f);
  EXPECT_EQ(view.current.camera_speed.x, 4.0f);
  EXPECT_EQ(view.current.camera_speed.z, 6.0f);
  EXPECT_EQ(view.current.camera_speed.yaw, 1.0f);  // untouched default
  D3DLIGHT9 light{};
  light.Range = 5.0f;
  // Slot 7 is the last one. Setting a light also enables it, and index 8 is refused.
  EXPECT_TRUE(view.set_light(7, light));
  EXPECT_EQ(view.lights[7].light.Range, 5.0f);
  EXPECT_EQ(view.lights[7].enabled, 1);
  EXPECT_FALSE(view.set_light(8, light));
}

class ViewApplyTest : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override { open(); }
};

TEST_F(ViewApplyTest, AnOffsetIsAddedWithPitchClampedAndDistanceFloored) {
  has_3d_t::view_t view;
  view.current.camera = raw_camera_t{1, 2, 3, 6.0f, 1.5f, 10.0f};
  // This offset is applied to the look-at point only, which is why the target ends at y 3 while
  // the eye stays at y 2.
  view.current.camera_offset = D3DXVECTOR3(0, 1, 0);
  // The sums are a distance of 10 − 20 = −10, raised to 0, and a pitch of 1.5 + 0.5 = 2.0, which
  // is clamped.
  view.offset = std::make_shared<raw_camera_t>(raw_camera_t{1, 0, -1, 1.0f, 0.5f, -20.0f});
  view.apply();
  // target (2, 2, 2); the distance is floored, so the eye sits on the target.
  EXPECT_NEAR(g_D3DApp->eye.x, 2.0f, 1e-5f);
  EXPECT_NEAR(g_D3DApp->eye.y, 2.0f, 1e-5f);
  EXPECT_EQ(g_D3DApp->target, D3DXVECTOR3(2, 3, 2));
  // The offset is used for this frame only. Were it written back into the working camera, the
  // pitch would be changed here and would grow with each apply.
  EXPECT_EQ(view.working.pitch, 1.5f);  // the working camera is the environment's

  // The limit lies just under a quarter turn (1.5707963). Beyond it the eye would pass over the
  // top and the view would flip.
  view.offset = std::make_shared<raw_camera_t>(raw_camera_t{0, 0, 0, 0, 0.5f, 0});
  view.current.camera = raw_camera_t{0, 0, 0, 0, 1.5f, 10.0f};
  view.apply();
  // pitch 2.0 is clamped to 1.5706217: the eye is almost straight above.
  EXPECT_NEAR(g_D3DApp->eye.y, 10.0f * std::sin(1.5706217f), 1e-4f);
  EXPECT_NEAR(g_D3DApp->eye.z, -10.0f * std::cos(1.5706217f), 1e-5f);
}

TEST_F(ViewApplyTest, AnAllZeroOffsetCountsAsNoneFromThenOn) {
  has_3d_t::view_t view;
  view.offset = std::make_shared<raw_camera_t>(raw_camera_t{});
  // Setting the pointer is enough to count as an offset at first. The values are looked at in
  // apply, which then drops an offset that is all zero.
  EXPECT_TRUE(view.has_offset());
  view.apply();
  EXPECT_FALSE(view.has_offset());
}

TEST_F(ViewApplyTest, ProjectionWorldAndViewportAreSet) {
  has_3d_t::view_t view;
  view.current.perspective = _FLDPERS{0.9f, 2.0f, 3.0f, 400.0f};
  view.apply();
  EXPECT_EQ(g_D3DApp->field_of_view, 0.9f);
  EXPECT_EQ(g_D3DApp->aspect_ratio, 2.0f);
  EXPECT_EQ(g_D3DApp->far_plane, 400.0f);
  // The matrix starts as zeros, so a 1 in _11 can only come from the device. An identity world
  // matrix also has no translation in _41.
  D3DMATRIX world{};
  device_->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._11, 1.0f);
  EXPECT_EQ(world._41, 0.0f);
  // The application's viewport (the device clamps it to its back buffer).
  EXPECT_EQ(g_D3DApp->viewport.Width, plovik::graphic::default_viewport()->Width);
  EXPECT_EQ(g_D3DApp->viewport.Height, plovik::graphic::default_viewport()->Height);
}

TEST_F(ViewApplyTest, ShakingLeavesTheProgramRandomSequenceWhereItWas) {
  has_3d_t::view_t view;
  view.current.shake = 0.5f;
  // This is a reference to the live generator, while before is a copy, so comparing them after the
  // two calls shows whether apply drew from it.
  plovik::Xorshift::xorshift_t<128>& program = plovik::Xorshift::global();
  const plovik::Xorshift::xorshift_t<128> before = program;
  view.apply();
  // The target has to be copied here because the next apply overwrites it.
  const D3DXVECTOR3 first = g_D3DApp->target;
  view.apply();
  EXPECT_EQ(program.x, before.x);
  EXPECT_EQ(program.w, before.w);
  // The private state moves on: two shaken frames look at different points.
  EXPECT_FALSE(first == g_D3DApp->target);
  // And the look-at stays within the amplitude of the unshaken target.
  view.current.shake = 0.0f;
  view.apply();
  const D3DXVECTOR3 still = g_D3DApp->target;
  EXPECT_LE(std::fabs(first.x - still.x), 0.5f);
  EXPECT_LE(std::fabs(first.y - still.y), 0.5f);
}

TEST_F(ViewApplyTest, SnapshotCountsChangesAndDerivesTheAngles) {
  auto& s = plovik::graphic::camera_snapshot;
  has_3d_t::view_t view;
  view.current.camera = raw_camera_t{0, 0, 0, 0.0f, 0.5f, 10.0f};
  view.apply();
  // The snapshot reads what apply has set, so apply must come first. This refresh takes in the new
  // camera, and the next one finds nothing different and must leave the count alone.
  plovik::graphic::refresh_camera_snapshot();
  const uint32_t count = s.changes;
  plovik::graphic::refresh_camera_snapshot();
  EXPECT_EQ(s.changes, count);  // nothing moved
  EXPECT_NEAR(s.distance, 10.0f, 1e-4f);
  EXPECT_NEAR(s.pitch, 0.5f, 1e-5f);
  EXPECT_NEAR(s.yaw, 0.0f, 1e-5f);
  // With pitch 0.5 the full direction has only cos 0.5 ≈ 0.878 along z. The value of 1 shows that
  // the horizontal direction is normalised again after its y is set to 0.
  EXPECT_NEAR(s.horizontal_direction.z, 1.0f, 1e-6f);
  EXPECT_EQ(s.horizontal_direction.y, 0.0f);
  EXPECT_NEAR(D3DXVec3Length(&s.direction), 1.0f, 1e-6f);

  // A real movement is needed here, because an unchanged camera would leave the count untouched
  // and the wrap below would not be reached.
  view.current.camera.yaw = 1.5707964f;
  view.apply();
  s.changes = 0xFFFFFFFFu;  // the count skips 0
  plovik::graphic::refresh_camera_snapshot();
  EXPECT_EQ(s.changes, 1u);
  EXPECT_NEAR(s.yaw, 1.5707964f, 1e-5f);
  // The device snapshot's combined matrix is view × projection.
  D3DXMATRIX expected;
  // Direct3D multiplies row vectors from the left, so the view matrix comes first. Swapping the
  // two gives a different matrix.
  D3DXMatrixMultiply(&expected, &s.device.view, &s.device.projection);
  EXPECT_EQ(s.device.combined, expected);
}

// The screen size is read from the registry, so each case writes it before making its view.
// TearDown runs before home_ is destroyed, so the values are deleted while the scoped home is
// still in place.
class ViewAspectTest : public ::testing::Test {
 protected:
  void set_screen(DWORD width, DWORD height) {
    WriteRegistryDword(width, "main", "ScreenWidth");
    WriteRegistryDword(height, "main", "ScreenHeight");
  }
  void TearDown() override {
    DeleteRegistryValue(HKEY_CURRENT_USER, "main", "ScreenWidth");
    DeleteRegistryValue(HKEY_CURRENT_USER, "main", "ScreenHeight");
  }
  scoped_home_t home_;
};

// The factor is 16:9 divided by the screen's own ratio, and never less than 1. For 1024 × 768 that
// is 1.778 ÷ 1.333 = 4/3, so 0.6 becomes 0.8. A 2560 × 1080 screen is wider than 16:9 and is not
// narrowed. Applying the factor twice would give about 1.07.
TEST_F(ViewAspectTest, NarrowScreensWidenTheFieldOfViewOnce) {
  const struct {
    DWORD width, height;
    float factor;
  } cases[] = {{1024, 768, 4.0f / 3.0f}, {1280, 720, 1.0f}, {2560, 1080, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    set_screen(c.width, c.height);
    has_3d_t::view_t view;
    view.field.perspective.fov = 0.6f;
    view.field.camera = raw_camera_t{1, 2, 3, 0.1f, 0.2f, 30};
    view.reset_to_field();
    EXPECT_NEAR(view.current.perspective.fov, 0.6f * c.factor, 1e-6f);
    EXPECT_NEAR(view.target_perspective->fov, 0.6f * c.factor, 1e-6f);
    EXPECT_EQ(view.target_camera->distance, 30.0f);
    EXPECT_EQ(view.working.z, 3.0f);
    view.reset_to_field();  // a second reset does not widen again
    EXPECT_NEAR(view.current.perspective.fov, 0.6f * c.factor, 1e-6f);
  }
}

}  // namespace view_test
