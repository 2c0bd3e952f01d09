// The screen's camera commands over a real core: look-at forms and their
// cancelling NaN, the sticky view parameters, shakes, and scene lights that
// fade in, stay while their owner lives, fade out and free their slot.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/driver/driver.h"
#include "core/layer3d/layer3d.h"
#include "core/view/camera_snapshot.h"
#include "core/view/view.h"
#include "stratum/grid/grid_size.h"
#include "support/screen_harness.h"

namespace camera_commands_test {

using plovik::driver::push;
using plovik::graphic::raw_camera_t;
using plovik::Interface::interface_t;

// Stands for "no value given", and its effect depends on the parameter: a rate falls back to the
// default, a coordinate of look_at cancels the whole command, a cell's height becomes 0, a view
// parameter returns to its default, and a light's coordinate is taken from the look-at point.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kFrame = 1.0 / 60.0;

class CameraCommands : public ::testing::Test {
 protected:
  // The floor size is global, so the old one is saved for TearDown. The default rates differ, 4
  // for look-at and 5 for the view, so that a test can tell which of them a command fell back to.
  void SetUp() override {
    saved_size_ = plovik::stratum::grid_size();
    plovik::stratum::set_grid_size(10, 6);
    view().current.camera = raw_camera_t{0, 0, 0, 0.5f, 0.3f, 80.0f};
    view().target_camera = std::make_shared<raw_camera_t>(view().current.camera);
    view().defaults.view = {0.5f, 0.3f, 80.0f};
    view().default_rates.look_at = {4, 4, 4};
    view().default_rates.view = {5, 5, 5};
  }
  void TearDown() override { plovik::stratum::set_grid_size(saved_size_.width, saved_size_.height); }

  plovik::core::has_3d_t::view_t& view() { return *harness_.layer().view; }
  plovik::Interface::screen_t& screen() { return harness_.screen(); }
  // Pushing the command runs it at once: tests read the new goal right after this, with no frame
  // in between. The ASSERT leaves only this helper and not the calling test.
  void run(interface_t::command_t command) {
    ASSERT_NE(command, nullptr);
    push(screen().driver_a(), std::move(command));
  }
  const raw_camera_t& goal() { return *view().target_camera; }

  screen_test::screen_harness_t harness_;
  plovik::stratum::grid_size_t saved_size_;
};

// Building a command must not touch the view; its work is done only once a driver runs it.
TEST_F(CameraCommands, NothingHappensBeforeTheCommandRuns) {
  auto command = screen().look_at({1, 2, 3}, 0.0f);
  EXPECT_EQ(view().goal(), D3DXVECTOR3(0, 0, 0));
  run(command);
  EXPECT_EQ(view().goal(), D3DXVECTOR3(1, 2, 3));
}

TEST_F(CameraCommands, LookAtFormsReachTheirWorldPointsAndANaNCancels) {
  const D3DXVECTOR3 start(-7, -7, -7);
  // The commands are all built up front and run one by one in the loop. For the area, the last two
  // numbers are exclusive bounds: the centre (2.5, 1.5) gives x (2.5 - 5) × 5 = -12.5 and z (6 - 1
  // - 1.5 - 3) × 5 = 2.5.
  const struct {
    const char* name;
    interface_t::command_t command;
    bool moves;
    D3DXVECTOR3 at;
    float rate;
  } cases[] = {
      {"point", screen().look_at({1, 2, 3}, 2.0f), true, {1, 2, 3}, 2.0f},
      {"point, default rate", screen().look_at({1, 2, 3}, kNaN), true, {1, 2, 3}, 4.0f},
      {"point with NaN", screen().look_at({1, kNaN, 3}, 2.0f), false, {}, 0},
      // Cell (2, 1) of a 10 × 6 floor: x (2 − 5) × 5, z (6 − 1 − 1 − 3) × 5.
      {"cell", screen().look_at_cell({2, 1}, 1.5f, 3.0f), true, {-15, 1.5f, 5}, 3.0f},
      {"cell, no height", screen().look_at_cell({2, 1}, kNaN, 3.0f), true, {-15, 0, 5}, 3.0f},
      {"unset cell", screen().look_at_cell({INT_MIN, 1}, 0.0f, 3.0f), false, {}, 0},
      // Area x 2..3, y 1..2: its centre (2.5, 1.5).
      {"area", screen().look_at_area({2, 1, 4, 3}, 2.0f, 6.0f), true, {-12.5f, 2, 2.5f}, 6.0f},
      {"area, default rate", screen().look_at_area({2, 1, 4, 3}, 2.0f), true, {-12.5f, 2, 2.5f}, 4.0f},
      {"float point", screen().look_at_point(2.5f, 1.0f, kNaN), true, {-12.5f, 0, 5}, 4.0f},
  };
  for (const auto& c : cases) {
    // Puts a known goal and a rate of 9 in place before each case, values no case asks for, so a
    // cancelled command shows by leaving both untouched.
    view().set_camera(9.0f, start);
    run(c.command);
    if (!c.moves) {
      EXPECT_EQ(view().goal(), start) << c.name;
      EXPECT_EQ(view().current.camera_speed.x, 9.0f) << c.name;
      continue;
    }
    EXPECT_EQ(view().goal(), c.at) << c.name;
    EXPECT_EQ(view().current.camera_speed.x, c.rate) << c.name;
    EXPECT_EQ(view().current.camera_speed.z, c.rate) << c.name;
  }
}

TEST_F(CameraCommands, LookAtRateZeroJumpsAndRateTenFollowsTheFrames) {
  run(screen().look_at({30, 0, 0}, 0.0f));
  harness_.step(kFrame);
  EXPECT_EQ(view().current.camera.x, 30.0f);
  // From 30 to 41 there are 11 units to go, and one frame at rate 10 covers 1/11 of them, which
  // brings x to 31. Rate 0 above covers the whole way in a single frame.
  run(screen().look_at({41, 0, 0}, 10.0f));
  harness_.step(kFrame);
  EXPECT_NEAR(view().current.camera.x, 31.0f, 1e-4f);
}

TEST_F(CameraCommands, ViewParametersStickUntilANaNRestoresThem) {
  run(screen().camera_view(1.0f, 2.0f, kNaN, 2.0f));
  view().target_camera->distance = 70.0f;
  // Yaw was set by the first command, so its NaN restores the default 0.5. Pitch counts from the
  // default and not from the earlier value: 0.3 + 3 = 3.3. Distance was never set by a command, so
  // its NaN leaves the 70 written by hand alone. The missing rate becomes the default 5.
  run(screen().camera_view(kNaN, 3.0f, kNaN, kNaN));
  EXPECT_EQ(goal().yaw, 0.5f);
  EXPECT_FLOAT_EQ(goal().pitch, 3.3f);
  EXPECT_EQ(goal().distance, 70.0f);
  EXPECT_EQ(harness_.body().view_sticky, (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(view().current.camera_speed.yaw, 5.0f);

  run(screen().camera_lens(0.4f, kNaN, 0.0f));
  EXPECT_EQ(view().target_perspective->fov, 0.4f);
  EXPECT_EQ(harness_.body().lens_sticky, (std::array<uint8_t, 2>{1, 0}));
}

TEST_F(CameraCommands, AShakeJoinsTheLayersList) {
  run(screen().shake(3.0f, 0.5));
  ASSERT_EQ(view().shakes.size(), 1u);
  // Half of the 0.5 has passed, so half of the strength of 3 is left: 1.5.
  harness_.step(0.25);
  EXPECT_FLOAT_EQ(view().current.shake, 1.5f);
}

class SceneLights : public CameraCommands {
 protected:
  void SetUp() override {
    CameraCommands::SetUp();
    // The snapshot is global, and the tests move its look-at point to see lights follow it.
    saved_look_at_ = plovik::graphic::camera_snapshot.look_at;
  }
  void TearDown() override {
    plovik::graphic::camera_snapshot.look_at = saved_look_at_;
    CameraCommands::TearDown();
  }
  static D3DLIGHT9 point_light() {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {0.8f, 0.6f, 0.4f, 1.0f};
    light.Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    // The missing y makes the light take its height from the snapshot's look-at point, while x and
    // z stay as given.
    light.Position = {1.0f, kNaN, 3.0f};
    light.Range = 50.0f;
    return light;
  }
  const plovik::core::has_3d_t::view_t::scene_light_t& slot(size_t i) { return view().lights[i]; }

  D3DXVECTOR3 saved_look_at_;
};

TEST_F(SceneLights, FadesInWhileOwnedFadesOutAfterAndFreesItsSlot) {
  auto& snapshot = plovik::graphic::camera_snapshot;
  snapshot.look_at = D3DXVECTOR3(7, 8, 9);
  // The light lasts as long as this object does; its value does not matter.
  auto owner = std::make_shared<int>(0);
  const size_t owned = harness_.core().owned->size();
  run(screen().light(owner, point_light(), 0.5, 1.0));
  EXPECT_EQ(harness_.core().owned->size(), owned + 1);
  ASSERT_EQ(slot(0).enabled, 1);
  EXPECT_EQ(slot(0).light.Diffuse.r, 0.0f);  // black at the start
  EXPECT_EQ(slot(0).light.Position.x, 1.0f);
  EXPECT_EQ(slot(0).light.Position.y, 8.0f);  // the missing coordinate

  // Half of the 0.5 rise has passed, so each colour stands at half: 0.8 gives 0.4 and 0.2 gives
  // 0.1.
  harness_.step(0.25);
  EXPECT_FLOAT_EQ(slot(0).light.Diffuse.r, 0.4f);
  EXPECT_FLOAT_EQ(slot(0).light.Ambient.g, 0.1f);
  harness_.step(0.25, /*live=*/false);  // paused time does not count
  EXPECT_FLOAT_EQ(slot(0).light.Diffuse.r, 0.4f);
  harness_.step(0.25);
  EXPECT_EQ(slot(0).light.Diffuse.r, 0.8f);
  snapshot.look_at = D3DXVECTOR3(7, 5, 9);
  harness_.steps(3, 0.25);
  EXPECT_EQ(slot(0).light.Diffuse.g, 0.6f);   // steady while owned
  EXPECT_EQ(slot(0).light.Position.y, 5.0f);  // and following the point

  // Letting the owner go starts the fall, which takes 1.0. After 0.25 red is 0.8 × 0.75 = 0.6,
  // after 0.75 it is 0.8 × 0.25 = 0.2, and at 1.0 the slot is freed and the core drops the object
  // that ran the light.
  owner.reset();
  harness_.step(0.25);
  EXPECT_FLOAT_EQ(slot(0).light.Diffuse.r, 0.6f);
  harness_.step(0.5);
  EXPECT_FLOAT_EQ(slot(0).light.Diffuse.r, 0.2f);
  EXPECT_EQ(slot(0).enabled, 1);
  harness_.step(0.25);
  EXPECT_EQ(slot(0).enabled, 0);
  EXPECT_EQ(harness_.core().owned->size(), owned);
}

TEST_F(SceneLights, NoRiseLightsAtOnceAndANinthLightDoesNothing) {
  auto owner = std::make_shared<int>(0);
  for (int i = 0; i < 8; ++i) run(screen().light(owner, point_light(), 0.0, 0.0));
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(slot(i).enabled, 1) << i;
    EXPECT_EQ(slot(i).light.Diffuse.r, 0.8f) << i;
  }
  const size_t owned = harness_.core().owned->size();
  // The ninth light has an owner of its own, so its expiry shows that nothing was kept, and a
  // range of its own, so that overwriting one of the eight would show.
  auto ninth = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = ninth;
  D3DLIGHT9 other = point_light();
  other.Range = 1.0f;
  run(screen().light(ninth, other, 0.0, 0.0));
  ninth.reset();
  EXPECT_TRUE(watch.expired());  // nothing keeps its owner
  EXPECT_EQ(harness_.core().owned->size(), owned);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(slot(i).light.Range, 50.0f) << i;

  // An empty owner is ignored even with a slot free.
  owner.reset();
  // With a fall time of 0, one frame after the owner has gone is enough to free the slots.
  harness_.step(kFrame);
  EXPECT_EQ(view().free_light_slot(), 0);
  run(screen().light(nullptr, other, 0.0, 0.0));
  EXPECT_EQ(view().free_light_slot(), 0);
}

TEST_F(SceneLights, ReleasingTheScreenAndCoreLeavesNoLightBehind) {
  auto owner = std::make_shared<int>(0);
  run(screen().light(owner, point_light(), 0.5, 1.0));
  // Released in the middle of the rise: the light must go on running on the core alone and still
  // free its slot once its owner is gone. The eight steps add up to 2.0, well past the fall of
  // 1.0.
  harness_.release_screen();
  harness_.step(0.25);
  EXPECT_EQ(slot(0).enabled, 1);  // the light is the core's, not the screen's
  owner.reset();
  harness_.steps(8, 0.25);
  EXPECT_EQ(slot(0).enabled, 0);
}

}  // namespace camera_commands_test
