// Picking, the developer free camera and the camera lines of the debug
// overlay.
#include <cmath>
#include <cstring>

#include "core/view/camera_snapshot.h"
#include "layer3d_fixture.h"

namespace layer3d_camera_test {

using namespace layer3d_test;
using plovik::graphic::raw_camera_t;

TEST_F(Layer3dFixture, PickFindsTheGroundPointUnderAProjectedPoint) {
  layer->view->current.camera = raw_camera_t{0, 0, 0, 0.3f, 0.9f, 50.0f};
  layer->view->apply();
  plovik::graphic::refresh_camera_snapshot();
  const auto& snapshot = plovik::graphic::camera_snapshot.device;
  // The corners of a known ground triangle, projected and picked back.
  const D3DXVECTOR3 corners[] = {{3, 0, 2}, {-4, 0, 6}, {1, 0, -5}};
  for (const D3DXVECTOR3& corner : corners) {
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &corner, &snapshot.viewport, &snapshot.combined, nullptr, nullptr);
    const D3DXVECTOR3 hit = layer->pick(screen.x, screen.y);
    EXPECT_NEAR(hit.x, corner.x, 2e-3f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.z, corner.z, 2e-3f);
  }
  EXPECT_EQ(layer->plane_builds, 1);  // same height, one plane
  layer->pick(640, 360, 2.0f);
  EXPECT_EQ(layer->plane_builds, 2);
}

TEST_F(Layer3dFixture, APickRayParallelToTheGroundReturnsItsFarPoint) {
  // An identity camera: every pick ray runs along z, parallel to y = 0.
  auto& snapshot = plovik::graphic::camera_snapshot.device;
  D3DXMatrixIdentity(&snapshot.combined);
  snapshot.viewport = D3DVIEWPORT9{0, 0, 200, 100, 0.0f, 1.0f};
  const D3DXVECTOR3 hit = layer->pick(150, 25);
  EXPECT_NEAR(hit.x, 0.5f, 1e-6f);
  EXPECT_NEAR(hit.y, 0.5f, 1e-6f);
  EXPECT_NEAR(hit.z, 1.0f, 1e-6f);
}

class DevCameraTest : public Layer3dFixture {
 protected:
  void SetUp() override {
    Layer3dFixture::SetUp();
    core_ = make_core();
    layer->attach_to_core(*core_);
    layer->view->current.camera = raw_camera_t{0, 0, 0, 0.5f, 0.4f, 16.0f};
    layer->view->working = layer->view->current.camera;
    hold(0xDD);
  }
  void hold(uint32_t key) { devices.keys[key] = 0x80; }
  void release(uint32_t key) { devices.keys[key] = 0; }
  // One input step; whether the layer took the input.
  bool step(double seconds = 0.1) {
    plovik::inputter::state_t state;
    state.accept_input = true;
    state.step = seconds;
    layer->input(state);
    return !state.accept_input;
  }
  const raw_camera_t& offset() { return *layer->view->offset; }
  std::shared_ptr<plovik::core::core_t> core_;
};

TEST_F(DevCameraTest, NothingMovesWithoutTheOverlayTheKeyOrAStep) {
  hold(0x2B);
  hold(0xC8);
  debug_shown = false;
  EXPECT_FALSE(step());
  debug_shown = true;
  EXPECT_FALSE(step(0.0));
  release(0xDD);
  EXPECT_FALSE(step());
  EXPECT_FALSE(layer->view->has_offset());
  hold(0xDD);
  release(0xC8);  // the modifier alone asks for nothing
  EXPECT_FALSE(step());
}

TEST_F(DevCameraTest, TheMoveSetGoesAlongTheYawReversedBelowTheHorizon) {
  const struct {
    float pitch;
    float sign;
  } cases[] = {{0.4f, 1.0f}, {0.0f, 1.0f}, {-0.4f, -1.0f}};
  hold(0x2B);
  hold(0xC8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    layer->view->offset = plovik::graphic::null_camera();
    layer->view->current.camera.pitch = c.pitch;
    ASSERT_TRUE(step(0.1));
    const float l = std::sqrt(16.0f) * 0.125f;
    EXPECT_NEAR(offset().x, c.sign * l * std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(offset().z, c.sign * l * std::cos(0.5f), 1e-6f);
    EXPECT_EQ(offset().y, 0.0f);
  }
  // Shift slows it down; up and down together cancel.
  layer->view->offset = plovik::graphic::null_camera();
  layer->view->current.camera.pitch = 0.4f;
  hold(0x2A);
  hold(0xC9);  // raise
  step(0.1);
  EXPECT_NEAR(offset().y, 4.0f * 0.01f, 1e-6f);
  hold(0xD0);
  const raw_camera_t before = offset();
  step(0.1);
  EXPECT_EQ(offset().x, before.x);
  EXPECT_NEAR(offset().y, 0.08f, 1e-6f);
}

TEST_F(DevCameraTest, TurningUpStopsAtTheHighestElevation) {
  hold(0x35);
  hold(0xC8);
  layer->view->current.camera.pitch = 1.5f;
  step(0.1);  // 1.5 + 0.125 is clamped
  EXPECT_NEAR(offset().pitch + 1.5f, 1.5706217f, 1e-6f);
  const raw_camera_t before = offset();
  step(0.1);
  EXPECT_EQ(offset().pitch, before.pitch);
  // Left adds to the yaw; lowering lengthens the distance by the root rule.
  release(0xC8);
  hold(0xCB);
  hold(0xD1);
  step(0.1);
  EXPECT_NEAR(offset().yaw, 0.125f, 1e-6f);
  const float r = 4.0f * (0.125f * 0.5f + 1.0f);
  EXPECT_NEAR(offset().distance + 16.0f, r * r, 1e-4f);
}

TEST_F(DevCameraTest, ResetsUndoOnePartAtATimeAndTheLinesFollow) {
  // The field environment's default field of view is π/16.
  EXPECT_STREQ(layer->line(1), "Fov:11.250000 Aspect:1.777778 Near:1.000000 Far:2000.000000");
  EXPECT_EQ(layer->line(2), nullptr);
  hold(0x2B);
  hold(0xC8);
  step();
  release(0xC8);
  ASSERT_TRUE(layer->view->has_offset());
  ASSERT_NE(layer->line(3), nullptr);
  EXPECT_EQ(std::strncmp(layer->line(0), " + dbg(At(", 10), 0);
  EXPECT_EQ(std::strncmp(layer->line(1), " = now(At(", 10), 0);
  EXPECT_EQ(layer->line(4), nullptr);
  // Only the target moved: a move-set reset removes the offset.
  devices.keys_previous[0xC7] = 0;
  hold(0xC7);
  EXPECT_TRUE(step());
  EXPECT_FALSE(layer->view->has_offset());
  EXPECT_EQ(layer->line(2), nullptr);

  // Target and yaw moved: the first reset zeroes the target only.
  release(0xC7);
  hold(0xC8);
  step();
  release(0xC8);
  release(0x2B);
  hold(0x35);
  hold(0xCB);
  step();
  release(0xCB);
  release(0x35);
  hold(0x2B);
  hold(0xC7);
  step();
  ASSERT_TRUE(layer->view->has_offset());
  EXPECT_EQ(offset().x, 0.0f);
  EXPECT_EQ(offset().z, 0.0f);
  EXPECT_NE(offset().yaw, 0.0f);
  // A second move-set reset keeps the turn; the turn-set reset then finds
  // the target at zero and removes the offset.
  step();
  EXPECT_TRUE(layer->view->has_offset());
  release(0x2B);
  hold(0x35);
  step();
  EXPECT_FALSE(layer->view->has_offset());
}

TEST_F(DevCameraTest, ThePadMovesAndBothResetsTogetherClearTheOffset) {
  DIXInputRecord pad{};
  devices.xinput = &pad;
  pad.current.buttons = XINPUT_GAMEPAD_DPAD_RIGHT | XINPUT_GAMEPAD_Y;
  step(0.1);
  const float l = 4.0f * 0.125f;
  EXPECT_NEAR(offset().x, l * std::sin(1.5707964f + 0.5f), 1e-6f);
  EXPECT_NEAR(offset().pitch, 0.125f, 1e-6f);
  pad.current.buttons = XINPUT_GAMEPAD_BACK | XINPUT_GAMEPAD_START;
  EXPECT_TRUE(step());
  EXPECT_FALSE(layer->view->has_offset());
  devices.xinput = nullptr;
}

}  // namespace
