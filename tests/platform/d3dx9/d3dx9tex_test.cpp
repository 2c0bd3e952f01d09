/*
 * Checks that pictures become textures and surfaces with the expected size, format, levels and
 * texels, and that textures and surfaces can be saved as picture files again. The inputs are built
 * in the tests: Picture encodes ARGB values, while Dds puts a header before raw bytes, which
 * ArgbBytes can make from ARGB values. The library loads them, and Texels and SurfaceTexels turn
 * the result back into ARGB, so expectations read the same whatever format the texture stores.
 * Loading tests use a device that the fixture opens in SetUp; the picture-to-bitmap tests need
 * none. Failure tests look at the returned code, the output pointer and the debug output, which
 * log_capture_t collects while it lives.
 */
#include "platform/d3dx9/d3dx9tex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../d3d9/d3d9_fixture.h"
#include "platform/base/debug_output.h"
#include "platform/d3dx9/backend/dds_reader.h"
#include "platform/d3dx9/backend/image_codec.h"
#include "platform/d3dx9/backend/pixel_copy.h"
#include "platform/d3dx9/backend/pixel_format.h"

namespace d3dx9tex_test {

using d3d9_test::near_color;
using platform::d3dx9::EncodeImage;

// A picture file made from ARGB pixels.
std::vector<uint8_t> Picture(D3DXIMAGE_FILEFORMAT format, const std::vector<uint32_t>& argb, uint32_t width,
                             uint32_t height, bool alpha = true) {
  // The caller must pass width * height values, row by row from the top, since only the pointer
  // reaches the encoder. A failed encoding marks the test as failed but still returns, so the
  // caller goes on with whatever bytes there are.
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodeImage(format, argb.data(), width, height, alpha, &bytes));
  return bytes;
}

// A DDS file: the header, then the given bytes.
std::vector<uint8_t> Dds(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t levels, bool cube,
                         const std::vector<uint8_t>& pixels) {
  // The byte count is not compared with the size in the header, so a test can make a file that is
  // too short on purpose. Levels follow one another from the largest down, and a cube map's faces
  // come one after another.
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(platform::d3dx9::WriteDdsHeader(format, width, height, levels, cube, &bytes));
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

// Copies the words as they lie in memory. On a little-endian machine 0xFF00FF00 becomes 00 FF 00
// FF, that is blue, green, red, alpha, which is the byte order of D3DFMT_A8R8G8B8.
std::vector<uint8_t> ArgbBytes(const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> bytes(argb.size() * 4);
  std::memcpy(bytes.data(), argb.data(), bytes.size());
  return bytes;
}

// Log lines reach the debugger output, which the test reads.
class log_capture_t {
 public:
  // The hook keeps a pointer to this object, so a capture must stay where it was built and must
  // not be copied. Each text is copied into a string, because a string_view does not own its
  // characters.
  log_capture_t() {
    platform::set_debug_output_hook([this](std::string_view text) { lines_.emplace_back(text); });
  }
  // Clears the hook before lines_ is destroyed, so later output cannot reach a dead object. It
  // sets null rather than an earlier hook, so two captures should not overlap in time.
  ~log_capture_t() { platform::set_debug_output_hook(nullptr); }
  bool contains(const std::string& text) const {
    // Searches line by line; a text split over two hook calls would not be found.
    for (const std::string& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  std::vector<std::string> lines_;
};

// Adds to the device fixture the helpers that read a texture back. They report problems with
// EXPECT, because ASSERT cannot be used in a function that returns a value.
class D3DXTex : public d3d9_test::device_fixture_t {
 protected:
  void SetUp() override { open(); }

  // The texels of one level, row by row, as ARGB.
  std::vector<uint32_t> Texels(IDirect3DTexture9* texture, UINT level = 0) {
    // GetSurfaceLevel hands out a reference, which must be released here or the texture would
    // outlive the caller's own Release.
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(D3D_OK, texture->GetSurfaceLevel(level, &surface));
    std::vector<uint32_t> out = SurfaceTexels(surface);
    surface->Release();
    return out;
  }

  // Tries to lock the surface first and falls back to read_pixels when the lock is refused, as
  // Direct3D 9 does for ordinary default-pool textures. Both ways give ARGB values, row by row,
  // without padding between the rows.
  std::vector<uint32_t> SurfaceTexels(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked;
    std::vector<uint32_t> out;
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return read_pixels(surface);
    // The box points straight into the locked memory, so ReadArgb has to run before UnlockRect. It
    // carries the pitch because a locked row may be longer than its texels.
    const platform::d3dx9::pixel_box_t box = {desc.Format,
                                              desc.Width,
                                              desc.Height,
                                              static_cast<size_t>(locked.Pitch),
                                              static_cast<const uint8_t*>(locked.pBits),
                                              nullptr};
    EXPECT_TRUE(platform::d3dx9::ReadArgb(
        box, RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)}, &out));
    surface->UnlockRect();
    return out;
  }

  D3DSURFACE_DESC Desc(IDirect3DTexture9* texture, UINT level = 0) {
    D3DSURFACE_DESC desc = {};
    EXPECT_EQ(D3D_OK, texture->GetLevelDesc(level, &desc));
    return desc;
  }
};

// Three texels by two, indexed as y * 3 + x: red, green and blue above; half-transparent white,
// black and a fainter grey below. The differing colours show up swapped rows, columns or channels,
// and the two partial alphas show up lost transparency.
const std::vector<uint32_t> kPixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                       0x80FFFFFF, 0xFF000000, 0x40808080};

// Covers the two ways of getting at the texels: a managed texture is compared value by value, and
// a default-pool texture is compared by what it draws.
TEST_F(D3DXTex, LoadsPicturesAtTheirSizeWithoutScaling) {
  const auto png = Picture(D3DXIFF_PNG, kPixels, 3, 2);
  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO info = {};
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                        device_, png.data(), static_cast<UINT>(png.size()), 3, 2, 1, 0, D3DFMT_A8R8G8B8,
                        D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr, &texture));
  // The info structure describes the picture file, while Desc describes the texture made from it;
  // here the two agree.
  EXPECT_EQ(3u, info.Width);
  EXPECT_EQ(D3DFMT_A8R8G8B8, info.Format);
  EXPECT_EQ(D3DXIFF_PNG, info.ImageFileFormat);
  EXPECT_EQ(3u, Desc(texture).Width);
  EXPECT_EQ(1u, texture->GetLevelCount());
  EXPECT_EQ(kPixels, Texels(texture));
  texture->Release();

  // A default-pool texture is filled too: drawn, it shows the picture.
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                        device_, png.data(), static_cast<UINT>(png.size()), 0, 0, 1, 0, D3DFMT_X8R8G8B8,
                        D3DPOOL_DEFAULT, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
  screen_space_states();
  device_->SetTexture(0, texture);
  // Point sampling gives each screen pixel the colour of one texel, with no blending at the
  // borders, so the comparisons below can use a tolerance of 0.
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  ASSERT_EQ(D3D_OK, device_->BeginScene());
  d3d9_test::tl_vertex_t quad[4];
  d3d9_test::quad(quad, 0, 0, 48, 32, 0xFFFFFFFF);
  ASSERT_EQ(D3D_OK, device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(d3d9_test::tl_vertex_t)));
  ASSERT_EQ(D3D_OK, device_->EndScene());
  // The quad is 48 by 32 pixels for 3 by 2 texels, so a texel covers 16 by 16 pixels. Pixel (8, 8)
  // lies in texel (0, 0), (40, 8) in texel (2, 0) and (24, 24) in texel (1, 1), which is
  // kPixels[4].
  const auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 8, 8), 0xFFFF0000, 0));
  EXPECT_TRUE(near_color(at(pixels, 40, 8), 0xFF0000FF, 0));
  EXPECT_TRUE(near_color(at(pixels, 24, 24), 0xFF000000, 0));
  // The device holds a reference to a bound texture, so it is unbound before the test gives up its
  // own.
  device_->SetTexture(0, nullptr);
  texture->Release();
}

// Game-code tests run on the recording device: images load there as well.
class D3DXTexRecording : public D3DXTex {
 protected:
  void SetUp() override { open(true); }
};

// Doubles the picture to 6 by 4 with the point filter, so a source texel fills a 2 by 2 square,
// then saves the texture and reads the header of the result.
TEST_F(D3DXTexRecording, LoadsAndSavesWithoutGl) {
  const auto png = Picture(D3DXIFF_PNG, kPixels, 3, 2);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                        device_, png.data(), static_cast<UINT>(png.size()), 6, 4, 1, 0, D3DFMT_UNKNOWN,
                        D3DPOOL_DEFAULT, D3DX_FILTER_POINT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
  EXPECT_EQ(6u, Desc(texture).Width);
  const auto texels = Texels(texture);
  EXPECT_EQ(kPixels[0], texels[0]);
  // Row 3, column 5 of the enlarged picture comes from row 1, column 2 of the source, which is
  // index 1 * 3 + 2 = 5.
  EXPECT_EQ(kPixels[5], texels[3 * 6 + 5]);
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(D3D_OK, D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_PNG, texture, nullptr));
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3D_OK,
            D3DXGetImageInfoFromFileInMemory(buffer->GetBufferPointer(), buffer->GetBufferSize(), &info));
  EXPECT_EQ(6u, info.Width);
  buffer->Release();
  texture->Release();
}

TEST_F(D3DXTex, SizesRoundUpAndFilterNoneLeavesTheRestTransparent) {
  const auto png = Picture(D3DXIFF_PNG, kPixels, 3, 2);
  struct Case {
    UINT requested_width;
    UINT width, height;
  };
  // The picture is 3 wide. D3DX_DEFAULT rounds that up to the power of two 4, while
  // D3DX_DEFAULT_NONPOW2, 0 and D3DX_FROM_FILE keep 3, and an explicit 5 is taken as it is. The
  // height is requested as D3DX_FROM_FILE in each case and stays 2.
  const Case cases[] = {
      {D3DX_DEFAULT, 4, 2}, {D3DX_DEFAULT_NONPOW2, 3, 2}, {0, 3, 2}, {D3DX_FROM_FILE, 3, 2}, {5, 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested_width);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(device_, png.data(), static_cast<UINT>(png.size()),
                                                          c.requested_width, D3DX_FROM_FILE, 1, 0,
                                                          D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                          D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
    EXPECT_EQ(c.width, Desc(texture).Width);
    EXPECT_EQ(c.height, Desc(texture).Height);
    const auto texels = Texels(texture);
    // Index 2 is the end of the picture's first row, and index c.width is the start of the second.
    // The second check fails if the rows are packed by the picture's width instead of the
    // texture's.
    EXPECT_EQ(kPixels[2], texels[2]);
    EXPECT_EQ(kPixels[3], texels[c.width]);
    // Wider textures have a column 3 that the picture does not reach. Without a filter nothing is
    // stretched into it, so it must read as 0 in both rows.
    if (c.width > 3) {
      EXPECT_EQ(0u, texels[3]);
      EXPECT_EQ(0u, texels[c.width + 3]);
    }
    texture->Release();
  }
}

TEST_F(D3DXTex, HalfSizeWithLinearFilterAverages) {
  // 4 × 2 of two colours per 2 × 2 square: each output texel is their average.
  const std::vector<uint32_t> pixels = {0xFF000000, 0xFF204080, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFF204080, 0xFF000000, 0xFF000000, 0xFF000000};
  const auto png = Picture(D3DXIFF_PNG, pixels, 4, 2);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                        device_, png.data(), static_cast<UINT>(png.size()), 2, 1, 1, 0, D3DFMT_A8R8G8B8,
                        D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
  const auto texels = Texels(texture);
  // The left square holds black twice and 0x204080 twice, so its mean is 0x102040. The right one
  // holds white twice and black twice; 255 / 2 is 127.5, and the tolerance of 1 allows rounding
  // either way.
  EXPECT_TRUE(near_color(texels[0], 0xFF102040, 1));
  EXPECT_TRUE(near_color(texels[1], 0xFF808080, 1));
  texture->Release();
}

// Goes through the ways a format is settled: a file's format the device may refuse, an explicit
// request that needs conversion, and defaults when nothing is given.
TEST_F(D3DXTex, FormatsFallBackToWhatTheDeviceTakes) {
  // A 24-bit picture asks for R8G8B8, which the device does not take.
  const auto bmp = Picture(D3DXIFF_BMP, kPixels, 3, 2, false);
  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(device_, bmp.data(), static_cast<UINT>(bmp.size()),
                                                        D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                        D3DX_DEFAULT, 0, &info, nullptr, &texture));
  // The info keeps the format of the file even when the texture had to take another one.
  EXPECT_EQ(D3DFMT_R8G8B8, info.Format);
  // The replacement is expected only where the device refuses R8G8B8 textures, so the test also
  // holds on a device that accepts them.
  if (FAILED(
          d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R8G8B8))) {
    EXPECT_EQ(D3DFMT_X8R8G8B8, Desc(texture).Format);
  }
  // Neither of the two possible formats stores alpha, so the texel must read back as opaque.
  EXPECT_EQ(0xFF0000FFu, Texels(texture)[2]);
  texture->Release();

  // A 16-bit request converts the pixels.
  const auto png = Picture(D3DXIFF_PNG, kPixels, 3, 2);
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                        device_, png.data(), static_cast<UINT>(png.size()), 0, 0, 1, 0, D3DFMT_A4R4G4B4,
                        D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
  EXPECT_EQ(D3DFMT_A4R4G4B4, Desc(texture).Format);
  // A 4-bit value v reads back as v * 17, which maps 15 to 255. Pure red therefore survives
  // unchanged, while alpha 8 becomes 136, or 0x88, instead of the original 0x80.
  const auto texels = Texels(texture);
  EXPECT_EQ(0xFFFF0000u, texels[0]);
  EXPECT_EQ(0x88FFFFFFu, texels[3]);  // alpha 0x80 → 8 of 15
  texture->Release();

  // D3DXCreateTexture: default sizes, levels and format.
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, &texture));
  // With no size given the texture is 256 wide. A level count of 0 asks for the full chain, 256,
  // 128 and so on down to 1, which makes 9 levels.
  EXPECT_EQ(256u, Desc(texture).Width);
  EXPECT_EQ(9u, texture->GetLevelCount());
  EXPECT_EQ(D3DFMT_A8R8G8B8, Desc(texture).Format);
  texture->Release();
  // The arguments are both input and output: the call replaces what it cannot use and keeps the
  // rest. The open height follows the width of 100 without rounding to a power of two, the 3
  // levels stay, and the palette format is exchanged.
  UINT width = 100, height = D3DX_DEFAULT, levels = 3;
  D3DFORMAT format = D3DFMT_P8;
  ASSERT_EQ(D3D_OK,
            D3DXCheckTextureRequirements(device_, &width, &height, &levels, 0, &format, D3DPOOL_MANAGED));
  EXPECT_EQ(100u, height);
  EXPECT_EQ(3u, levels);
  EXPECT_EQ(D3DFMT_A8R8G8B8, format);
}

// Covers four sources of a smaller level: averaging while loading a picture, the levels stored in
// a DDS file, the same file with its top level skipped, and a rebuild on request.
TEST_F(D3DXTex, MipLevelsComeFromTheFileOrTheFilter) {
  // 4 × 4 picture: top half white, bottom half black. Generated levels average.
  std::vector<uint32_t> pixels(16, 0xFFFFFFFF);
  // Indices 8 to 15 are rows 2 and 3.
  for (int i = 8; i < 16; ++i) pixels[i] = 0xFF000000;
  const auto png = Picture(D3DXIFF_PNG, pixels, 4, 4);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(device_, png.data(), static_cast<UINT>(png.size()), 0,
                                                        0, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                        D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                        &texture));
  // The sides run 4, 2, 1, so a full chain has 3 levels. A texel of level 1 covers a 2 by 2 square
  // of one colour and must be exact; the single texel of level 2 mixes black and white in equal
  // parts, hence its tolerance.
  ASSERT_EQ(3u, texture->GetLevelCount());
  EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000}), Texels(texture, 1));
  EXPECT_TRUE(near_color(Texels(texture, 2)[0], 0xFF808080, 1));
  texture->Release();

  // A DDS file with two levels: the second level is the file's own, not an average.
  std::vector<uint32_t> level0(4, 0xFF0000FF), level1 = {0xFF00FF00};
  // The file holds 16 bytes for the 2 by 2 level, followed by 4 bytes for the 1 by 1 level. The
  // levels have different colours, so averaging level 0 would give blue where the file has green.
  std::vector<uint8_t> bytes = ArgbBytes(level0);
  const auto tail = ArgbBytes(level1);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  const auto dds = Dds(D3DFMT_A8R8G8B8, 2, 2, 2, false, bytes);
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3D_OK,
            D3DXCreateTextureFromFileInMemoryEx(device_, dds.data(), static_cast<UINT>(dds.size()), 0, 0,
                                                D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture));
  EXPECT_EQ(2u, info.MipLevels);
  ASSERT_EQ(2u, texture->GetLevelCount());
  EXPECT_EQ(level1, Texels(texture, 1));
  texture->Release();

  // Leaving out the file's largest level.
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                        device_, dds.data(), static_cast<UINT>(dds.size()), 0, 0, D3DX_FROM_FILE, 0,
                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                        D3DX_SKIP_DDS_MIP_LEVELS(1, D3DX_DEFAULT), 0, nullptr, nullptr, &texture));
  // The skip count travels inside the mip filter argument. Leaving out one level turns the 2 by 2
  // file into a 1 by 1 texture, whose level 0 is the file's level 1.
  EXPECT_EQ(1u, Desc(texture).Width);
  EXPECT_EQ(level1, Texels(texture));
  texture->Release();

  // Rebuilding the levels from a changed top level.
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
  // Loading into this surface changes level 0 alone; level 1 follows only when D3DXFilterTexture
  // is called below.
  IDirect3DSurface9* top = nullptr;
  ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(0, &top));
  const std::vector<uint32_t> quad = {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
  // Raw memory has no size of its own, so the call needs this rectangle as well as the pitch,
  // which is 2 texels * 4 bytes = 8.
  const RECT whole = {0, 0, 2, 2};
  ASSERT_EQ(D3D_OK, D3DXLoadSurfaceFromMemory(top, nullptr, nullptr, quad.data(), D3DFMT_A8R8G8B8, 8, nullptr,
                                              &whole, D3DX_FILTER_NONE, 0));
  top->Release();
  ASSERT_EQ(D3D_OK, D3DXFilterTexture(texture, nullptr, 0, D3DX_DEFAULT));
  // Two black and two white texels average to about 0x80 per channel, while the opaque alpha stays
  // 0xFF.
  EXPECT_TRUE(near_color(Texels(texture, 1)[0], 0xFF808080, 1));
  texture->Release();
}

TEST_F(D3DXTex, ColourKeyAndCompressedFiles) {
  const auto png = Picture(D3DXIFF_PNG, kPixels, 3, 2);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3D_OK,
            D3DXCreateTextureFromFileInMemoryEx(device_, png.data(), static_cast<UINT>(png.size()), 0, 0, 1,
                                                0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                D3DX_DEFAULT, 0xFF00FF00, nullptr, nullptr, &texture));
  // The colour key equals kPixels[1] including its alpha of 0xFF, so that texel becomes
  // transparent black. Red does not match and stays; the other loads here pass 0, which turns the
  // key off.
  EXPECT_EQ(0u, Texels(texture)[1]);
  EXPECT_EQ(kPixels[0], Texels(texture)[0]);
  texture->Release();

  // One DXT1 block: red and blue ends, index 1 (blue) in the first texel only.
  const std::vector<uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0x01, 0x00, 0x00, 0x00};
  const auto dds = Dds(D3DFMT_DXT1, 4, 4, 1, false, block);
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                        device_, dds.data(), static_cast<UINT>(dds.size()), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                        D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
  // A device without DXT1 textures leads to another format, so the raw bytes are compared only if
  // the format was kept. A 4 by 4 DXT1 image is a single block of 8 bytes.
  if (Desc(texture).Format == D3DFMT_DXT1) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0, std::memcmp(locked.pBits, block.data(), 8));  // the blocks as they are
    texture->UnlockRect(0);
  }
  texture->Release();
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                        device_, dds.data(), static_cast<UINT>(dds.size()), 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                        D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
  // Asking for A8R8G8B8 forces the block to be unpacked on any device. Index 5 is the texel at (1,
  // 1), one of those that take the other end colour.
  const auto texels = Texels(texture);
  EXPECT_EQ(0xFF0000FFu, texels[0]);
  EXPECT_EQ(0xFFFF0000u, texels[5]);
  texture->Release();
}

TEST_F(D3DXTex, CubeMapsFromDdsAndPictures) {
  std::vector<uint8_t> faces;
  // Gives each face its own blue value, 0, 40 and so on up to 200, so a face stored in the wrong
  // place is noticed.
  for (uint32_t face = 0; face < 6; ++face) {
    const auto texel = ArgbBytes({0xFF000000u | (face * 40)});
    faces.insert(faces.end(), texel.begin(), texel.end());
  }
  const auto dds = Dds(D3DFMT_A8R8G8B8, 1, 1, 1, true, faces);
  IDirect3DCubeTexture9* cube = nullptr;
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3D_OK, D3DXCreateCubeTextureFromFileInMemoryEx(
                        device_, dds.data(), static_cast<UINT>(dds.size()), 0, 1, 0, D3DFMT_UNKNOWN,
                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &cube));
  EXPECT_EQ(D3DRTYPE_CUBETEXTURE, info.ResourceType);
  // The faces of a DDS file are stored in the order of D3DCUBEMAP_FACES, so the loop index serves
  // for both the face and its colour.
  for (UINT face = 0; face < 6; ++face) {
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(D3D_OK, cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface));
    EXPECT_EQ(0xFF000000u | (face * 40), SurfaceTexels(surface)[0]);
    surface->Release();
  }
  cube->Release();

  const auto png = Picture(D3DXIFF_PNG, {0xFF123456}, 1, 1);
  ASSERT_EQ(D3D_OK,
            D3DXCreateCubeTextureFromFileInMemory(device_, png.data(), static_cast<UINT>(png.size()), &cube));
  IDirect3DSurface9* surface = nullptr;
  // A plain picture has no separate faces. Reading the last one, NEGATIVE_Z, shows that the
  // picture was copied beyond the first face.
  ASSERT_EQ(D3D_OK, cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &surface));
  EXPECT_EQ(0xFF123456u, SurfaceTexels(surface)[0]);
  surface->Release();
  cube->Release();
}

TEST_F(D3DXTex, LoadsIntoPartOfASurface) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(0, &surface));
  const auto png = Picture(D3DXIFF_PNG, {0xFF111111, 0xFF222222}, 2, 1);
  // Right and bottom are exclusive, so this area is 2 by 1 texels, the size of the picture, and
  // starts at x = 1, y = 2.
  const RECT target = {1, 2, 3, 3};
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3D_OK, D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &target, png.data(),
                                                    static_cast<UINT>(png.size()), nullptr, D3DX_FILTER_NONE,
                                                    0, &info));
  EXPECT_EQ(2u, info.Width);
  const auto texels = SurfaceTexels(surface);
  // Row 2 of the 4-wide surface starts at index 8, so the picture lands on indices 9 and 10. Index
  // 11 lies just past the area and must still be 0.
  EXPECT_EQ(0xFF111111u, texels[2 * 4 + 1]);
  EXPECT_EQ(0xFF222222u, texels[2 * 4 + 2]);
  EXPECT_EQ(0u, texels[2 * 4 + 3]);
  // Also 2 by 1, but its right edge of 5 exceeds the surface width of 4. The call must refuse it
  // rather than clip it.
  const RECT outside = {3, 3, 5, 4};
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &outside, png.data(),
                                                                static_cast<UINT>(png.size()), nullptr,
                                                                D3DX_FILTER_NONE, 0, nullptr));
  surface->Release();
  texture->Release();
}

TEST_F(D3DXTex, RenderTargetsSurviveABackupAndRestore) {
  // A default-pool render target, filled on the GPU, copied to system memory
  // and back into a new render target, as the device reset does.
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                      D3DPOOL_DEFAULT, &target));
  IDirect3DSurface9* target_surface = nullptr;
  ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, &target_surface));
  const RECT left = {0, 0, 4, 8};
  // The order matters: the whole target turns green first, then the left four columns turn red
  // over it. Two halves show more than one colour could, such as a copy that is mirrored.
  ASSERT_EQ(D3D_OK, device_->ColorFill(target_surface, nullptr, 0xFF00FF00));
  ASSERT_EQ(D3D_OK, device_->ColorFill(target_surface, &left, 0xFFFF0000));

  IDirect3DTexture9* backup = nullptr;
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &backup));
  IDirect3DSurface9* backup_surface = nullptr;
  ASSERT_EQ(D3D_OK, backup->GetSurfaceLevel(0, &backup_surface));
  ASSERT_EQ(D3D_OK, D3DXLoadSurfaceFromSurface(backup_surface, nullptr, nullptr, target_surface, nullptr,
                                               nullptr, D3DX_FILTER_NONE, 0));
  const auto saved = SurfaceTexels(backup_surface);
  // In row 3, column 1 lies in the red half and column 6 in the green one.
  EXPECT_EQ(0xFFFF0000u, saved[3 * 8 + 1]);
  EXPECT_EQ(0xFF00FF00u, saved[3 * 8 + 6]);
  // The first target is gone before the second is made, as default-pool resources must be before a
  // device reset. The restored content has to come from the system-memory copy.
  target_surface->Release();
  target->Release();

  IDirect3DTexture9* restored = nullptr;
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                      D3DPOOL_DEFAULT, &restored));
  IDirect3DSurface9* restored_surface = nullptr;
  ASSERT_EQ(D3D_OK, restored->GetSurfaceLevel(0, &restored_surface));
  ASSERT_EQ(D3D_OK, D3DXLoadSurfaceFromSurface(restored_surface, nullptr, nullptr, backup_surface, nullptr,
                                               nullptr, D3DX_FILTER_NONE, 0));
  // Reads the new render target through the device. The positions are the same as in the backup
  // check, given here as x, y.
  const auto pixels = read_pixels(restored_surface);
  EXPECT_TRUE(near_color(at(pixels, 1, 3), 0xFFFF0000, 0));
  EXPECT_TRUE(near_color(at(pixels, 6, 3), 0xFF00FF00, 0));
  restored_surface->Release();
  restored->Release();
  backup_surface->Release();
  backup->Release();
}

TEST_F(D3DXTex, SavesTheBackBufferAsPictures) {
  ASSERT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0));
  const D3DRECT inner = {8, 8, 24, 16};
  ASSERT_EQ(D3D_OK, device_->Clear(1, &inner, D3DCLEAR_TARGET, 0xFFC0A080, 1.0f, 0));
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(D3D_OK, device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
  // Saves a 24 by 16 part of the back buffer. The brighter rectangle, from (8, 8) to (24, 16) on
  // screen, lies from (4, 4) to (20, 12) in the picture, since the part starts at (4, 4).
  const RECT scene = {4, 4, 28, 20};
  const D3DXIMAGE_FILEFORMAT formats[] = {D3DXIFF_BMP, D3DXIFF_PNG, D3DXIFF_JPG,
                                          D3DXIFF_DDS, D3DXIFF_DIB, D3DXIFF_TGA};
  for (D3DXIMAGE_FILEFORMAT format : formats) {
    SCOPED_TRACE(format);
    ID3DXBuffer* buffer = nullptr;
    ASSERT_EQ(D3D_OK, D3DXSaveSurfaceToFileInMemory(&buffer, format, back, nullptr, &scene));
    platform::d3dx9::decoded_image_t image;
    const char* error = nullptr;
    ASSERT_TRUE(
        platform::d3dx9::DecodeImage(buffer->GetBufferPointer(), buffer->GetBufferSize(), &image, &error))
        << error;
    EXPECT_EQ(24u, image.info.Width);
    EXPECT_EQ(16u, image.info.Height);
    // The box belongs to the decoded image, so image must stay alive until the pixels are read.
    const platform::d3dx9::pixel_box_t* box = image.surface(0, 0);
    std::vector<uint32_t> argb;
    ASSERT_TRUE(platform::d3dx9::ReadArgb(*box, RECT{0, 0, 24, 16}, &argb));
    // JPEG loses detail and gets some room; the other formats must return the exact colours.
    const int tolerance = format == D3DXIFF_JPG ? 12 : 0;
    // Picture position (1, 1) is background. Position (12, 8) is (16, 12) on screen, well inside
    // the brighter rectangle and away from edges that JPEG would blur.
    EXPECT_TRUE(near_color(argb[1 * 24 + 1], 0xFF204060, tolerance));
    EXPECT_TRUE(near_color(argb[8 * 24 + 12], 0xFFC0A080, tolerance));
    buffer->Release();
  }
  // Files replace what was there; a missing folder fails and leaves a log line.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "d3dx9tex_test";
  std::filesystem::create_directories(folder);
  const std::wstring path = (folder / "shot.png").wstring();
  { std::ofstream(folder / "shot.png") << "old"; }
  ASSERT_EQ(D3D_OK, D3DXSaveSurfaceToFileW(path.c_str(), D3DXIFF_PNG, back, nullptr, &scene));
  std::ifstream in(folder / "shot.png", std::ios::binary);
  // The extra parentheses around the first argument are needed: without them C++ would read this
  // line as the declaration of a function.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  D3DXIMAGE_INFO info;
  // The three old bytes are no picture, so reading a valid header proves that the file was
  // replaced.
  ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info));
  EXPECT_EQ(24u, info.Width);
  ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileW(path.c_str(), &info));
  // Saving must not leave a file with this temporary name behind.
  EXPECT_FALSE(std::filesystem::exists(folder / "shot.png.tmp"));
  {
    // The inner scope limits the capture to the one save that is meant to fail.
    log_capture_t log;
    const std::wstring missing = (folder / "no such folder" / "shot.bmp").wstring();
    EXPECT_EQ(E_FAIL, D3DXSaveSurfaceToFileW(missing.c_str(), D3DXIFF_BMP, back, nullptr, nullptr));
    EXPECT_TRUE(log.contains("D3DXSaveSurfaceToFile"));
  }
  std::filesystem::remove_all(folder);
  back->Release();
}

TEST_F(D3DXTex, SavesTexturesWithEveryLevel) {
  IDirect3DTexture9* texture = nullptr;
  // A level count of 0 asks for the full chain: 4 by 2, 2 by 1 and 1 by 1.
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
  ASSERT_EQ(3u, texture->GetLevelCount());
  for (UINT level = 0; level < 3; ++level) {
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(level, &surface);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, surface->LockRect(&locked, nullptr, 0));
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    // Rows start y * Pitch bytes apart, so the address is stepped in bytes before it is used as
    // 32-bit texels. Blue marks the level: 0x10, 0x20 and 0x30 for levels 0, 1 and 2.
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            0xFF000000u | (level + 1) * 0x10;
    surface->UnlockRect();
    surface->Release();
  }
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(D3D_OK, D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_DDS, texture, nullptr));
  platform::d3dx9::dds_image_t dds;
  const char* error = nullptr;
  ASSERT_TRUE(platform::d3dx9::ReadDds(buffer->GetBufferPointer(), buffer->GetBufferSize(), &dds, &error))
      << error;
  EXPECT_EQ(D3DFMT_A8R8G8B8, dds.info.format);
  ASSERT_EQ(3u, dds.info.mip_levels);
  uint32_t texel;
  // Level 2 is the last and smallest, so finding its 0x30 shows that the earlier levels were
  // written with the right sizes too.
  std::memcpy(&texel, dds.find(0, 2)->bits, 4);
  EXPECT_EQ(0xFF000030u, texel);
  // The same pointer receives the next buffer, so this one has to be released first.
  buffer->Release();
  // Other formats take the top level: a 4 × 2 bitmap.
  ASSERT_EQ(D3D_OK, D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_BMP, texture, nullptr));
  D3DXIMAGE_INFO info;
  ASSERT_EQ(D3D_OK,
            D3DXGetImageInfoFromFileInMemory(buffer->GetBufferPointer(), buffer->GetBufferSize(), &info));
  EXPECT_EQ(4u, info.Width);
  EXPECT_EQ(D3DFMT_X8R8G8B8, info.Format);  // 32-bit rows without an alpha mask
  buffer->Release();
  texture->Release();
}

TEST_F(D3DXTex, DamagedDataFailsWithALogLineAndNoTexture) {
  const auto png = Picture(D3DXIFF_PNG, kPixels, 3, 2);
  std::vector<uint8_t> damaged = png;
  // Changes the middle of the file. The PNG signature and header chunk fill the first 33 bytes and
  // the closing chunk the last 12; both stay intact, so the file is still recognised as a PNG and
  // fails later.
  for (size_t i = 40; i < damaged.size() - 12; ++i) damaged[i] ^= 0xA5;
  // Thirty bytes end inside the PNG header chunk, which needs 33 with the signature.
  const std::vector<uint8_t> truncated(png.begin(), png.begin() + 30);
  // A 4 by 4 texture of 4 bytes per texel needs 64 bytes, so this file is one byte short.
  const std::vector<uint8_t> dds = Dds(D3DFMT_A8R8G8B8, 4, 4, 1, false, std::vector<uint8_t>(63));
  const std::vector<uint8_t> unknown = {'G', 'A', 'R', 'B', 'A', 'G', 'E', 0, 1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<uint8_t>* inputs[] = {&damaged, &truncated, &dds, &unknown};
  for (const std::vector<uint8_t>* bytes : inputs) {
    // A new capture for each input keeps the log line of one failure from satisfying the check of
    // the next.
    log_capture_t log;
    // Starts as a non-null marker that must not be dereferenced. It can only compare equal to null
    // below if the failing call cleared it.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXERR_INVALIDDATA,
              D3DXCreateTextureFromFileInMemoryEx(device_, bytes->data(), static_cast<UINT>(bytes->size()), 0,
                                                  0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
    EXPECT_EQ(nullptr, texture);
    EXPECT_TRUE(log.contains("D3DXCreateTextureFromFileInMemoryEx"));
  }
  log_capture_t log;
  D3DXIMAGE_INFO info;
  EXPECT_EQ(D3DXERR_INVALIDDATA,
            D3DXGetImageInfoFromFileInMemory(unknown.data(), static_cast<UINT>(unknown.size()), &info));
  EXPECT_TRUE(log.contains("D3DXGetImageInfoFromFileInMemory: image data is of an unknown format"));
  // A null pointer is a wrong call, not bad data, so the code differs from the one above.
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXGetImageInfoFromFileInMemory(nullptr, 10, &info));
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(D3D_OK, device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
  EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXLoadSurfaceFromFileInMemory(back, nullptr, nullptr, truncated.data(),
                                                                 static_cast<UINT>(truncated.size()), nullptr,
                                                                 D3DX_FILTER_NONE, 0, nullptr));
  back->Release();
}

}  // namespace

TEST(D3DXErrorNames, LogLinesNameD3DXFailures) {
  // EXPECT_STREQ compares the text, not the pointers. Names are expected both for the codes D3DX
  // adds and for one of Direct3D itself.
  EXPECT_STREQ(DXGetErrorStringA(D3DXERR_INVALIDDATA), "D3DXERR_INVALIDDATA");
  EXPECT_STREQ(DXGetErrorStringA(D3DXERR_INVALIDMESH), "D3DXERR_INVALIDMESH");
  EXPECT_STREQ(DXGetErrorStringA(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
}

namespace d3dx9tex_test {

// The pixels of a picture file as ARGB, and the format it reads back as.
std::vector<uint32_t> DecodedArgb(const void* data, size_t size, D3DFORMAT* format) {
  // If decoding fails, the result is empty and *format keeps its value. Callers start it as
  // D3DFMT_UNKNOWN, so their comparisons of pixels and format then fail without a separate check.
  platform::d3dx9::decoded_image_t image;
  const char* error = nullptr;
  std::vector<uint32_t> argb;
  if (!platform::d3dx9::DecodeImage(data, size, &image, &error)) return argb;
  *format = image.info.Format;
  const platform::d3dx9::pixel_box_t* box = image.surface(0, 0);
  EXPECT_TRUE(platform::d3dx9::ReadArgb(
      *box, RECT{0, 0, static_cast<LONG>(box->width), static_cast<LONG>(box->height)}, &argb));
  return argb;
}

TEST(D3DXPictureToBitmap, KeepsEveryAlphaValueAndOpaqueColourStays24Bit) {
  // Includes colours under alpha 0 and alpha 1, which would be lost if colour were multiplied by
  // alpha on the way.
  const std::vector<uint32_t> translucent = {0x00FF0000, 0x80336699, 0xFF00FF00, 0x01020304};
  const std::vector<uint32_t> opaque = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  std::vector<uint8_t> grey;
  {
    const char pgm[] = "P5 2 2 255\n";
    // The array ends with a zero byte, which must not enter the file, as the samples follow the
    // header directly. The four grey levels are 0x00, 0x55, 0xAA and 0xFF, and appear again in the
    // expected pixels.
    grey.assign(pgm, pgm + sizeof(pgm) - 1);
    for (uint8_t level : {0, 85, 170, 255}) grey.push_back(level);
  }
  struct case_t {
    const char* name;
    std::vector<uint8_t> file;
    D3DXIMAGE_FILEFORMAT source_format;
    UINT bits;  // bits per pixel of the BMP
    D3DFORMAT read_back;
    std::vector<uint32_t> pixels;
  };
  // The expected pixels are mostly the very vectors the files were made from, so nothing may
  // change on the way. Colour without alpha gives 24 bits, whereas the grey picture is expected as
  // 32 bits although its pixels are opaque.
  const case_t cases[] = {
      {"png with alpha", Picture(D3DXIFF_PNG, translucent, 2, 2), D3DXIFF_PNG, 32, D3DFMT_A8R8G8B8,
       translucent},
      {"opaque png", Picture(D3DXIFF_PNG, opaque, 2, 2, false), D3DXIFF_PNG, 24, D3DFMT_R8G8B8, opaque},
      {"tga with alpha", Picture(D3DXIFF_TGA, translucent, 2, 2), D3DXIFF_TGA, 32, D3DFMT_A8R8G8B8,
       translucent},
      {"grey levels",
       grey,
       D3DXIFF_PPM,
       32,
       D3DFMT_A8R8G8B8,
       {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    ID3DXBuffer* buffer = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3D_OK, D3DXSavePictureToBitmapInMemory(&buffer, c.file.data(),
                                                      static_cast<UINT>(c.file.size()), &info));
    // The info describes the picture that was passed in, not the bitmap that came out.
    EXPECT_EQ(c.source_format, info.ImageFileFormat);
    const auto* bmp = static_cast<const uint8_t*>(buffer->GetBufferPointer());
    // Stops the test before bytes 28 and 29 are read from a buffer that is too small.
    ASSERT_GT(buffer->GetBufferSize(), 30u);
    EXPECT_EQ(0, std::memcmp(bmp, "BM", 2));
    // A BMP file stores its bits per pixel at offset 28 as a 16-bit little-endian number, so 24 is
    // the bytes 24, 0.
    EXPECT_EQ(c.bits, static_cast<UINT>(bmp[28] | bmp[29] << 8));
    D3DFORMAT format = D3DFMT_UNKNOWN;
    EXPECT_EQ(c.pixels, DecodedArgb(bmp, buffer->GetBufferSize(), &format));
    EXPECT_EQ(c.read_back, format);
    buffer->Release();
  }
}

// Separates files that can be read but not kept as a bitmap, which give D3DERR_NOTAVAILABLE and
// still fill the info, from files that cannot be read, which give D3DXERR_INVALIDDATA and leave it
// alone.
TEST(D3DXPictureToBitmap, RefusesWhatABitmapCannotKeepAndBadData) {
  const std::vector<uint8_t> dds = Dds(D3DFMT_A8R8G8B8, 1, 1, 1, false, {1, 2, 3, 4});
  // Six faces of one 4-byte texel make 24 bytes, so the file is complete and its refusal is not
  // due to missing data.
  const std::vector<uint8_t> cube = Dds(D3DFMT_A8R8G8B8, 1, 1, 1, true, std::vector<uint8_t>(24, 7));
  const std::vector<uint8_t> png = Picture(D3DXIFF_PNG, {0xFF000000}, 1, 1);
  const std::vector<uint8_t> truncated(png.begin(), png.begin() + 20);
  struct case_t {
    const char* name;
    const std::vector<uint8_t>* file;
    HRESULT result;
    bool info_filled;
  };
  const case_t cases[] = {
      {"dds", &dds, D3DERR_NOTAVAILABLE, true},
      {"cube", &cube, D3DERR_NOTAVAILABLE, true},
      {"truncated png", &truncated, D3DXERR_INVALIDDATA, false},
  };
  log_capture_t log;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // The non-null marker shows that a failing call sets the buffer to null itself.
    ID3DXBuffer* buffer = reinterpret_cast<ID3DXBuffer*>(1);
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(c.result, D3DXSavePictureToBitmapInMemory(&buffer, c.file->data(),
                                                        static_cast<UINT>(c.file->size()), &info));
    EXPECT_EQ(nullptr, buffer);
    // Both files with info are 1 wide and info starts zeroed, so the width tells whether it was
    // filled. The comparison works in both directions: the truncated file must leave it unfilled.
    EXPECT_EQ(c.info_filled, info.Width == 1);
  }
  EXPECT_FALSE(log.contains("D3DXSavePictureToBitmapInMemory"));  // the caller decides what to report
  ID3DXBuffer* buffer = nullptr;
  // A missing output pointer, missing data and a size of 0 are wrong calls. The one byte passed in
  // the first call would be bad data as well, yet D3DERR_INVALIDCALL is expected there.
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXSavePictureToBitmapInMemory(nullptr, png.data(), 1, nullptr));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXSavePictureToBitmapInMemory(&buffer, nullptr, 0, nullptr));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXSavePictureToBitmapInMemory(&buffer, png.data(), 0, nullptr));
}

}  // namespace
