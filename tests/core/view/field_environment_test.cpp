// The field environment on the device: lights, ambient and fog as the
// recording backend keeps them (with the table-fog fallback), the view, and
// the approach of camera and projection.
#include "core/view/field_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../../framework/graphics/graphics_fixture.h"
#include "support/scoped_home.h"

namespace field_environment_test {

// The HRESULT is ignored, so v starts at 0 and a failed read compares as 0 instead of as a random
// value.
DWORD state(IDirect3DDevice9* d, D3DRENDERSTATETYPE s) {
  DWORD v = 0;
  d->GetRenderState(s, &v);
  return v;
}

// Direct3D keeps float render states as the raw bits of the float in a DWORD. memcpy reinterprets
// those bits, where a cast would turn the integer value into a float.
float state_float(IDirect3DDevice9* d, D3DRENDERSTATETYPE s) {
  const DWORD bits = state(d, s);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// home_ is a member, so it is constructed before SetUp calls open() and is already in place when
// the application and device start.
class FieldEnvironmentDevice : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override { open(); }
  scoped_home_t home_;
};

TEST_F(FieldEnvironmentDevice, LightsAreSetScaledByTheBrightnessAndEnabledBySwitch) {
  SFieldEnvironment e;
  e.ApplyLights();
  EXPECT_EQ(state(device_, D3DRS_LIGHTING), FALSE);  // no light on: nothing more

  // Light 5 is turned on directly on the device while its switch stays 0, so the loop below shows
  // that ApplyLights also turns off lights left on by others.
  device_->LightEnable(5, TRUE);
  e.light_switch[0] = 1;
  e.light_switch[2] = 1;
  // The copy gives light 2 the default diffuse colour of light 0. At brightness 0.5 the expected
  // 0.35 comes from a default of 0.7, and the alpha of 0.5 from 1.0.
  e.lights[2] = e.lights[0];
  e.lights[2].Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
  e.lights[2].Specular = {0.5f, 0.5f, 0.5f, 1.0f};
  e.brightness = 0.5f;
  e.ApplyLights();
  EXPECT_EQ(state(device_, D3DRS_LIGHTING), TRUE);
  D3DLIGHT9 light{};
  device_->GetLight(2, &light);
  EXPECT_FLOAT_EQ(light.Diffuse.r, 0.35f);
  EXPECT_FLOAT_EQ(light.Diffuse.a, 0.5f);  // all four channels
  EXPECT_FLOAT_EQ(light.Ambient.g, 0.1f);
  EXPECT_FLOAT_EQ(light.Specular.b, 0.5f);  // the specular colour is not scaled
  const BOOL expected[8] = {TRUE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE};
  for (DWORD i = 0; i < 8; ++i) {
    // The start value of -1 counts as on, so a failed read shows up on every light expected to be
    // off. Both sides are compared with FALSE because any nonzero BOOL means on.
    BOOL on = -1;
    device_->GetLightEnable(i, &on);
    EXPECT_EQ(on != FALSE, expected[i] != FALSE) << i;
  }
}

// Each channel, alpha included, is multiplied by the brightness, rounded to nearest and capped at
// 255. With 0.5, alpha 255 gives 127.5 and becomes 0x80. With 0.25 it gives 63.75 and becomes
// 0x40, while a channel of 1 gives 0.25 and drops to 0.
TEST_F(FieldEnvironmentDevice, AmbientChannelsAreScaledAndClamped) {
  const struct {
    D3DCOLOR ambient;
    float brightness;
    D3DCOLOR expected;
  } cases[] = {
      {0xFF102030, 1.0f, 0xFF102030},
      {0xFF804020, 2.0f, 0xFFFF8040},  // 0x80 × 2 is 256: clamped
      {0xFF804020, 0.5f, 0x80402010},  // alpha too
      {0xFF010101, 0.25f, 0x40000000},
  };
  for (const auto& c : cases) {
    SFieldEnvironment e;
    e.ambient = c.ambient;
    e.brightness = c.brightness;
    e.ApplyAmbient();
    EXPECT_EQ(state(device_, D3DRS_AMBIENT), c.expected) << std::hex << c.ambient << " " << c.brightness;
  }
}

TEST_F(FieldEnvironmentDevice, FogIsVertexFogWithTableFogWhereTheDeviceLacksIt) {
  SFieldEnvironment e;
  e.ApplyFog();
  EXPECT_EQ(state(device_, D3DRS_FOGENABLE), FALSE);

  e.fog = 1;
  e.fog_color = 0xFF123456;
  e.fog_start = 100.0f;
  e.fog_end = 400.0f;
  e.ApplyFog();
  EXPECT_EQ(state(device_, D3DRS_FOGENABLE), TRUE);
  EXPECT_EQ(state(device_, D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_LINEAR));
  EXPECT_EQ(state(device_, D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_NONE));
  EXPECT_EQ(state(device_, D3DRS_FOGCOLOR), 0xFF123456u);
  EXPECT_EQ(state(device_, D3DRS_RANGEFOGENABLE), TRUE);
  EXPECT_EQ(state_float(device_, D3DRS_FOGSTART), 100.0f);
  EXPECT_EQ(state_float(device_, D3DRS_FOGEND), 400.0f);

  // Only the application's copy of the caps changes, not the device. The same settings must now
  // take the table branch, and that branch must also clear the vertex mode set by the call before,
  // so that one fog mode is active at a time.
  g_D3DApp->caps.RasterCaps &= ~D3DPRASTERCAPS_FOGVERTEX;
  e.ApplyFog();
  EXPECT_EQ(state(device_, D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_LINEAR));
  EXPECT_EQ(state(device_, D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_NONE));
}

TEST_F(FieldEnvironmentDevice, WithABaseDistanceTheFogFollowsTheZoom) {
  SFieldEnvironment e;
  e.fog = 1;
  e.fog_start = 10.0f;
  e.fog_end = 300.0f;
  e.fog_base = 100.0f;
  // Both fog distances shift by the camera distance minus the base. The start becomes 50 − 100 +
  // 10 = −40 and is raised to 0, the end becomes 50 − 100 + 300 = 250.
  e.camera.distance = 50.0f;  // 50 − 100 + value, not below 0
  e.ApplyFog();
  EXPECT_EQ(state_float(device_, D3DRS_FOGSTART), 0.0f);
  EXPECT_EQ(state_float(device_, D3DRS_FOGEND), 250.0f);
}

TEST_F(FieldEnvironmentDevice, TheViewLooksFromTheEyeAtTheOffsetTarget) {
  SFieldEnvironment e;
  e.camera = SFieldCamera(1, 2, 3, 0.0f, 0.0f, 10.0f);
  e.camera_offset = D3DXVECTOR3(0, 1, 0);
  e.ApplyView();
  EXPECT_EQ(g_D3DApp->target, D3DXVECTOR3(1, 3, 3));
  // With both angles 0 the eye sits 10 units behind the target along z, so 3 − 10 gives −7.
  EXPECT_NEAR(g_D3DApp->eye.z, -7.0f, 1e-5f);
  // A shake stays within its amplitude on every axis.
  e.shake = -0.5f;
  // The shake is random, so one draw could pass by luck and twenty are checked. The amplitude is
  // negative here, which must bound the movement by its size just as a positive one does.
  for (int i = 0; i < 20; ++i) {
    e.ApplyView();
    EXPECT_LE(std::fabs(g_D3DApp->target.x - 1.0f), 0.5f);
    EXPECT_LE(std::fabs(g_D3DApp->target.y - 3.0f), 0.5f);
  }
}

// With no rotation the eye is at −z. A quarter turn in the fifth argument lifts it to +y, and one
// in the fourth swings it to −x, so around the point (1, 2, 3) the x is 1 − 10 = −9.
TEST(FieldCamera, TheEyeTurnsByAngleThenAxis) {
  const struct {
    SFieldCamera camera;
    D3DXVECTOR3 eye;
  } cases[] = {
      {SFieldCamera(0, 0, 0, 0, 0, 10), D3DXVECTOR3(0, 0, -10)},
      {SFieldCamera(0, 0, 0, 0, 1.5707964f, 10), D3DXVECTOR3(0, 10, 0)},
      {SFieldCamera(1, 2, 3, 1.5707964f, 0, 10), D3DXVECTOR3(-9, 2, 3)},
  };
  for (const auto& c : cases) {
    const D3DXVECTOR3 eye = SFieldCamera::GetEye(c.camera);
    EXPECT_NEAR(eye.x, c.eye.x, 1e-4f);
    EXPECT_NEAR(eye.y, c.eye.y, 1e-4f);
    EXPECT_NEAR(eye.z, c.eye.z, 1e-4f);
  }
}

TEST(FieldApproach, SpeedsAboveOneEaseOthersJump) {
  scoped_home_t home;
  SFieldEnvironment e;
  e.camera = SFieldCamera(0, 0, 0, 0, 0, 100);
  // Only x has a speed above 1 and is eased. The other components have speed 1 and take the target
  // value in a single call.
  e.camera_speed = SFieldCamera(9, 1, 1, 1, 1, 1);
  const SFieldCamera target(10, 10, 0, 0, 0, 100);
  // The elapsed time equals the unit, so the step ratio is 1. The result is true because x still
  // has 9 of its 10 units to go.
  EXPECT_TRUE(e.ApproachCamera(1.0 / 60, 1.0 / 60, target));
  EXPECT_NEAR(e.camera.x, 1.0f, 1e-5f);  // 10 ÷ (9 ÷ 1 + 1)
  EXPECT_EQ(e.camera.y, 10.0f);
  // No time: nothing moves, but the distance is still reported.
  EXPECT_TRUE(e.ApproachCamera(0.0, 1.0 / 60, target));
  EXPECT_NEAR(e.camera.x, 1.0f, 1e-5f);
  // A unit of 0 takes the target at once and reports nothing moving.
  EXPECT_FALSE(e.ApproachCamera(0.0, 0.0, target));
  EXPECT_EQ(e.camera.x, 10.0f);
  // Only eased components count: a jumping one is never "moving".
  e.camera_speed = SFieldCamera(1, 1, 1, 1, 1, 1);
  EXPECT_FALSE(e.ApproachCamera(1.0, 1.0, SFieldCamera(50, 0, 0, 0, 0, 0)));

  // Only the field of view gets a speed above 1, so it moves by 1 ÷ (3 ÷ 1 + 1) = 0.25 while the
  // aspect ratio jumps to 2.
  e.projection_speed[0] = 3.0f;
  const _FLDPERS p{e.perspective.fov + 1.0f, 2.0f, 5.0f, 10.0f};
  const float fov = e.perspective.fov;
  EXPECT_TRUE(e.ApproachProjection(1.0, 1.0, p));
  EXPECT_NEAR(e.perspective.fov, fov + 0.25f, 1e-6f);
  EXPECT_EQ(e.perspective.aspect, 2.0f);
}

}  // namespace field_environment_test
