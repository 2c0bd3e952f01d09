// The effect camera: its capture of the device camera and fog, the fog
// factor, and the key path the camera moves follow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "effect/camera/effect_camera.h"
#include "effect/frame/effect_frame.h"
#include "support/effect_harness.h"

namespace effect_test {
namespace {

// The tests put camera and fog states on the device, let effect_camera.Setup() read them, and
// compare the captured values and FogFactor with figures worked out by hand. Setup must follow the
// state changes, because it is the call that captures them. Float render states travel as the raw
// bits of a DWORD, hence the copy here instead of a numeric cast. The remaining tests sample
// camera key paths directly, then let UpdateEffects move the application's eye along one.
DWORD bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

class EffectCameraTest : public effect_fixture_t {};

TEST_F(EffectCameraTest, SetupCapturesTheViewAndItsPixelScale) {
  // The eye is 10 up and 10 back from the target, so the distance is sqrt(100 + 100), about 14.14,
  // and the pitch is atan(10 / 10), or 45°.
  look(D3DXVECTOR3(0, 10, -10), D3DXVECTOR3(0, 0, 0));
  effect_camera.Setup();
  EXPECT_EQ(effect_camera.set_up, 1);
  EXPECT_FLOAT_EQ(effect_camera.half_width, 640.0f);
  EXPECT_FLOAT_EQ(effect_camera.half_height, 360.0f);
  EXPECT_FLOAT_EQ(effect_camera.offset_x, 1.0f);
  EXPECT_NEAR(effect_camera.distance, std::sqrt(200.0f), 1e-4);
  EXPECT_NEAR(effect_camera.pitch, 3.14159265f / 4, 1e-5) << "looking down 45°";
  EXPECT_NEAR(effect_camera.yaw, 0.0f, 1e-6);
  // One world unit at depth 1 covers the projection's x scale in half widths.
  EXPECT_NEAR(effect_camera.pixel_scale, g_D3DApp->projection._11 * 640.0f, 1e-3);
  // The target projects to the centre of the screen.
  D3DXVECTOR4 p;
  const D3DXVECTOR3 origin(0, 0, 0);
  D3DXVec3Transform(&p, &origin, &effect_camera.view_projection);
  // After the divide by w the target has x = 0; adding the offset of 1 and scaling by 640 gives
  // pixel 640, the middle of a 1280 wide view.
  EXPECT_NEAR((p.x / p.w + effect_camera.offset_x) * effect_camera.half_width, 640.0f, 1e-3);
}

TEST_F(EffectCameraTest, LinearFogAtTheMiddleGivesHalfAlpha) {
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device_->SetRenderState(D3DRS_FOGSTART, bits(10.0f));
  device_->SetRenderState(D3DRS_FOGEND, bits(20.0f));
  device_->SetRenderState(D3DRS_FOGCOLOR, 0x00336699);
  effect_camera.Setup();
  ASSERT_EQ(effect_camera.fog_enabled, 1);
  struct row_t {
    float depth;
    uint32_t alpha;
  };
  // Depth 15 gives (20 - 15) / (20 - 10) = 0.5, and 127.5 is cut to 127. Depths 5 and 25 would
  // give 1.5 and -0.5, so they show the clamping to 255 and 0.
  for (const row_t& r : {row_t{15, 127}, row_t{5, 255}, row_t{25, 0}, row_t{10, 255}, row_t{20, 0}})
    EXPECT_EQ(effect_camera.FogFactor(r.depth, 0x00FFFFFF) >> 24, r.alpha) << "depth " << r.depth;
  // The factor goes into the top byte only; the low 24 bits passed in come back unchanged.
  EXPECT_EQ(effect_camera.FogFactor(15, 0x00123456) & 0xFFFFFF, 0x123456u);
}

TEST_F(EffectCameraTest, FogReadsThatFailLeaveFogOff) {
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  // Only the read of the fog colour fails. The enable flag and mode still read well, so this one
  // failure must be enough to turn fog off.
  platform::d3d9::set_failing_state_reads(device_, [](platform::d3d9::state_read_t read, DWORD, DWORD type) {
    return read == platform::d3d9::state_read_t::render_state && type == D3DRS_FOGCOLOR;
  });
  effect_camera.Setup();
  platform::d3d9::set_failing_state_reads(device_, nullptr);
  EXPECT_EQ(effect_camera.fog_enabled, 0);
}

TEST_F(EffectCameraTest, ExponentialFogUsesTheDensity) {
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
  device_->SetRenderState(D3DRS_FOGDENSITY, bits(0.1f));
  effect_camera.Setup();
  EXPECT_EQ(effect_camera.fog_mode, kEffectFogExp);
  // Density 0.1 at depth 10 gives exp(-1), about 0.368; times 255 that is 93.8, cut to 93.
  EXPECT_EQ(effect_camera.FogFactor(10, 0) >> 24, static_cast<uint32_t>(std::exp(-1.0f) * 255.0f));
}

CameraKey key(float x, float distance) {
  CameraKey k;
  k.target[0] = x;
  k.distance = distance;
  k.word = static_cast<uint32_t>(x);
  return k;
}

TEST(EffectCameraPath, SamplingFollowsKeysAndTimes) {
  EffectCameraAnimation a;
  CameraKey out = key(-1, -1);
  a.SampleKeys(out, 0.5);
  EXPECT_EQ(out.target[0], -1) << "no keys: unchanged";
  a.active = true;
  a.keys = {key(0, 10), key(10, 20)};
  a.times = {0.0, 0.9};
  // With two keys, t is the blend weight itself: 0.25 of the way from 0 to 10 is 2.5. Had the time
  // 0.9 counted, the result would be about 2.78.
  a.SampleKeys(out, 0.25);
  EXPECT_FLOAT_EQ(out.target[0], 2.5f) << "two keys ignore the times";
  EXPECT_FLOAT_EQ(out.distance, 12.5f);
  a.keys.push_back(key(30, 0));
  a.times = {0.0, 0.5, 0.75};
  struct row_t {
    double t;
    float x;
  };
  // With three keys, t is placed between neighbouring times: 0.625 lies halfway from 0.5 to 0.75,
  // so x is halfway from 10 to 30, which is 20. Before the first time the first key holds, and
  // after 0.75 the last one does.
  for (const row_t& r : {row_t{-1, 0}, row_t{0.25, 5}, row_t{0.5, 10}, row_t{0.625, 20}, row_t{0.75, 30},
                         row_t{0.9, 30}, row_t{1.0, 30}}) {
    a.SampleKeys(out, r.t);
    EXPECT_FLOAT_EQ(out.target[0], r.x) << "t " << r.t;
  }
  a.active = false;
  a.SampleKeys(out, 0.25);
  EXPECT_FLOAT_EQ(out.target[0], 30) << "a path switched off gives its last key";
}

TEST_F(EffectCameraTest, AMoveDrivesTheCameraUntilItsEnd) {
  EffectCameraAnimation& a = effect_camera_animation;
  CameraKey from, to;
  from.distance = 10;
  to.distance = 20;
  to.yaw = 3.14159265f / 2;
  a.keys = {from, to};
  a.times = {0, 1};
  a.active = true;
  a.elapsed = 0;
  a.duration = 1.0;
  // Halfway through the move the distance is 15 and the yaw 45°, and the eye sits behind the
  // target along that heading, so both x and z are negative.
  UpdateEffects(0.5);
  EXPECT_NEAR(g_D3DApp->eye.z, -15.0f * std::cos(3.14159265f / 4), 1e-3);
  EXPECT_NEAR(g_D3DApp->eye.x, -15.0f * std::sin(3.14159265f / 4), 1e-3);
  // The second half reaches the last key, distance 20 at a yaw of 90°, which puts the eye at x =
  // -20. A duration of zero marks the move as finished.
  UpdateEffects(0.5);
  EXPECT_EQ(a.duration, 0.0) << "the move is over";
  EXPECT_NEAR(g_D3DApp->eye.x, -20.0f, 1e-3);
  // The animation is a global, so ClearEffects has to drop its keys and switch it off, or the path
  // would carry over into later use.
  ClearEffects();
  EXPECT_TRUE(a.keys.empty());
  EXPECT_FALSE(a.active);
}

}  // namespace
}  // namespace effect_test
