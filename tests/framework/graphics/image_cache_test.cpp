/*
 * Checks the image cache from its budget rule up to the textures built from it. The tests write
 * small pictures to a temporary folder, load them through the cache or past it, and read the
 * shared counters to tell a hit from a miss. Because the cache, its budget and its switches are
 * global state, the fixtures empty the cache around each test and put back the values they change.
 * The last part builds PNG files by hand in several pixel layouts and requires the same texture
 * format and pixels uncached, on a first cached load and on a hit.
 */
#include "framework/graphics/image_cache.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/graphics_settings.h"
#include "graphics_fixture.h"
#include "platform/base/text_codec.h"
#include "platform/d3dx9/d3dx9.h"
#include "support/backend/picture_files.h"

namespace image_cache_test {

constexpr uint64_t kGiB = 1024ull * 1024 * 1024;
constexpr int32_t kMiB = 1024 * 1024;

TEST(ImageCacheBudget, FollowsAddressSpaceAndPhysicalMemory) {
  struct case_t {
    uint64_t address_space, physical;
    int32_t budget;
  };
  // The expected budget is an eighth of physical memory, held between 128 MiB and a cap set by the
  // address space. In the second row an eighth of 512 MiB is 64 MiB, which is raised to 128. In
  // the third an eighth of 8 GiB is 1 GiB, which is cut to 256 MiB.
  const case_t cases[] = {
      {4 * kGiB, 4 * kGiB, 512 * kMiB},        // cap 512 MiB, an eighth is 512 MiB
      {4 * kGiB, kGiB / 2, 128 * kMiB},        // the floor
      {2 * kGiB, 8 * kGiB, 256 * kMiB},        // small address space: cap 256 MiB
      {2684354560ull, 16 * kGiB, 512 * kMiB},  // exactly 2.5 GiB counts as large
      {4 * kGiB, 2 * kGiB, 256 * kMiB},        // an eighth of 2 GiB
  };
  for (const case_t& c : cases)
    EXPECT_EQ(ComputeImageCacheBudget(c.address_space, c.physical), c.budget)
        << c.address_space << " " << c.physical;
}

class ImageCacheTest : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override {
    // Clearing also sets the counters to zero, so the tests can expect exact numbers of lookups
    // and hits.
    ClearImageCache();
    saved_budget_ = ImageCacheStats().budget;
  }
  void TearDown() override {
    ClearImageCache();
    // Some tests shrink the budget to a few kilobytes or less, which would otherwise carry over to
    // the next test.
    SetImageCacheBudget(saved_budget_);
    app_fixture_t::TearDown();
  }
  // A PNG whose BMP re-encoding is 138 + width * height * 4 bytes (32-bit with alpha).
  std::string png(const std::string& name, uint32_t width, uint32_t height, uint32_t argb = 0x80336699) {
    // Widening `width` first makes the multiplication run in size_t, not in 32 bits.
    std::vector<uint32_t> pixels(size_t{width} * height, argb);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(test_support::encode_png(pixels.data(), width, height, &bytes));
    return write_file(name, bytes);
  }
  int32_t saved_budget_ = 0;
};

TEST_F(ImageCacheTest, ACachedLoadGivesABmpOfTheSamePixelsAndHitsInAnyLetterCase) {
  const std::string path = png("Picture.png", 8, 4);
  image_bytes_t first = LoadImageBytes(path.c_str(), true);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first.from_cache());
  // Stops the test before the comparison below can read past a shorter buffer.
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(std::memcmp(first.data(), "BM", 2), 0);
  test_support::decoded_picture_t picture;
  std::string error;
  ASSERT_TRUE(test_support::decode_picture(first.data(), first.size(), &picture, &error)) << error;
  EXPECT_EQ(picture.width, 8u);
  EXPECT_EQ(picture.height, 4u);
  std::vector<uint32_t> argb;
  ASSERT_TRUE(test_support::argb_pixels(picture.format, picture.width, picture.height, picture.pitch,
                                        picture.bits.data(), &argb));
  // The alpha byte 0x80 must survive the re-encoding along with the colour.
  EXPECT_EQ(argb[0], 0x80336699u);

  std::string upper = path;
  // Only the part after the last slash changes, so Picture.png becomes PICTURE.PNG while the
  // folder keeps its case.
  for (size_t i = upper.rfind('/') + 1; i < upper.size(); ++i)
    upper[i] = static_cast<char>(toupper(upper[i]));
  image_bytes_t second = LoadImageBytes(upper.c_str(), true);
  // Equal pointers show that the second holder shares the bytes of the cached entry instead of
  // owning a new conversion.
  EXPECT_EQ(second.data(), first.data());
  const image_cache_stats_t stats = ImageCacheStats();
  EXPECT_EQ(stats.lookups, 2u);
  EXPECT_EQ(stats.hits, 1u);
  EXPECT_EQ(stats.entries, 1u);
  EXPECT_EQ(stats.total_bytes, static_cast<int32_t>(first.size()));
}

TEST_F(ImageCacheTest, TheLeastRecentlyUsedImageGoesFirst) {
  const std::string a = png("a.png", 16, 16), b = png("b.png", 16, 16), c = png("c.png", 16, 16);
  // Each picture has the same size, 138 + 16 * 16 * 4 = 1162 bytes, so a budget of twice that,
  // 2324, holds exactly two. This load also puts `a` in the cache as its oldest entry.
  const int32_t one = static_cast<int32_t>(LoadImageBytes(a.c_str(), true).size());
  SetImageCacheBudget(2 * one);
  LoadImageBytes(b.c_str(), true);
  LoadImageBytes(a.c_str(), true);  // a is now newer than b
  // The third picture would bring the total to 3486 bytes, so one entry must go. That is `b`,
  // because the hit just before renewed `a`; eviction by order of insertion would have dropped
  // `a`.
  LoadImageBytes(c.c_str(), true);
  EXPECT_EQ(ImageCacheStats().entries, 2u);
  EXPECT_EQ(ImageCacheStats().total_bytes, 2 * one);
  // Taken as a base so that the checks below count only the loads that follow, not the earlier hit
  // on `a`.
  const uint32_t hits = ImageCacheStats().hits;
  LoadImageBytes(a.c_str(), true);
  EXPECT_EQ(ImageCacheStats().hits, hits + 1);
  LoadImageBytes(b.c_str(), true);  // evicted: a miss
  EXPECT_EQ(ImageCacheStats().hits, hits + 1);
}

TEST_F(ImageCacheTest, AnImageLargerThanTheBudgetEmptiesTheCacheAndStaysAlone) {
  const std::string small = png("small.png", 4, 4), big = png("big.png", 64, 64);
  // The small picture takes 138 + 4 * 4 * 4 = 202 bytes and fits. The big one takes 138 + 64 * 64
  // * 4 = 16522 and can't fit even in an empty cache, yet it is kept as the only entry, so the
  // total may exceed the budget.
  SetImageCacheBudget(1024);
  LoadImageBytes(small.c_str(), true);
  image_bytes_t held = LoadImageBytes(big.c_str(), true);
  const image_cache_stats_t stats = ImageCacheStats();
  EXPECT_EQ(stats.entries, 1u);
  EXPECT_EQ(stats.total_bytes, static_cast<int32_t>(held.size()));
  EXPECT_GT(stats.total_bytes, 1024);
  // The holder keeps its bytes even when the cache drops them.
  ClearImageCache();
  EXPECT_EQ(std::memcmp(held.data(), "BM", 2), 0);
  // The load counter restarts with the clear, while `held` is still alive.
  EXPECT_EQ(ImageCacheStats().lookups, 0u);
  EXPECT_EQ(ImageCacheStats().total_bytes, 0);
}

TEST_F(ImageCacheTest, DamagedAndUndecodableFilesPassThroughUncached) {
  // Holds the PNG signature, a chunk length of 13 and only the first two letters of the chunk
  // type, so the file looks like a PNG but can't be decoded.
  const std::vector<uint8_t> truncated = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H'};
  const std::string path = write_file("truncated.png", truncated);
  // The second round would count a hit if the first had stored the undecoded bytes.
  for (int round = 0; round < 2; ++round) {
    image_bytes_t bytes = LoadImageBytes(path.c_str(), true);
    ASSERT_TRUE(bytes);
    // A failed conversion is not a failed load: the caller gets the file's own bytes, marked as
    // not from the cache.
    EXPECT_FALSE(bytes.from_cache());
    ASSERT_EQ(bytes.size(), truncated.size());
    EXPECT_EQ(std::memcmp(bytes.data(), truncated.data(), truncated.size()), 0);
  }
  EXPECT_EQ(ImageCacheStats().entries, 0u);
  EXPECT_EQ(ImageCacheStats().hits, 0u);
  cached_image_t out;
  // The converter reports both damaged and null input by returning false, and leaves the output
  // without any BMP bytes.
  EXPECT_FALSE(ConvertImageToBmp(truncated.data(), truncated.size(), &out));
  EXPECT_FALSE(ConvertImageToBmp(nullptr, 0, &out));
  EXPECT_TRUE(out.bmp.empty());
}

TEST_F(ImageCacheTest, AMissingFileGivesAnEmptyHolderAndALogLine) {
  // Must exist before the loads, since it receives only text written while it is alive.
  graphics_test::log_capture_t log;
  image_bytes_t cached = LoadImageBytes("/nonexistent/folder/none.png", true);
  EXPECT_FALSE(cached);
  EXPECT_EQ(cached.size(), 0u);
  // The uncached path must fail in the same way as the cached one. The check below needs the file
  // name to appear at least once in the output of the two loads together.
  image_bytes_t plain = LoadImageBytes("/nonexistent/folder/none.png", false);
  EXPECT_FALSE(plain);
  EXPECT_TRUE(log.contains("none.png"));
}

TEST_F(ImageCacheTest, WithoutTheCacheFlagTheFileIsReadAsItIs) {
  const std::string path = png("plain.png", 4, 4);
  image_bytes_t bytes = LoadImageBytes(path.c_str(), false);
  ASSERT_TRUE(bytes);
  EXPECT_FALSE(bytes.from_cache());
  // The PNG signature is still there, so no re-encoding to BMP took place.
  EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG", 4), 0);
  // A load without the flag doesn't even count as a lookup, so it leaves the hit statistics alone.
  EXPECT_EQ(ImageCacheStats().lookups, 0u);
}

TEST_F(ImageCacheTest, SuspensionTurnsTheCacheOffForTheTextureLoaders) {
  EXPECT_FALSE(ImageCacheSuspended());
  SetImageCacheSuspended(true);
  EXPECT_FALSE(ImageCacheActive());
  // The flag is global and clearing the cache is not relied on to reset it, so the test turns it
  // off itself.
  SetImageCacheSuspended(false);
}

}  // namespace

namespace image_cache_test {

TEST_F(ImageCacheTest, DoubleByteNamesDifferingInATrailByteAreDifferentEntries) {
  // 0x83 0x41 and 0x83 0x61 are two katakana whose trail bytes are 'A' and 'a'.
  const std::string first_name = "\x83\x41.png", second_name = "\x83\x61.png";
  // The files are created under UTF-8 names, but the loads below pass the code page 932 bytes, so
  // the loader has to convert the name to find them.
  const std::string first = png(platform::cp932_to_utf8(first_name), 4, 4, 0xFF0000FF);
  const std::string second = png(platform::cp932_to_utf8(second_name), 4, 4, 0xFF00FF00);
  // The folder ends with its slash, ready for the double-byte names to be appended.
  const std::string folder = first.substr(0, first.rfind('/') + 1);
  image_bytes_t a = LoadImageBytes((folder + first_name).c_str(), true);
  image_bytes_t b = LoadImageBytes((folder + second_name).c_str(), true);
  ASSERT_TRUE(a && b);
  // Folding case byte by byte would turn the trail byte 0x61 into 0x41 and make the two names one
  // key. The second load would then be a hit on the wrong picture, with one entry instead of two.
  EXPECT_EQ(ImageCacheStats().entries, 2u);
  EXPECT_EQ(ImageCacheStats().hits, 0u);
  EXPECT_NE(a.data(), b.data());
}

}  // namespace

namespace image_cache_test {

struct png_chunk_t {
  // Must point at four characters at least, since exactly four are copied into the file.
  const char* type;
  std::vector<uint8_t> data;
};

// A PNG of any colour type and depth, written plainly: the chunks of
// `before_data` (a palette, a transparency chunk), then one IDAT chunk of
// unfiltered rows. `samples` holds each row's samples, 16-bit ones big-endian.
std::vector<uint8_t> plain_png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour,
                               const std::vector<uint8_t>& samples,
                               const std::vector<png_chunk_t>& before_data = {}) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // PNG stores its integers with the highest byte first, so 13 is written as 0, 0, 0, 13.
  auto u32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int shift = 24; shift >= 0; shift -= 8) v.push_back(static_cast<uint8_t>(x >> shift));
  };
  // Writes length, type, data and checksum. The length counts the data alone, while the CRC covers
  // type and data, which is why `start` is taken after the length has been written.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    u32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    u32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
  };
  std::vector<uint8_t> header;
  u32(header, width);
  u32(header, height);
  // After depth and colour type come the compression, filter and interlace methods, all zero:
  // deflate, the standard filter set and no interlacing.
  header.insert(header.end(), {depth, colour, 0, 0, 0});
  chunk("IHDR", header);
  for (const png_chunk_t& extra : before_data) chunk(extra.type, extra.data);
  // The row length in bytes follows from the sample count, so `height` must not be zero and must
  // divide it evenly. Twelve 16-bit RGBA pixels are 96 bytes, which gives 32 for each of three
  // rows.
  const size_t row = samples.size() / height;
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < height; ++y) {
    // Each row starts with a filter type byte, and 0 means that the samples follow unchanged.
    raw.push_back(0);
    raw.insert(raw.end(), samples.begin() + y * row, samples.begin() + (y + 1) * row);
  }
  // compressBound gives the worst-case size for the buffer. compress then overwrites `packed_size`
  // with the real length, and without the resize below the chunk would carry unused bytes after
  // the stream.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packed_size);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

// The defaults stay in place when a load gives no surface, so such a load shows up as an unknown
// format with no pixels.
struct loaded_texture_t {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  std::vector<uint32_t> argb;
};

// The two file loaders, each in a new record.
enum class loader_t { plain, cube };

class ImageCacheTextureTest : public ImageCacheTest {
 protected:
  void TearDown() override {
    // `load` changes this global setting each time it runs, so it is restored before the base
    // class clears up.
    EnableImageCache = saved_setting_;
    ImageCacheTest::TearDown();
  }

  // A texture made by a file loader with the cache setting on or off, in the
  // file's own format: its format and its (first face's) pixels as ARGB.
  loaded_texture_t load(const std::string& path, loader_t loader, bool cache_on) {
    EnableImageCache = cache_on ? 1 : 0;
    loaded_texture_t out;
    D3DTexture* record = nullptr;
    // The no-share flag makes each plain load build its own record. A texture shared with an
    // earlier load would prove nothing about the path through the cache.
    const HRESULT hr = loader == loader_t::plain
                           ? LoadD3DTexture(path.c_str(), &record, kLoadTextureNoShare, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, 1, 1)
                           : LoadD3DCubeTexture(path.c_str(), &record, 1, 1);
    EXPECT_EQ(hr, D3D_OK);
    // EXPECT lets the function go on after a failure, so a null record has to be caught here.
    if (!record) return out;
    IDirect3DSurface9* surface = nullptr;
    if (record->texture && loader == loader_t::plain)
      static_cast<IDirect3DTexture9*>(record->texture)->GetSurfaceLevel(0, &surface);
    else if (record->texture)
      static_cast<IDirect3DCubeTexture9*>(record->texture)->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0,
                                                                               &surface);
    EXPECT_NE(surface, nullptr);
    if (surface) {
      D3DSURFACE_DESC desc;
      surface->GetDesc(&desc);
      out.format = desc.Format;
      D3DLOCKED_RECT locked{};
      // Only the used part of the surface is locked and compared, so any area of the texture
      // outside the picture has no effect on the result.
      const RECT picture = {0, 0, record->used_width, record->used_height};
      EXPECT_EQ(surface->LockRect(&locked, &picture, D3DLOCK_READONLY), D3D_OK);
      EXPECT_TRUE(test_support::argb_pixels(desc.Format, static_cast<uint32_t>(record->used_width),
                                            static_cast<uint32_t>(record->used_height),
                                            static_cast<size_t>(locked.Pitch), locked.pBits, &out.argb));
      surface->UnlockRect();
      // Getting the surface added a reference, which is given back before the record itself is
      // released.
      surface->Release();
    }
    record->Release();
    return out;
  }

  // Read when the fixture is constructed, before `load` can change the setting.
  int32_t saved_setting_ = EnableImageCache;
};

// Every kind of picture gives the texture loaders the same format and the same
// pixels with the cache off, on a first load through the cache and on a second
// load from the filled cache.
TEST_F(ImageCacheTextureTest, APictureLoadsInTheSameFormatAndPixelsWithTheCacheOnAndOff) {
  open(true);
  struct case_t {
    const char* name;
    std::vector<uint8_t> png;
    D3DFORMAT format;
    // A plain function pointer, so the lambdas in the table can't capture anything. The palettes
    // they read are static constexpr for that reason.
    uint32_t (*pixel)(uint32_t i);  // the ARGB value of pixel i
  };
  // Twelve pixels (4 × 3) of each kind; palette pictures use the four
  // entries below in turn.
  const std::vector<uint8_t> palette = {200, 10, 20, 30, 40, 250, 0, 0, 0, 255, 255, 255};
  const std::vector<uint8_t> palette_alpha = {255, 128, 0, 64};
  std::vector<uint8_t> indices, grey_alpha, grey, rgba16, rgba, rgb;
  // The factors keep each sample within a byte: at i = 11, `v` is 220 and the alpha value i * 23
  // is 253.
  for (uint32_t i = 0; i < 12; ++i) {
    const auto v = static_cast<uint8_t>(i * 20);
    indices.push_back(static_cast<uint8_t>(i % 4));
    grey_alpha.insert(grey_alpha.end(), {v, static_cast<uint8_t>(255 - v)});
    grey.push_back(v);
    // Each 16-bit sample is a high byte followed by a low byte. The low bytes 0x12, 0x34, 0x56 and
    // 0x78 are there to be dropped: the expected pixels use the high bytes alone.
    rgba16.insert(rgba16.end(), {v, 0x12, 40, 0x34, static_cast<uint8_t>(255 - v), 0x56,
                                 static_cast<uint8_t>(i * 23), 0x78});
    rgba.insert(rgba.end(), {v, 40, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i * 23)});
    rgb.insert(rgb.end(), {v, 40, static_cast<uint8_t>(255 - v)});
  }
  // The same entries as the byte lists above, packed for comparison: 200, 10, 20 becomes 0xC80A14.
  // Alpha is kept in a separate table, as PNG keeps it in a separate chunk.
  static constexpr uint32_t kPalette[4] = {0xC80A14, 0x1E28FA, 0x000000, 0xFFFFFF};
  static constexpr uint32_t kPaletteAlpha[4] = {0xFF, 0x80, 0x00, 0x40};
  // Each row pairs a PNG with the format and pixels it must load as. For grey with alpha, pixel 1
  // has grey 20 and alpha 235, which gives 0xEB141414; pictures without alpha expect 0xFF in the
  // top byte.
  const case_t cases[] = {
      {"opaque palette", plain_png(4, 3, 8, 3, indices, {{"PLTE", palette}}), D3DFMT_X8R8G8B8,
       [](uint32_t i) { return 0xFF000000u | kPalette[i % 4]; }},
      {"palette with transparency", plain_png(4, 3, 8, 3, indices, {{"PLTE", palette}, {"tRNS", palette_alpha}}),
       D3DFMT_A8R8G8B8, [](uint32_t i) { return kPaletteAlpha[i % 4] << 24 | kPalette[i % 4]; }},
      {"grey with alpha", plain_png(4, 3, 8, 4, grey_alpha), D3DFMT_A8L8,
       [](uint32_t i) { return (255 - i * 20) << 24 | (i * 20) * 0x010101u; }},
      {"grey", plain_png(4, 3, 8, 0, grey), D3DFMT_L8, [](uint32_t i) { return 0xFF000000u | (i * 20) * 0x010101u; }},
      {"16-bit colour with alpha", plain_png(4, 3, 16, 6, rgba16), D3DFMT_A16B16G16R16,
       [](uint32_t i) { return (i * 23) << 24 | (i * 20) << 16 | 40 << 8 | (255 - i * 20); }},
      {"colour with alpha", plain_png(4, 3, 8, 6, rgba), D3DFMT_A8R8G8B8,
       [](uint32_t i) { return (i * 23) << 24 | (i * 20) << 16 | 40 << 8 | (255 - i * 20); }},
      {"opaque colour", plain_png(4, 3, 8, 2, rgb), D3DFMT_X8R8G8B8,
       [](uint32_t i) { return 0xFF000000u | (i * 20) << 16 | 40 << 8 | (255 - i * 20); }},
  };
  for (const case_t& c : cases) {
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 12; ++i) expected.push_back(c.pixel(i));
    const std::string path = write_file(std::string(c.name) + ".png", c.png);
    for (const loader_t loader : {loader_t::plain, loader_t::cube}) {
      SCOPED_TRACE(std::string(c.name) + (loader == loader_t::cube ? " (cube)" : ""));
      // Each loader starts from an empty cache with zeroed counters. Otherwise the cube loader
      // would find the picture left by the plain one and the hit count below would not be 1.
      ClearImageCache();
      const loaded_texture_t off = load(path, loader, false);
      // With the setting off, the load must not fill the cache, so the next load is a true first
      // one.
      EXPECT_EQ(ImageCacheStats().entries, 0u);
      const loaded_texture_t first = load(path, loader, true);
      const loaded_texture_t second = load(path, loader, true);
      EXPECT_EQ(ImageCacheStats().hits, 1u);  // the second load came from the cache
      EXPECT_EQ(off.format, c.format);
      EXPECT_EQ(first.format, c.format);
      EXPECT_EQ(second.format, c.format);
      // Only the plain loader is checked against the computed pixels. For the cube loader the
      // uncached load is the reference, and the two cached loads must match it.
      if (loader == loader_t::plain) {
        EXPECT_EQ(off.argb, expected);
      }
      EXPECT_EQ(first.argb, off.argb);
      EXPECT_EQ(second.argb, off.argb);
    }
  }
}

}  // namespace
