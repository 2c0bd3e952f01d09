// The recording device: every state kept, calls logged, nothing drawn, and
// no window or GL needed.
#include "d3d9_fixture.h"

namespace d3d9_test {
namespace recording_test {

using platform::d3d9::call_t;

// Checks the recording backend through the same Direct3D 9 calls a game makes. The fixture opens
// device_ with open(true) before each test; a test then reads the call log through the
// platform::d3d9 helpers, or reads pixels back by locks and read_pixels. The log belongs to one
// device, so the test that checks exact positions in it clears it first.
class D3D9Recording : public device_fixture_t {
 protected:
  void SetUp() override { open(true); }
};

TEST_F(D3D9Recording, LogsCallsInOrderWithTheirArguments) {
  // Drops whatever opening the device may have logged, so that index 0 below is this test's own
  // first call.
  platform::d3d9::clear_recorded_calls(device_);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);  // unchanged, still a call
  device_->SetFVF(kTlFvf);
  tl_vertex_t v[4];
  quad(v, 0, 0, 8, 8, 0xFFFFFFFF);
  device_->BeginScene();
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tl_vertex_t)), D3D_OK);
  device_->EndScene();
  auto calls = platform::d3d9::recorded_calls(device_);
  // Two SetRenderState calls, SetFVF, BeginScene, the draw and EndScene make six; filling v is no
  // device call.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].call, call_t::set_render_state);
  EXPECT_EQ(calls[0].a, static_cast<DWORD>(D3DRS_SRCBLEND));
  EXPECT_EQ(calls[0].b, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(calls[1].call, call_t::set_render_state);
  EXPECT_EQ(calls[2].call, call_t::set_fvf);
  EXPECT_EQ(calls[3].call, call_t::begin_scene);
  EXPECT_EQ(calls[4].call, call_t::draw_primitive_up);
  // For the draw, b holds the primitive count passed above; for SetRenderState, a is the state and
  // b its value.
  EXPECT_EQ(calls[4].b, 2u);
  EXPECT_STREQ(platform::d3d9::call_name(calls[4].call), "DrawPrimitiveUP");
  EXPECT_EQ(calls[5].call, call_t::end_scene);
  EXPECT_EQ(platform::d3d9::gl_call_count(device_), 0u);
  platform::d3d9::clear_recorded_calls(device_);
  EXPECT_TRUE(platform::d3d9::recorded_calls(device_).empty());
}

TEST_F(D3D9Recording, SurfacesKeepTheirPixelsInMemory) {
  // Clears, fills and copies work on memory so game code can read results.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
  auto pixels = read_pixels();
  EXPECT_EQ(at(pixels, 0, 0), 0xFF204060u);
  EXPECT_EQ(at(pixels, 63, 63), 0xFF204060u);
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                   nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  target->GetSurfaceLevel(0, &surface);
  // Right and bottom are exclusive, so the fill covers columns and rows 2 and 3: (3, 3) changes,
  // while (1, 1) keeps the new texture's zero.
  RECT corner{2, 2, 4, 4};
  ASSERT_EQ(device_->ColorFill(surface, &corner, 0xFFABCDEF), D3D_OK);
  pixels = read_pixels(surface);
  EXPECT_EQ(at(pixels, 3, 3), 0xFFABCDEFu);
  EXPECT_EQ(at(pixels, 1, 1), 0u);
  surface->Release();
  target->Release();
}

TEST_F(D3D9Recording, LostDeviceAndResetRunWithoutGl) {
  // With a count of 1, one TestCooperativeLevel call answers lost and the next answers ready for
  // Reset.
  platform::d3d9::simulate_device_lost(device_, 1);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  IDirect3DTexture9* managed = make_texture(1, 1, {0xFF010203});
  ASSERT_EQ(device_->Reset(&presentation_), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*static_cast<D3DCOLOR*>(locked.pBits), 0xFF010203u);
  managed->UnlockRect(0);
  managed->Release();
}

TEST_F(D3D9Recording, HalDevicesCanBeMadeRecording) {
  platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
  IDirect3DDevice9* hal = nullptr;
  D3DPRESENT_PARAMETERS p = presentation_;
  const HRESULT hr =
      d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &hal);
  // The choice of backend takes no device, so it outlasts this one. It is put back before the
  // ASSERT, which would otherwise leave the test early with later HAL devices still recording.
  platform::d3d9::set_hal_backend(platform::d3d9::backend_t::gl);
  ASSERT_EQ(hr, D3D_OK);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  hal->SetRenderState(D3DRS_LIGHTING, FALSE);
  EXPECT_FALSE(platform::d3d9::recorded_calls(hal).empty());
  EXPECT_EQ(hal->Release(), 0u);
}

}  // namespace
}  // namespace d3d9_test
