/*
 * Checks what the scenario leaves on the screen layers and on the Direct3D device. The capture
 * fade test runs without a device: it swaps in its own scene services, sets the global fade, runs
 * one refresh and reads the fade back. The fixture tests open a 1280 by 720 application, disturb
 * some device state (address modes, transforms, render target), call one scenario function and
 * compare the state afterwards. The run state and the message windows are globals, so the fixture
 * resets them both before and after a test.
 */
#include "script/scenario_draw_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../framework/graphics/app_fixture.h"
#include "app/app_globals.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/d3d_texture.h"
#include "platform/d3d9/device_extras.h"
#include "script/host/script_system.h"
#include "script/message/message_commands.h"
#include "script/message/message_window.h"
#include "script/message/message_window_draw.h"
#include "script/scenario_process.h"
#include "script/scenario_state.h"
#include "script/scene_services.h"

namespace scenario_draw_steps_test {

// Answers that a layer exists only while `layer` is set and the name asked for is "BG", so a
// refresh that asked for another name would find nothing.
struct capture_services_t : scene_services_t {
  bool layer = true;
  std::vector<std::string> refreshed;
  bool CaptureLayerExists(const char* name) override { return layer && std::string(name) == "BG"; }
  void RefreshLayerFromScreen(const char* name) override { refreshed.emplace_back(name); }
};

TEST(CaptureFade, TheLayerIsTakenAgainOncePerDuration) {
  struct row_t {
    bool layer;
    double duration, elapsed;
    size_t refreshes;
    double duration_after, elapsed_after;
  };
  // In the third row 1.3 s hold two whole durations of 0.5 s, yet one refresh is expected and 0.3
  // s stay over. A missing layer shows as a duration of 0 with the elapsed time left alone.
  const row_t rows[] = {
      {true, 0.5, 0.2, 0, 0.5, 0.2},   // not due yet
      {true, 0.5, 0.5, 1, 0.5, 0.0},   // due exactly
      {true, 0.5, 1.3, 1, 0.5, 0.3},   // a long frame: one capture, the rest kept below the duration
      {false, 0.5, 1.0, 0, 0.0, 1.0},  // the layer is gone: the fade ends
      {true, 0.0, 9.0, 0, 0.0, 9.0},   // no fade
  };
  capture_services_t services;
  // The services are a local object reached through a global pointer, so the pointer has to be
  // cleared before the test returns.
  SetSceneServices(&services);
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << row.layer << " " << row.duration << " " << row.elapsed);
    services.layer = row.layer;
    services.refreshed.clear();
    ScenarioCaptureFade() = CaptureFade{"BG", row.duration, row.elapsed};
    RefreshCaptureFade();
    EXPECT_EQ(services.refreshed.size(), row.refreshes);
    EXPECT_DOUBLE_EQ(ScenarioCaptureFade().duration, row.duration_after);
    EXPECT_NEAR(ScenarioCaptureFade().elapsed, row.elapsed_after, 1e-9);
  }
  // The fade is global too; left as it is, it would still name "BG" in the next test.
  ScenarioCaptureFade() = CaptureFade{};
  SetSceneServices(nullptr);
}

class ScenarioDrawStepsTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(1280, 720);
    MessageFontHeight = 25;
    Scenario() = ScenarioRunState{};
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    SceneRect = {0, 0, 1280, 720};
  }
  void TearDown() override {
    // Tests create their process with new and never delete it; they count on this call to take it
    // off, before the device goes down.
    CProcess::PopAll();
    SetScenarioInputSource(nullptr);
    // A window can own a plane made on the device, so the windows are reset before the base class
    // tears down.
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    Scenario() = ScenarioRunState{};
    app_fixture_t::TearDown();
  }
  // Asks the device itself for stage 0, which gives the mode in force now and not one seen in the
  // recorded calls.
  DWORD sampler(D3DSAMPLERSTATETYPE type) {
    DWORD value = 0;
    device_->GetSamplerState(0, type, &value);
    return value;
  }
};

TEST_F(ScenarioDrawStepsTest, AFaceIsDrawnWithClampedAddressingAndTheModesComeBack) {
  MessageWindow& window = CurrentWindow();
  D3DPlane* face = nullptr;
  ASSERT_EQ(CreateD3DPlane(64, 64, &face, D3DFMT_A8R8G8B8), D3D_OK);
  // The window owns the plane from here on, so the test doesn't release it.
  window.face_plane.reset(face);
  // Two different modes, neither of them clamp, so that a forgotten or swapped restore shows up.
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);

  window.face_shown = 0;
  // Emptied before the draw, so that the record holds the calls of this one draw.
  platform::d3d9::clear_recorded_calls(device_);
  DrawWindowFace(window);
  for (const auto& call : platform::d3d9::recorded_calls(device_))
    EXPECT_NE(call.call, platform::d3d9::call_t::draw_primitive_up) << "no face shown, none drawn";

  window.face_shown = 1;
  platform::d3d9::clear_recorded_calls(device_);
  DrawWindowFace(window);
  // The address modes in force at the face's draw call.
  DWORD u = 0, v = 0;
  // Replays the record in order and keeps the last address modes set on stage 0. Both start at 0,
  // which is no valid address mode, so a draw without a mode set before it fails.
  bool drew = false;
  for (const auto& call : platform::d3d9::recorded_calls(device_)) {
    if (call.call == platform::d3d9::call_t::set_sampler_state && call.a == 0) {
      if (call.b == D3DSAMP_ADDRESSU) u = call.c;
      if (call.b == D3DSAMP_ADDRESSV) v = call.c;
    }
    if (call.call == platform::d3d9::call_t::draw_primitive_up ||
        call.call == platform::d3d9::call_t::draw_primitive) {
      drew = true;
      EXPECT_EQ(u, static_cast<DWORD>(D3DTADDRESS_CLAMP));
      EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    }
  }
  // Without this check a run that draws nothing would pass, since the expectations sit inside the
  // loop.
  EXPECT_TRUE(drew);
  EXPECT_EQ(sampler(D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_MIRROR));
  EXPECT_EQ(sampler(D3DSAMP_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_WRAP));
}

TEST_F(ScenarioDrawStepsTest, TheUpdatePutsTheApplicationTransformsBack) {
  // The portrait models leave their own transforms on the device.
  D3DXMatrixTranslation(&g_D3DApp->view, 1, 2, 3);
  // The values are picked to be told apart from `other`: z is 3 against 9 in the view, the x scale
  // 2 against 1 in the projection.
  D3DXMatrixScaling(&g_D3DApp->projection, 2, 2, 1);
  D3DXMATRIX other;
  D3DXMatrixTranslation(&other, 9, 9, 9);
  for (D3DTRANSFORMSTATETYPE type : {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD})
    device_->SetTransform(type, &other);
  SetScenarioInputSource([] { return scenario_input_t{}; });
  CScriptProcess* process = new CScriptProcess();
  // A pending wait keeps the script itself from going on, so the update does its frame work alone.
  Scenario().wait_count = 1;
  process->Update(0.01);
  D3DMATRIX view{}, projection{}, world{};
  device_->GetTransform(D3DTS_VIEW, &view);
  device_->GetTransform(D3DTS_PROJECTION, &projection);
  device_->GetTransform(D3DTS_WORLD, &world);
  EXPECT_FLOAT_EQ(view.m[3][2], 3.0f);
  EXPECT_FLOAT_EQ(projection.m[0][0], 2.0f);
  EXPECT_FLOAT_EQ(world.m[3][0], g_D3DApp->world.m[3][0]);
}

TEST_F(ScenarioDrawStepsTest, APageLetsGoOfTheTextTarget) {
  // No matching end call follows: the page command has to give the render target back by itself.
  ASSERT_TRUE(BeginMessageTextDraw());
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  device_->GetRenderTarget(0, &target);
  EXPECT_NE(target, back) << "the text texture is drawn into";
  // GetRenderTarget and GetBackBuffer add a reference, so each surface fetched is released here,
  // after the comparison.
  target->Release();
  Script_page(-1, false, 0);
  device_->GetRenderTarget(0, &target);
  EXPECT_EQ(target, back);
  target->Release();
  back->Release();
}

}  // namespace scenario_draw_steps_test
