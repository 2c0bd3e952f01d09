// The view's camera goal, view offsets and lens with their defaults, rates
// and the sticky update rule; the two-shake profile; the scene light table on
// the device.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "../../framework/graphics/graphics_fixture.h"
#include "core/view/view.h"

namespace camera_targets_test {

using plovik::core::has_3d_t;
using plovik::graphic::raw_camera_t;

// Passed as a value it means that none is given; passed as a rate it selects the default rates.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kFrame = 1.0 / 60.0;

// A view whose field camera looks at the origin with yaw 0.5, pitch 0.3,
// distance 80, lens fov 0.8 and far plane 1000, default rates 4 for the
// point, 5 for the view and 6 for the lens.
class CameraTargetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.current.camera = raw_camera_t{0, 0, 0, 0.5f, 0.3f, 80.0f};
    view.current.perspective = _FLDPERS{0.8f, 1.7777778f, 1.0f, 1000.0f};
    // The goals start as separate copies equal to the current state, so nothing moves until a test
    // changes a goal.
    view.target_camera = std::make_shared<raw_camera_t>(view.current.camera);
    view.target_perspective = std::make_shared<_FLDPERS>(view.current.perspective);
    view.defaults.view = {0.5f, 0.3f, 80.0f};
    view.defaults.lens = {0.8f, 1000.0f};
    view.default_rates.look_at = {4, 4, 4};
    view.default_rates.view = {5, 5, 5};
    view.default_rates.lens = {6, 6};
  }

  const raw_camera_t& goal() const { return *view.target_camera; }

  has_3d_t::view_t view;
};

TEST_F(CameraTargetsTest, ResetToFieldTakesTheDefaultsAndRatesFromTheField) {
  has_3d_t::view_t fresh;
  fresh.field.camera = raw_camera_t{1, 2, 3, 0.25f, 0.4f, 90.0f};
  fresh.field.camera_speed = raw_camera_t{7, 8, 9, 10, 11, 12};
  // Slot 0 is the rate of the field of view and slot 3 that of the far plane, in the order of the
  // perspective's fields.
  fresh.field.projection_speed[0] = 13;
  fresh.field.projection_speed[3] = 14;
  fresh.field.perspective.far_plane = 1500.0f;
  fresh.reset_to_field();
  EXPECT_EQ(fresh.defaults.view, (std::array<float, 3>{0.25f, 0.4f, 90.0f}));
  // The lens default is the field of view as the screen widened it.
  EXPECT_EQ(fresh.defaults.lens, (std::array<float, 2>{fresh.current.perspective.fov, 1500.0f}));
  EXPECT_EQ(fresh.default_rates.look_at, (std::array<float, 3>{7, 8, 9}));
  EXPECT_EQ(fresh.default_rates.view, (std::array<float, 3>{10, 11, 12}));
  EXPECT_EQ(fresh.default_rates.lens, (std::array<float, 2>{13, 14}));
}

TEST_F(CameraTargetsTest, GoalOperationsSetThePointAndItsRates) {
  view.set_camera(2.0f, D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(view.goal(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(view.current.camera_speed.y, 2.0f);
  view.move_camera(D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(7, 8, 9));
  EXPECT_EQ(view.goal(), D3DXVECTOR3(4, 5, 6));
  EXPECT_EQ(view.current.camera_speed.x, 7.0f);
  EXPECT_EQ(view.current.camera_speed.z, 9.0f);
  view.move_camera_default(D3DXVECTOR3(-1, 0, 1));
  EXPECT_EQ(view.goal(), D3DXVECTOR3(-1, 0, 1));
  // The default move takes its rate from default_rates.look_at, replacing the 7 set by the move
  // before.
  EXPECT_EQ(view.current.camera_speed.x, 4.0f);
  // The view parameters of the goal stay.
  EXPECT_EQ(goal().yaw, 0.5f);
  EXPECT_EQ(goal().distance, 80.0f);
}

TEST_F(CameraTargetsTest, RateZeroJumpsAndRateTenClosesAnEleventhPerFrame) {
  view.set_camera(0.0f, D3DXVECTOR3(11, 0, 0));
  view.step(kFrame);
  EXPECT_EQ(view.current.camera.x, 11.0f);

  // A rate r closes 1 / (r + 1) of the remaining gap per frame. From 11 towards 22 at rate 10 the
  // first step covers 11 / 11 = 1 and the second 10 / 11.
  view.set_camera(10.0f, D3DXVECTOR3(22, 0, 0));
  view.step(kFrame);
  EXPECT_NEAR(view.current.camera.x, 12.0f, 1e-4f);
  view.step(kFrame);
  EXPECT_NEAR(view.current.camera.x, 12.0f + 10.0f / 11.0f, 1e-4f);
}

TEST_F(CameraTargetsTest, ViewParametersAreOffsetsFromTheDefaultsWithStickyRestore) {
  // One flag per value, kept by the caller between updates. It remembers which goals this caller
  // has set and so has to restore.
  std::array<uint8_t, 3> sticky{};
  // Yaw becomes 0.5 + 1 and pitch 0.3 + 2. Distance gets no value, so its flag stays clear and its
  // goal is left alone.
  plovik::core::update_view(view, {1.0f, 2.0f, kNaN}, 3.0f, sticky);
  EXPECT_EQ(sticky, (std::array<uint8_t, 3>{1, 1, 0}));
  EXPECT_FLOAT_EQ(goal().yaw, 1.5f);
  EXPECT_FLOAT_EQ(goal().pitch, 2.3f);
  EXPECT_EQ(goal().distance, 80.0f);
  EXPECT_EQ(view.current.camera_speed.yaw, 3.0f);
  EXPECT_EQ(view.current.camera_speed.distance, 1.0f);  // left alone

  view.target_camera->distance = 70.0f;  // someone else's move
  // Yaw had its flag set and now has no value, so it returns to the default once and the flag
  // clears. Pitch is again counted from the default, 0.3 + 3, not from the earlier goal of 2.3.
  // Distance was never set by this caller, so the 70 survives.
  plovik::core::update_view(view, {kNaN, 3.0f, kNaN}, kNaN, sticky);
  EXPECT_EQ(sticky, (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(goal().yaw, 0.5f);  // back to the default
  EXPECT_FLOAT_EQ(goal().pitch, 3.3f);
  EXPECT_EQ(goal().distance, 70.0f);  // untouched
  EXPECT_EQ(view.current.camera_speed.yaw, 5.0f);
  EXPECT_EQ(view.current.camera_speed.pitch, 5.0f);
  EXPECT_EQ(view.current.camera_speed.distance, 1.0f);

  // A NaN over a clear flag does nothing, also to the rate.
  plovik::core::update_view(view, {kNaN, kNaN, kNaN}, 9.0f, sticky);
  // The call before restored pitch at rate 9 and cleared the last flag, so this one finds nothing
  // to do.
  plovik::core::update_view(view, {kNaN, kNaN, kNaN}, 9.0f, sticky);
  EXPECT_EQ(sticky, (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(goal().pitch, 0.3f);
  EXPECT_EQ(view.current.camera_speed.yaw, 5.0f);
  EXPECT_EQ(view.current.camera_speed.pitch, 9.0f);
}

TEST_F(CameraTargetsTest, LensValuesAreAbsoluteAndTheSharedRecordIsCopiedBeforeWriting) {
  // A second holder of the record. update_lens has to swap in its own copy, or the change would
  // show up here as well.
  const std::shared_ptr<_FLDPERS> shared = view.target_perspective;
  std::array<uint8_t, 2> sticky{};
  // 0.5 is taken as it is, not added to the default of 0.8.
  plovik::core::update_lens(view, {0.5f, kNaN}, 2.0f, sticky);
  EXPECT_EQ(shared->fov, 0.8f);  // the other holder's record is untouched
  EXPECT_EQ(view.target_perspective->fov, 0.5f);
  EXPECT_EQ(view.target_perspective->far_plane, 1000.0f);
  EXPECT_EQ(view.current.projection_speed[0], 2.0f);
  EXPECT_EQ(view.current.projection_speed[3], 1.0f);
  // The field of view returns to its default at the default rate 6, while the far plane gets a
  // goal of its own.
  plovik::core::update_lens(view, {kNaN, 600.0f}, kNaN, sticky);
  EXPECT_EQ(view.target_perspective->fov, 0.8f);
  EXPECT_EQ(view.target_perspective->far_plane, 600.0f);
  EXPECT_EQ(view.current.projection_speed[0], 6.0f);
  EXPECT_EQ(sticky, (std::array<uint8_t, 2>{0, 1}));
  // The lens follows its rates: 6 closes a seventh per frame.
  view.step(kFrame);
  EXPECT_EQ(view.current.perspective.fov, 0.8f);
  // The gap is 1000 - 600 = 400, and a seventh of it is about 57.1. The field of view does not
  // move, because its goal was back at 0.8 before the first step.
  EXPECT_NEAR(view.current.perspective.far_plane, 1000.0f - 400.0f / 7.0f, 1e-3f);
}

TEST(ViewShakeProfile, TwoShakesStartedTogether) {
  has_3d_t::view_t view;
  view.add_shake(4.0f, 1.0);
  view.add_shake(2.0f, 2.0);
  const struct {
    double at;  // seconds since the start
    float amplitude;
  } points[] = {{0.0, 4.0f}, {0.5, 2.0f}, {1.5, 0.5f}, {2.0, 0.0f}, {2.5, 0.0f}};
  double now = 0.0;
  for (const auto& p : points) {
    // step takes the time since the last step, not the time since the start, hence the difference.
    view.step(p.at - now);
    now = p.at;
    // Each shake fades linearly to zero and the stronger one counts, not the sum. At 0.5 the first
    // gives 4 * 0.5 = 2 and the second 2 * 0.75 = 1.5, so the result is 2. At 1.5 only the second
    // is left, with 2 * 0.25 = 0.5.
    EXPECT_FLOAT_EQ(view.current.shake, p.amplitude) << "at " << p.at;
  }
  // Shakes that have run out are removed, so the list does not grow.
  EXPECT_TRUE(view.shakes.empty());
}

class SceneLightsTest : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override { open(); }

  // Takes the index of the light on the device, which is not the slot in the view's table.
  BOOL enabled(DWORD index) {
    BOOL on = FALSE;
    EXPECT_EQ(device_->GetLightEnable(index, &on), D3D_OK);
    return on;
  }
};

TEST_F(SceneLightsTest, TheTableGoesAfterTheFieldLightsAndSwitchesOffWhatWentOff) {
  has_3d_t::view_t view;
  view.current.ApplyLights();  // the field's defaults: lights all off
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Range = 12.0f;
  ASSERT_TRUE(view.set_light(2, light));
  // The lowest free slot is given, even though slot 2 is taken.
  EXPECT_EQ(view.free_light_slot(), 0);
  view.apply_scene_lights();
  // The table follows the field's lights on the device: slot 2 is light 10, so slot 0 is light 8.
  EXPECT_TRUE(enabled(10));
  D3DLIGHT9 read{};
  ASSERT_EQ(device_->GetLight(10, &read), D3D_OK);
  EXPECT_EQ(read.Range, 12.0f);
  DWORD lighting = FALSE;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  // The field left lighting off, so applying an enabled table light must also switch the render
  // state on.
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
  view.lights[2].enabled = 0;
  // The device keeps a light on until told otherwise, so the light that went off has to be
  // disabled explicitly and not just skipped.
  view.apply_scene_lights();
  EXPECT_FALSE(enabled(10));

  // Fills all eight slots, after which the search for a free one answers -1.
  for (uint32_t i = 0; i < 8; ++i) view.set_light(i, light);
  EXPECT_EQ(view.free_light_slot(), -1);
}

}  // namespace camera_targets_test
