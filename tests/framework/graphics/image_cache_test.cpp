#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/graphics/image_cache.h"
#include "graphics_fixture.h"
#include "platform/d3dx9/image_codec.h"
#include "platform/d3dx9/pixel_copy.h"
#include "platform/text_codec.h"

namespace {

constexpr uint64_t kGiB = 1024ull * 1024 * 1024;
constexpr int32_t kMiB = 1024 * 1024;

TEST(image_cache_budget, follows_address_space_and_physical_memory) {
  struct case_t {
    uint64_t address_space, physical;
    int32_t budget;
  };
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

class image_cache_test : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override {
    ClearImageCache();
    saved_budget_ = ImageCacheStats().budget;
  }
  void TearDown() override {
    ClearImageCache();
    SetImageCacheBudget(saved_budget_);
    app_fixture_t::TearDown();
  }
  // A PNG whose BMP re-encoding is 54 + width * height * 4 bytes (32-bit with alpha).
  std::string png(const std::string& name, uint32_t width, uint32_t height, uint32_t argb = 0x80336699) {
    std::vector<uint32_t> pixels(size_t{width} * height, argb);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::d3dx9::EncodeImage(D3DXIFF_PNG, pixels.data(), width, height, true, &bytes));
    return write_file(name, bytes);
  }
  int32_t saved_budget_ = 0;
};

TEST_F(image_cache_test, a_cached_load_gives_a_bmp_of_the_same_pixels_and_hits_in_any_letter_case) {
  const std::string path = png("Picture.png", 8, 4);
  image_bytes_t first = LoadImageBytes(path.c_str(), true);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first.from_cache());
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(std::memcmp(first.data(), "BM", 2), 0);
  platform::d3dx9::decoded_image_t image;
  const char* error = nullptr;
  ASSERT_TRUE(platform::d3dx9::DecodeImage(first.data(), first.size(), &image, &error)) << error;
  EXPECT_EQ(image.info.Width, 8u);
  EXPECT_EQ(image.info.Height, 4u);
  std::vector<uint32_t> argb;
  ASSERT_TRUE(platform::d3dx9::ReadArgb(*image.surface(0, 0), RECT{0, 0, 8, 4}, &argb));
  EXPECT_EQ(argb[0], 0x80336699u);

  std::string upper = path;
  for (size_t i = upper.rfind('/') + 1; i < upper.size(); ++i)
    upper[i] = static_cast<char>(toupper(upper[i]));
  image_bytes_t second = LoadImageBytes(upper.c_str(), true);
  EXPECT_EQ(second.data(), first.data());
  const image_cache_stats_t stats = ImageCacheStats();
  EXPECT_EQ(stats.lookups, 2u);
  EXPECT_EQ(stats.hits, 1u);
  EXPECT_EQ(stats.entries, 1u);
  EXPECT_EQ(stats.total_bytes, static_cast<int32_t>(first.size()));
}

TEST_F(image_cache_test, the_least_recently_used_image_goes_first) {
  const std::string a = png("a.png", 16, 16), b = png("b.png", 16, 16), c = png("c.png", 16, 16);
  const int32_t one = static_cast<int32_t>(LoadImageBytes(a.c_str(), true).size());
  SetImageCacheBudget(2 * one);
  LoadImageBytes(b.c_str(), true);
  LoadImageBytes(a.c_str(), true);  // a is now newer than b
  LoadImageBytes(c.c_str(), true);
  EXPECT_EQ(ImageCacheStats().entries, 2u);
  EXPECT_EQ(ImageCacheStats().total_bytes, 2 * one);
  const uint32_t hits = ImageCacheStats().hits;
  LoadImageBytes(a.c_str(), true);
  EXPECT_EQ(ImageCacheStats().hits, hits + 1);
  LoadImageBytes(b.c_str(), true);  // evicted: a miss
  EXPECT_EQ(ImageCacheStats().hits, hits + 1);
}

TEST_F(image_cache_test, an_image_larger_than_the_budget_empties_the_cache_and_stays_alone) {
  const std::string small = png("small.png", 4, 4), big = png("big.png", 64, 64);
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
  EXPECT_EQ(ImageCacheStats().lookups, 0u);
  EXPECT_EQ(ImageCacheStats().total_bytes, 0);
}

TEST_F(image_cache_test, damaged_and_undecodable_files_pass_through_uncached) {
  const std::vector<uint8_t> truncated = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H'};
  const std::string path = write_file("truncated.png", truncated);
  for (int round = 0; round < 2; ++round) {
    image_bytes_t bytes = LoadImageBytes(path.c_str(), true);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bytes.from_cache());
    ASSERT_EQ(bytes.size(), truncated.size());
    EXPECT_EQ(std::memcmp(bytes.data(), truncated.data(), truncated.size()), 0);
  }
  EXPECT_EQ(ImageCacheStats().entries, 0u);
  EXPECT_EQ(ImageCacheStats().hits, 0u);
  std::vector<uint8_t> out;
  EXPECT_FALSE(ConvertImageToBmp(truncated.data(), truncated.size(), &out));
  EXPECT_FALSE(ConvertImageToBmp(nullptr, 0, &out));
  EXPECT_TRUE(out.empty());
}

TEST_F(image_cache_test, a_missing_file_gives_an_empty_holder_and_a_log_line) {
  graphics_test::log_capture_t log;
  image_bytes_t cached = LoadImageBytes("/nonexistent/folder/none.png", true);
  EXPECT_FALSE(cached);
  EXPECT_EQ(cached.size(), 0u);
  image_bytes_t plain = LoadImageBytes("/nonexistent/folder/none.png", false);
  EXPECT_FALSE(plain);
  EXPECT_TRUE(log.contains("none.png"));
}

TEST_F(image_cache_test, without_the_cache_flag_the_file_is_read_as_it_is) {
  const std::string path = png("plain.png", 4, 4);
  image_bytes_t bytes = LoadImageBytes(path.c_str(), false);
  ASSERT_TRUE(bytes);
  EXPECT_FALSE(bytes.from_cache());
  EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG", 4), 0);
  EXPECT_EQ(ImageCacheStats().lookups, 0u);
}

TEST_F(image_cache_test, suspension_turns_the_cache_off_for_the_texture_loaders) {
  EXPECT_FALSE(ImageCacheSuspended());
  SetImageCacheSuspended(true);
  EXPECT_FALSE(ImageCacheActive());
  SetImageCacheSuspended(false);
}

}  // namespace

namespace {

TEST_F(image_cache_test, double_byte_names_differing_in_a_trail_byte_are_different_entries) {
  // 0x83 0x41 and 0x83 0x61 are two katakana whose trail bytes are 'A' and 'a'.
  const std::string first_name = "\x83\x41.png", second_name = "\x83\x61.png";
  const std::string first = png(platform::cp932_to_utf8(first_name), 4, 4, 0xFF0000FF);
  const std::string second = png(platform::cp932_to_utf8(second_name), 4, 4, 0xFF00FF00);
  const std::string folder = first.substr(0, first.rfind('/') + 1);
  image_bytes_t a = LoadImageBytes((folder + first_name).c_str(), true);
  image_bytes_t b = LoadImageBytes((folder + second_name).c_str(), true);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(ImageCacheStats().entries, 2u);
  EXPECT_EQ(ImageCacheStats().hits, 0u);
  EXPECT_NE(a.data(), b.data());
}

}  // namespace
