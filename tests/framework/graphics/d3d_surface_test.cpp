/*
 * Checks how D3DSurface records gain, lose and regain the Direct3D surface behind them. A test
 * calls open() to get a device, then makes a depth surface through CreateD3DDepthSurface or fills
 * in a bare record and calls Restore, which builds from the description. The shared state is
 * D3DSurfaceList and g_D3DApp: Release at zero empties the list, and Reset and
 * DestroyD3DApplication reach the surfaces without being handed them.
 */
#include "framework/graphics/d3d_surface.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics_fixture.h"

namespace d3d_surface_test {

class SurfaceTest : public graphics_test::app_fixture_t {};

TEST_F(SurfaceTest, WithoutADeviceNoSurfaceIsMade) {
  // The non-null start value proves that the failing call itself writes null to the out pointer.
  D3DSurface* out = reinterpret_cast<D3DSurface*>(1);
  EXPECT_EQ(CreateD3DDepthSurface(64, 64, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(D3DSurfaceList().empty());
}

TEST_F(SurfaceTest, ADepthSurfaceIsD16WithDiscardAndNamedForTheShadowMap) {
  open();
  D3DSurface* surface = nullptr;
  ASSERT_EQ(CreateD3DDepthSurface(256, 128, &surface), D3D_OK);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->ref_count, 1u);
  EXPECT_EQ(surface->desc.Format, D3DFMT_D16);
  EXPECT_EQ(surface->desc.Width, 256u);
  EXPECT_EQ(surface->desc.Height, 128u);
  EXPECT_EQ(surface->lockable, -1);
  EXPECT_EQ(surface->discard, 1);
  EXPECT_TRUE(surface->is_depth_stencil());
  EXPECT_EQ(surface->SetShadowDepthName(), S_OK);
  EXPECT_STREQ(surface->name.get(), "SHADOWDEPTH");
  ASSERT_EQ(D3DSurfaceList().size(), 1u);
  // With a second reference the first Release must only count down to 1; the next reaches 0 and
  // takes the record off the list.
  surface->ref_count++;
  EXPECT_EQ(surface->Release(), 1u);
  EXPECT_EQ(surface->Release(), 0u);
  EXPECT_TRUE(D3DSurfaceList().empty());
}

TEST_F(SurfaceTest, RestoreMakesEachKindAgainFromItsDescription) {
  open();
  struct kind_t {
    const char* name;
    D3DFORMAT format;
    int32_t lockable, discard;
    DWORD usage;
    D3DPOOL pool;
  };
  // The pair lockable and discard selects the kind: 0 and -1 give a render target, -1 and 1 a
  // depth stencil, and -1 for both an off-screen surface.
  const kind_t kinds[] = {
      {"render target", D3DFMT_A8R8G8B8, 0, -1, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT},
      {"depth stencil", D3DFMT_D24S8, -1, 1, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT},
      {"off-screen", D3DFMT_X8R8G8B8, -1, -1, 0, D3DPOOL_SYSTEMMEM},
  };
  for (const kind_t& k : kinds) {
    SCOPED_TRACE(k.name);
    D3DSurface surface;
    surface.desc.Format = k.format;
    surface.desc.Width = 32;
    surface.desc.Height = 16;
    surface.desc.Pool = k.pool;
    surface.lockable = k.lockable;
    surface.discard = k.discard;
    ASSERT_EQ(surface.Restore(), D3D_OK);
    ASSERT_NE(surface.surface, nullptr);
    D3DSURFACE_DESC made{};
    surface.surface->GetDesc(&made);
    EXPECT_EQ(made.Format, k.format);
    EXPECT_EQ(made.Width, 32u);
    // Masking leaves just the two kind bits, so the off-screen row can expect 0.
    EXPECT_EQ(made.Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL), k.usage);
    EXPECT_EQ(made.Pool, k.pool);
    IDirect3DSurface9* held = surface.surface;
    EXPECT_EQ(surface.Restore(), D3D_OK);  // present: untouched
    EXPECT_EQ(surface.surface, held);
  }
}

TEST_F(SurfaceTest, AFailedRestoreIsLoggedWithTheName) {
  open();
  graphics_test::log_capture_t log;
  D3DSurface surface;
  // No surface can be made in an unknown format, so Restore has to fail. The name is never set,
  // which is why the log shows the placeholder.
  surface.desc.Format = D3DFMT_UNKNOWN;
  surface.desc.Width = 32;
  surface.desc.Height = 32;
  surface.lockable = 0;
  EXPECT_TRUE(FAILED(surface.Restore()));
  EXPECT_EQ(surface.surface, nullptr);
  EXPECT_TRUE(log.contains("D3DSurface::Restore: ")) << log.text();
  EXPECT_TRUE(log.contains("\"no name\"")) << log.text();
}

TEST_F(SurfaceTest, ADeviceResetReleasesAndRestoresDefaultPoolSurfaces) {
  open();
  D3DSurface* depth = nullptr;
  ASSERT_EQ(CreateD3DDepthSurface(64, 64, &depth), D3D_OK);
  D3DSurface never_made;  // a record without a surface does not stop the reset
  // The device's default-pool count shows what the reset had to rebuild.
  const UINT before = platform::d3d9::default_pool_resource_count(device_);
  // The 1 makes one Reset fail before the next succeeds, so both outcomes are seen.
  platform::d3d9::simulate_device_lost(device_, 1);
  EXPECT_EQ(g_D3DApp->Reset(nullptr), D3DERR_DEVICELOST);
  EXPECT_NE(depth->surface, nullptr);  // nothing happens while the device is lost
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  ASSERT_NE(depth->surface, nullptr);
  D3DSURFACE_DESC desc{};
  depth->surface->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D16);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(platform::d3d9::default_pool_resource_count(device_), before);
  EXPECT_EQ(never_made.surface, nullptr);
  depth->Release();
}

TEST_F(SurfaceTest, TeardownDropsEverySurface) {
  open();
  D3DSurface* depth = nullptr;
  ASSERT_EQ(CreateD3DDepthSurface(64, 64, &depth), D3D_OK);
  // The count is now 3, so the empty list below shows that teardown does not wait for references
  // to run out.
  depth->ref_count += 2;  // references others hold
  DestroyD3DApplication();
  EXPECT_TRUE(D3DSurfaceList().empty());
}

}  // namespace
