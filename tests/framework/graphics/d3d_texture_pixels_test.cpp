// Textures drawn and kept across a device loss on a real GL device.
#include <string>
#include <vector>

#include "app_fixture.h"
#include "platform/d3dx9/d3dx9.h"

namespace d3dapp_test {
namespace d3d_texture_pixels_test {

// Draws into a 64x64 back buffer and reads it back, so an expected colour at (x, y) sits at index
// y * 64 + x. Each test makes its textures, draws between begin() and end(), and releases what it
// made.
class D3DTexturePixelsTest : public app_fixture_t {
 protected:
  void SetUp() override {
    // The back buffer is kept small because the tests name pixels by hand; the boxes and sample
    // points below depend on this size.
    open(64, 64, true);
    screen_space_states();
  }

  // A managed 8x8 texture in four coloured quadrants.
  D3DTexture* quadrant_texture() {
    D3DTexture* texture = nullptr;
    EXPECT_EQ(CreateD3DTexture(&texture, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
    // EXPECT does not stop the helper, so this guards the lock below. Callers get null and must
    // assert on it before drawing.
    if (!texture) return nullptr;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->texture2d()->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Rows are stepped by Pitch in bytes, since a row may be longer than 8 * 4 bytes. Dividing by
    // 4 picks the quadrant: x = 5, y = 2 gives kQuadrants[0][1], green.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            kQuadrants[y / 4][x / 4];
    texture->texture2d()->UnlockRect(0);
    return texture;
  }

  void begin() {
    // Black is the background that samples outside a box are compared with.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
  }
  // The scene must be ended before the pixels are read. The read is a whole back buffer, so one
  // call serves every sample of a test.
  std::vector<D3DCOLOR> end() {
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return back_buffer_pixels();
  }

  // Indexed by row, then column: red and green on top, blue and white below.
  static constexpr D3DCOLOR kQuadrants[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}};
};

TEST_F(D3DTexturePixelsTest, TexturedQuadLandsOnItsRectangle) {
  D3DTexture* texture = quadrant_texture();
  ASSERT_NE(texture, nullptr);
  begin();
  const int32_t box[4] = {16, 16, 48, 48};
  // The 8x8 texture covers 32x32 pixels, so a texel is 4 pixels wide. Pixel (40, 24) is 24 right
  // and 8 down inside the box, which is texel (6, 2), green. The samples stay clear of quadrant
  // borders, where filtering could mix colours.
  ASSERT_EQ(texture->DrawRect(box, nullptr, 0xFFFFFFFFu, 0.0f), D3D_OK);
  const std::vector<D3DCOLOR> pixels = end();
  auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
  EXPECT_TRUE(near_rgb(at(24, 24), kQuadrants[0][0]));
  EXPECT_TRUE(near_rgb(at(40, 24), kQuadrants[0][1]));
  EXPECT_TRUE(near_rgb(at(24, 40), kQuadrants[1][0]));
  EXPECT_TRUE(near_rgb(at(40, 40), kQuadrants[1][1]));
  EXPECT_TRUE(near_rgb(at(8, 8), 0xFF000000u));
  EXPECT_TRUE(near_rgb(at(56, 32), 0xFF000000u));
  texture->Release();
}

TEST_F(D3DTexturePixelsTest, SourceRectangleColourAndHalfTurn) {
  D3DTexture* texture = quadrant_texture();
  ASSERT_NE(texture, nullptr);
  begin();
  // The right half of the texture, tinted to half its red and turned upside
  // down about the centre: the white quadrant now lies at the top.
  const float box[4] = {8, 8, 40, 56};
  const float source[4] = {4, 0, 8, 8};
  // The box is centred on (24, 32). Unturned, the source shows green over white; half a turn puts
  // white at y 8 to 32 and green at y 32 to 56. The 0x80 tint then scales 0xFF to about 0x80 in
  // each channel.
  ASSERT_EQ(texture->Draw(box, source, 0xFF808080u, D3DX_PI), D3D_OK);
  const std::vector<D3DCOLOR> pixels = end();
  auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
  EXPECT_TRUE(near_rgb(at(24, 20), 0xFF808080u));
  EXPECT_TRUE(near_rgb(at(24, 44), 0xFF008000u));
  EXPECT_TRUE(near_rgb(at(50, 32), 0xFF000000u));
  texture->Release();
}

TEST_F(D3DTexturePixelsTest, SourceRectangleIsInImagePixelsWhateverTheDivisor) {
  std::vector<uint32_t> image(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image[y * 16 + x] = kQuadrants[y / 8][x / 8];
  const std::string bytes = bmp32(16, 16, image);
  TextureSizeDivisor = 2;
  D3DTexture* texture = nullptr;
  const HRESULT hr =
      CreateD3DTextureFromMemory(bytes.data(), static_cast<UINT>(bytes.size()), &texture, D3DFMT_UNKNOWN);
  // The divisor is global, so it goes back to 1 before the assertion, which could otherwise leave
  // the test with 2 still set for later ones.
  TextureSizeDivisor = 1;
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(texture->texture_width, 8);
  begin();
  // The lower right quarter of the 16x16 image.
  const int32_t box[4] = {0, 0, 64, 64};
  // Given in pixels of the 16x16 image, although the texture is only 8x8. The range 8 to 16 is the
  // second half of the image, so it must map to texels 4 to 8, the white quadrant.
  const int32_t source[4] = {8, 8, 16, 16};
  ASSERT_EQ(texture->DrawRect(box, source, 0xFFFFFFFFu, 0.0f), D3D_OK);
  const std::vector<D3DCOLOR> pixels = end();
  EXPECT_TRUE(near_rgb(pixels[16 * 64 + 16], kQuadrants[1][1]));
  EXPECT_TRUE(near_rgb(pixels[48 * 64 + 48], kQuadrants[1][1]));
  texture->Release();
}

TEST_F(D3DTexturePixelsTest, DrawRectShowsOnlyTheUsedAreaOfARoundedUpTexture) {
  // A 6x6 image in a texture whose used area is 6x6 of 8x8: the default source
  // is the used area, so the padding never shows.
  D3DTexture* texture = quadrant_texture();
  ASSERT_NE(texture, nullptr);
  // Shrinking both sizes by hand to 4x4 makes the used area exactly the red quadrant. Were the
  // whole texture drawn, pixel (56, 56) would be white.
  texture->used_width = texture->used_height = 4;
  texture->source_width = texture->source_height = 4;
  begin();
  const int32_t box[4] = {0, 0, 64, 64};
  ASSERT_EQ(texture->DrawRect(box, nullptr, 0xFFFFFFFFu, 0.0f), D3D_OK);
  const std::vector<D3DCOLOR> pixels = end();
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 8], kQuadrants[0][0]));
  EXPECT_TRUE(near_rgb(pixels[56 * 64 + 56], kQuadrants[0][0]));
  texture->Release();
}

TEST_F(D3DTexturePixelsTest, RenderTextureKeepsItsContentsAcrossADeviceLoss) {
  D3DTexture* target = nullptr;
  ASSERT_EQ(CreateD3DTexture(&target, 16, 16, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT),
            D3D_OK);
  // This colour matches no quadrant, so it cannot be confused with the managed texture. The fill
  // is the only thing that writes to the target, so finding the colour later means the contents
  // were carried over.
  ASSERT_EQ(target->ColorFill(nullptr, 0xFF3060C0u), D3D_OK);
  D3DTexture* managed = quadrant_texture();
  ASSERT_NE(managed, nullptr);

  platform::d3d9::simulate_device_lost(device_, 1);
  EXPECT_EQ(g_D3DApp->Reset(nullptr), D3DERR_DEVICELOST);
  EXPECT_NE(target->texture, nullptr);  // nothing happens while the device is lost
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  // A successful Reset puts the device's render states back to their defaults, so the screen-space
  // states must be set again before drawing.
  screen_space_states();

  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(target->texture2d()->GetSurfaceLevel(0, &level), D3D_OK);
  const std::vector<D3DCOLOR> texels = surface_pixels(level);
  // GetSurfaceLevel adds a reference. One left on a default-pool surface would make a later Reset
  // fail.
  level->Release();
  EXPECT_TRUE(near_rgb(texels[8 * 16 + 8], 0xFF3060C0u));

  begin();
  const int32_t box[4] = {0, 0, 32, 32};
  // Drawing both textures shows that they still work as sources, beyond having kept their texels.
  // Their boxes do not overlap, so each sample belongs to one texture.
  ASSERT_EQ(managed->DrawRect(box, nullptr, 0xFFFFFFFFu, 0.0f), D3D_OK);
  const int32_t right[4] = {32, 32, 64, 64};
  ASSERT_EQ(target->DrawRect(right, nullptr, 0xFFFFFFFFu, 0.0f), D3D_OK);
  const std::vector<D3DCOLOR> pixels = end();
  EXPECT_TRUE(near_rgb(pixels[8 * 64 + 8], kQuadrants[0][0]));
  EXPECT_TRUE(near_rgb(pixels[24 * 64 + 24], kQuadrants[1][1]));
  EXPECT_TRUE(near_rgb(pixels[48 * 64 + 48], 0xFF3060C0u));
  managed->Release();
  target->Release();
}

TEST_F(D3DTexturePixelsTest, RenderTargetSwitchReadsTheViewportBack) {
  D3DTexture* target = nullptr;
  ASSERT_EQ(CreateD3DTexture(&target, 32, 16, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT),
            D3D_OK);
  // Direct3D sets the viewport to the full size of a new render target, so the application's
  // stored copy must follow: 32x16 here, and 64 wide again after null selects the back buffer.
  ASSERT_EQ(D3D_SetRenderTarget(target), D3D_OK);
  EXPECT_EQ(g_D3DApp->viewport.Width, 32u);
  EXPECT_EQ(g_D3DApp->viewport.Height, 16u);
  ASSERT_EQ(D3D_SetRenderTarget(nullptr), D3D_OK);
  EXPECT_EQ(g_D3DApp->viewport.Width, 64u);
  target->Release();
}

}  // namespace
}  // namespace d3dapp_test
