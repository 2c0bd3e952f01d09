/*
 * Checks how the application object fits the scene to a window, makes and resets its device, calls
 * reset handlers, derives view matrices and fills the back buffer. Most tests start with open,
 * which creates the application and a device, and then read the outcome from g_D3DApp, SceneRect,
 * SceneScale, the device or the captured log. Handlers are registered outside the application
 * object and keep a raw context pointer, so tests that pass a local object take it off the list
 * before returning. The pixel test runs on GL, the other device tests on the recording backend.
 */
#include <cmath>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "framework/graphics/d3d_format_name.h"

namespace d3dapp_test {
namespace d3d_application_test {

// A window size with the rectangle and scale expected for it. Right and bottom are exclusive: {0,
// 60, 1920, 1140} is 1080 rows high.
struct scene_case_t {
  UINT width, height;
  RECT rect;
  double scale;
};

// The logical screen is 1280x720, and the scale is the smaller of width / 1280 and height / 720.
// For 1920x1200 that is min(1.5, 1.667) = 1.5, so the scene is 1080 high and (1200 - 1080) / 2 =
// 60 rows stay free above it.
TEST(SceneGeometry, ScalesTheLogicalScreenAndCentresIt) {
  // The last three rows pin the rounding. 1000x1000 gives a height of 562.5, cut to 562; half of
  // the remaining 438 is 219, and 219 + 562 = 781. For 1366x768 the width 1365.33 becomes 1365,
  // and the spare column is left on the right.
  const scene_case_t cases[] = {
      {1280, 720, {0, 0, 1280, 720}, 1.0},
      {1920, 1080, {0, 0, 1920, 1080}, 1.5},
      {1920, 1200, {0, 60, 1920, 1140}, 1.5},
      {1024, 768, {0, 96, 1024, 672}, 0.8},
      {800, 600, {0, 75, 800, 525}, 0.625},
      {2560, 1080, {320, 0, 2240, 1080}, 1.5},
      {1366, 768, {0, 0, 1365, 768}, 768 / 720.0},
      {1281, 721, {0, 0, 1281, 720}, 1281 / 1280.0},
      {1000, 1000, {0, 219, 1000, 781}, 1000 / 1280.0},
  };
  for (const scene_case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const scene_geometry_t scene = ComputeSceneGeometry(c.width, c.height);
    EXPECT_EQ(scene.rect.left, c.rect.left);
    EXPECT_EQ(scene.rect.top, c.rect.top);
    EXPECT_EQ(scene.rect.right, c.rect.right);
    EXPECT_EQ(scene.rect.bottom, c.rect.bottom);
    EXPECT_DOUBLE_EQ(scene.scale, c.scale);
  }
}

// DXT5 and VERTEXDATA keep their names but report 0 bits, while D3DFMT_A1 is a real format that
// still comes out as Unknown.
TEST(FormatName, NamesAndBitsOfTheLoggedFormats) {
  const std::tuple<D3DFORMAT, const char*, int> cases[] = {
      {D3DFMT_R8G8B8, "R8G8B8", 24},
      {D3DFMT_X8R8G8B8, "X8R8G8B8", 32},
      {D3DFMT_D16, "D16", 16},
      {D3DFMT_D24S8, "D24S8", 32},
      {D3DFMT_A32B32G32R32F, "A32B32G32R32F", 128},
      {D3DFMT_G8R8_G8B8, "G8R8_G8B8", 32},
      {D3DFMT_INDEX16, "INDEX16", 16},
      {D3DFMT_INDEX32, "INDEX32", 32},
      {D3DFMT_DXT5, "DXT5", 0},
      {D3DFMT_VERTEXDATA, "VERTEXDATA", 0},
      {D3DFMT_UNKNOWN, "Unknown", 0},
      {D3DFMT_A1, "Unknown", 0},
  };
  for (const auto& [format, name, bits] : cases) {
    // Starts at -1 so that an expected 0 proves the function wrote the value.
    int got = -1;
    EXPECT_STREQ(D3DFormatName(format, &got), name);
    EXPECT_EQ(got, bits) << name;
  }
}

// Gives these tests a suite name of their own; each test calls open itself because sizes and
// backends differ.
class D3DApplicationTest : public app_fixture_t {};

TEST_F(D3DApplicationTest, SetDeviceLogsTheAdapterAndSetsViewportAndSceneRect) {
  const std::pair<UINT, UINT> sizes[] = {{1280, 720}, {1920, 1200}, {800, 600}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    // The counts below are per device, so lines from the previous size must go first.
    log_.clear();
    open(width, height);
    EXPECT_EQ(log_.count("Device Type: HAL"), 1u);
    EXPECT_EQ(log_.count("Behavior: "), 1u);
    EXPECT_EQ(log_.count("Changed windowed mode: " + std::to_string(width) + "x" + std::to_string(height)),
              1u);
    // The text stops at the bracket because the back buffer format is left open here, whereas the
    // depth buffer must be D16.
    EXPECT_EQ(log_.count("Back Buffer:  " + std::to_string(width) + "x" + std::to_string(height) + "("), 1u);
    EXPECT_EQ(log_.count("Depth Buffer: " + std::to_string(width) + "x" + std::to_string(height) + "(D16)"),
              1u);
    D3DVIEWPORT9 viewport{};
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, width);
    EXPECT_EQ(viewport.Height, height);
    EXPECT_EQ(g_D3DApp->viewport.Width, width);
    const scene_geometry_t scene = ComputeSceneGeometry(width, height);
    // SceneRect is a global that has to follow the new device. Its top is 60 for 1920x1200 and 75
    // for 800x600, so a value left from the round before would show.
    EXPECT_EQ(SceneRect.top, scene.rect.top);
    EXPECT_EQ(SceneRect.right, scene.rect.right);
    EXPECT_NE(g_D3DApp->presentation.BackBufferFormat, D3DFMT_UNKNOWN);
    // open creates a new application in each round, so the current one has to go first. After the
    // last round TearDown calls this again with nothing left to destroy.
    DestroyD3DApplication();
  }
}

TEST_F(D3DApplicationTest, SetDeviceOnAMissingAdapterFailsWithItsName) {
  // open cannot be used here, since it asserts that SetDevice succeeds; its first steps are
  // repeated by hand.
  platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
  ASSERT_TRUE(CreateD3DApplication());
  log_.clear();
  EXPECT_EQ(g_D3DApp->SetDevice(1, D3DDEVTYPE_HAL), D3DERR_INVALIDCALL);
  EXPECT_EQ(g_D3DApp->device, nullptr);
  // Two lines carry the error, and the next check makes sure that exactly one of them is
  // SetDevice's own.
  EXPECT_EQ(log_.count(": D3DERR_INVALIDCALL"), 2u);
  EXPECT_EQ(log_.count("D3DApp::SetDevice: D3DERR_INVALIDCALL"), 1u);
  // The application object outlives the failed SetDevice but has no device, and Reset must report
  // that instead of using it.
  EXPECT_EQ(g_D3DApp->Reset(nullptr), E_FAIL);
}

TEST_F(D3DApplicationTest, CheckDeviceFillsTheCapabilityFlags) {
  open(1280, 720);
  EXPECT_EQ(g_D3DApp->CheckDevice(0, D3DDEVTYPE_HAL), D3D_OK);
  // Comparing with the whole mask requires all of its bits, where a test against zero would accept
  // a single one.
  EXPECT_EQ(g_D3DApp->capability_flags & kD3DCapsWindowedDesktop, kD3DCapsWindowedDesktop);
  EXPECT_EQ(g_D3DApp->device_type, D3DDEVTYPE_HAL);
  EXPECT_NE(g_D3DApp->caps.MaxTextureWidth, 0u);
}

TEST_F(D3DApplicationTest, PresentAndHelpersWithoutADeviceFail) {
  // Runs before the application object exists; the calls below cover the other case, an
  // application without a device.
  EXPECT_EQ(D3D_SetRenderTarget(nullptr), E_FAIL);
  ASSERT_TRUE(CreateD3DApplication());
  EXPECT_EQ(g_D3DApp->Present(), E_FAIL);
  // The cast selects the float overload, because a bare nullptr would match the RECT overload just
  // as well.
  EXPECT_EQ(D3D_ColorFill(static_cast<const float*>(nullptr), 0), E_FAIL);
}

// Records the handler calls of a reset.
struct handler_log_t {
  // One (after, succeeded) pair per call, in call order. The call before a reset has no result yet
  // and arrives as {false, false}.
  std::vector<std::pair<bool, bool>> calls;
  // Static so that it fits a plain function pointer; the log it writes to comes back through
  // context and must outlive the registration.
  static void record(bool after, bool succeeded, void* context) {
    static_cast<handler_log_t*>(context)->calls.emplace_back(after, succeeded);
  }
};

// Handlers are identified by function and context together, and adding the same pair twice
// registers it twice. Removal takes one registration at a time and returns how many went, so first
// needs two removals before the third returns 0.
TEST_F(D3DApplicationTest, ResetHandlersAddAndRemoveByExactPair) {
  handler_log_t first, second;
  AddDeviceResetHandler(&handler_log_t::record, &first);
  AddDeviceResetHandler(&handler_log_t::record, &first);
  AddDeviceResetHandler(&handler_log_t::record, &second);
  EXPECT_EQ(RemoveDeviceResetHandler(&handler_log_t::record, &first), 1);
  open(1280, 720);
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  // A single before and after pair shows that one registration of first was left, and that
  // SetDevice inside open called no handlers.
  EXPECT_EQ(first.calls, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}}));
  EXPECT_EQ(second.calls, first.calls);
  EXPECT_EQ(RemoveDeviceResetHandler(&handler_log_t::record, &first), 1);
  EXPECT_EQ(RemoveDeviceResetHandler(&handler_log_t::record, &first), 0);
  EXPECT_EQ(RemoveDeviceResetHandler(&handler_log_t::record, &second), 1);
}

TEST_F(D3DApplicationTest, LostDeviceResetsOnlyOnceItCanBeReset) {
  open(1280, 720);
  handler_log_t handlers;
  AddDeviceResetHandler(&handler_log_t::record, &handlers);
  // With 1 the first Reset still finds the device lost and the second one succeeds.
  platform::d3d9::simulate_device_lost(device_, 1);
  log_.clear();
  EXPECT_EQ(g_D3DApp->Reset(nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(log_.count("D3DApplication::Reset: D3DERR_DEVICELOST"), 1u);
  // A device that cannot be reset yet must not trigger the handlers, or they would prepare for a
  // reset that does not take place.
  EXPECT_TRUE(handlers.calls.empty());
  EXPECT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  EXPECT_EQ(handlers.calls, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}}));
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  RemoveDeviceResetHandler(&handler_log_t::record, &handlers);
}

TEST_F(D3DApplicationTest, ResetWithANewSizeMovesTheSceneRect) {
  open(1280, 720);
  // Starts from the parameters in use, so the size is the one thing that changes.
  D3DPRESENT_PARAMETERS bigger = g_D3DApp->presentation;
  bigger.BackBufferWidth = 1920;
  bigger.BackBufferHeight = 1200;
  ASSERT_EQ(g_D3DApp->Reset(&bigger), D3D_OK);
  EXPECT_EQ(g_D3DApp->presentation.BackBufferWidth, 1920u);
  // 1920x1200 scales by 1.5 to a height of 1080, which leaves 60 rows above and below: 60 to 1140.
  EXPECT_EQ(SceneRect.top, 60);
  EXPECT_EQ(SceneRect.bottom, 1140);
  EXPECT_DOUBLE_EQ(SceneScale, 1.5);
}

TEST_F(D3DApplicationTest, FailedResetCallsHandlersTwiceAndKeepsTexturesBackedUp) {
  open(1280, 720);
  D3DTexture* target = nullptr;
  // Direct3D 9 cannot reset a device while default-pool resources exist, so this render target has
  // to be released and rebuilt around the reset.
  ASSERT_EQ(CreateD3DTexture(&target, 32, 32, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT),
            D3D_OK);
  handler_log_t handlers;
  AddDeviceResetHandler(&handler_log_t::record, &handlers);
  D3DPRESENT_PARAMETERS broken = g_D3DApp->presentation;
  // A compressed format cannot serve as a back buffer, which makes the reset fail after the
  // handlers have had their first call.
  broken.BackBufferFormat = D3DFMT_DXT1;
  log_.clear();
  const HRESULT hr = g_D3DApp->Reset(&broken);
  EXPECT_TRUE(FAILED(hr));
  // The expected line is built from the returned code, so the test does not depend on which error
  // the device layer picks.
  EXPECT_EQ(log_.count(std::string("D3DApplication::Reset: ") + DXGetErrorStringA(hr)), 1u);
  EXPECT_EQ(handlers.calls, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}}));
  // Between a failed and a good reset the wrapper lives on without a device texture, and the
  // backup is what the texture can be rebuilt from.
  EXPECT_EQ(target->texture, nullptr);
  EXPECT_NE(target->backup, nullptr);
  // The next good reset brings the texture back.
  D3DPRESENT_PARAMETERS good = broken;
  good.BackBufferFormat = D3DFMT_X8R8G8B8;
  EXPECT_EQ(g_D3DApp->Reset(&good), D3D_OK);
  EXPECT_NE(target->texture, nullptr);
  // Two calls from the failed reset and two from the good one.
  EXPECT_EQ(handlers.calls.size(), 4u);
  RemoveDeviceResetHandler(&handler_log_t::record, &handlers);
  EXPECT_EQ(target->Release(), 0u);
}

TEST_F(D3DApplicationTest, PerspectiveGivesPixelScaleFromTheProjection) {
  open(1280, 720);
  D3D_SetLookAt(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  D3D_SetPerspective(D3DX_PI / 4, 16.0f / 9.0f, 1.0f, 100.0f);
  D3D_UpdateViewMatrices();
  const D3DApp& app = *g_D3DApp;
  // 640 is half the viewport width of 1280: projected x runs from -1 to 1, so one unit of it spans
  // 640 pixels.
  EXPECT_FLOAT_EQ(app.pixel_scale, app.projection._11 * 640.0f);
  EXPECT_FLOAT_EQ(app.view_direction.z, 1.0f);
  D3DMATRIX device_view{};
  device_->GetTransform(D3DTS_VIEW, &device_view);
  // _43 is a translation entry and not zero for an eye 10 units from the origin, so a device still
  // on the identity view would differ.
  EXPECT_FLOAT_EQ(device_view._43, app.view._43);
  // The origin lands at the centre of the viewport.
  D3DXVECTOR3 origin(0, 0, 0), screen;
  D3DXVec3TransformCoord(&screen, &origin, &app.screen_matrix);
  EXPECT_NEAR(screen.x, 640.0f, 1e-3);
  EXPECT_NEAR(screen.y, 360.0f, 1e-3);
  // The inverse is held by pointer and may be null, so the test stops here before dereferencing
  // it.
  ASSERT_NE(app.screen_inverse, nullptr);
  D3DXVECTOR3 back;
  // The screen point keeps its projected depth in z, which is what lets the inverse recover the
  // world position.
  D3DXVec3TransformCoord(&back, &screen, app.screen_inverse);
  EXPECT_NEAR(back.x, 0.0f, 1e-3);
  EXPECT_NEAR(back.z, 0.0f, 1e-3);
}

TEST_F(D3DApplicationTest, SingularScreenMatrixLeavesNoInverse) {
  open(1280, 720);
  // A viewport without size or depth range flattens the screen matrix to one that has no inverse;
  // a null pointer reports this.
  g_D3DApp->viewport = D3DVIEWPORT9{0, 0, 0, 0, 0.0f, 0.0f};
  D3D_UpdateViewMatrices();
  EXPECT_EQ(g_D3DApp->screen_inverse, nullptr);
}

TEST_F(D3DApplicationTest, VideoMemoryReportWithoutDirectDrawPrintsZeros) {
  open(1280, 720);
  log_.clear();
  LogVideoMemory();
  // The amount is left out because it comes from the device; the text below expects zeros.
  EXPECT_EQ(log_.count("AvailableTextureMem     : "), 1u);
  EXPECT_EQ(log_.count("Texture Memory          : 0byte(free: 0byte)"), 1u);
}

TEST_F(D3DApplicationTest, TeardownDropsEveryResourceWhateverItsCount) {
  open(1280, 720);
  D3DTexture* texture = nullptr;
  ASSERT_EQ(CreateD3DTexture(&texture, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
  // Counts with no owner behind them stand for leaked references; teardown has to free the objects
  // regardless.
  texture->ref_count += 3;
  D3DPlane* plane = nullptr;
  ASSERT_EQ(CreateD3DPlaneFromTexture(texture, &plane, nullptr), D3D_OK);
  ++plane->ref_count;
  DestroyD3DApplication();
  // Both local pointers dangle after the teardown, so the lists are checked instead.
  EXPECT_TRUE(D3DTextureList().empty());
  EXPECT_TRUE(D3DPlaneList().empty());
  EXPECT_EQ(g_D3DApp, nullptr);
}

// Pixels: the colour fill and the letterboxed scene on a real device.
TEST_F(D3DApplicationTest, ColorFillCoversTheWholeBackBuffer) {
  open(64, 48, true);
  screen_space_states();
  // Black differs from both fill colours, so a pixel the fill missed would be noticed.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(D3D_ColorFill(static_cast<const float*>(nullptr), 0xFF20C040u), D3D_OK);
  // Covers columns 8 to 23 and rows 8 to 15. The sample at (16, 12) lies inside, (16, 20) below it
  // and (30, 12) to its right.
  const RECT inner{8, 8, 24, 16};
  ASSERT_EQ(D3D_ColorFill(&inner, 0xFFFF0000u), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels(&width);
  // The indices below are y * 64 + x and depend on this row width.
  ASSERT_EQ(width, 64u);
  // Centres of regions; the pixels on a fill's edges are the layer's business.
  EXPECT_TRUE(near_rgb(pixels[1 * 64 + 1], 0xFF20C040u));
  EXPECT_TRUE(near_rgb(pixels[46 * 64 + 62], 0xFF20C040u));
  EXPECT_TRUE(near_rgb(pixels[1 * 64 + 62], 0xFF20C040u));
  EXPECT_TRUE(near_rgb(pixels[12 * 64 + 16], 0xFFFF0000u));
  EXPECT_TRUE(near_rgb(pixels[20 * 64 + 16], 0xFF20C040u));
  EXPECT_TRUE(near_rgb(pixels[12 * 64 + 30], 0xFF20C040u));
  // Comes after the read-back, since presenting may leave the back buffer's contents undefined.
  EXPECT_EQ(g_D3DApp->Present(), D3D_OK);
}

}  // namespace
}  // namespace d3dapp_test
