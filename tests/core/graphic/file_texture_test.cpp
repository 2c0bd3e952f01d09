/*
 * Writes small picture files and drives the texture holders made from them. Making a holder leaves
 * its state at 0; prepare() moves it to 1 with a texture or to -1 without one. Either outcome is
 * final, so a further prepare() neither reloads nor retries.
 */
#include "core/graphic/file_texture.h"

#include <gtest/gtest.h>

#include <vector>

#include "../../framework/graphics/graphics_fixture.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/graphics_settings.h"
#include "support/backend/picture_files.h"

namespace file_texture_test {

using namespace plovik::graphic;

class FileTextureTest : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override { open(); }
  // The first factor is widened to size_t so that the pixel count is not computed in 32 bits. A
  // single colour is enough, since the tests look at levels and pointers, not at pixels.
  std::string write_png(const std::string& name, uint32_t width, uint32_t height) {
    std::vector<uint32_t> argb(size_t{width} * height, 0xFF336699);
    std::vector<uint8_t> png;
    EXPECT_TRUE(test_support::encode_png(argb.data(), width, height, &png));
    return write_file(name, png);
  }
};

// A full chain for 16x16 has 5 levels (16, 8, 4, 2, 1), so a count of 3 shows that the request was
// followed.
TEST_F(FileTextureTest, PrepareLoadsOnceWithTheAskedMipLevels) {
  const std::string path = write_png("ready.png", 16, 16);
  auto texture = make_file_texture(path.c_str(), 3);
  EXPECT_EQ(texture->state, 0);
  texture->prepare();
  ASSERT_EQ(texture->state, 1);
  ASSERT_NE(texture->raw_texture, nullptr);
  EXPECT_EQ(texture->raw_texture, texture->texture->texture2d());
  EXPECT_EQ(texture->raw_texture->GetLevelCount(), 3u);
  // A second texture of the same name shares the cached record.
  auto again = make_file_texture(path.c_str(), 3);
  again->prepare();
  EXPECT_EQ(again->texture.get(), texture->texture.get());
  // A prepared texture is not loaded again.
  D3DTexture* first = texture->texture.get();
  texture->prepare();
  EXPECT_EQ(texture->texture.get(), first);
}

TEST_F(FileTextureTest, MipLevelsAreOneWhileTheSettingIsOff) {
  const std::string path = write_png("flat.png", 16, 16);
  const int32_t saved = MipMap;
  MipMap = 0;
  auto texture = make_file_texture(path.c_str(), 4);
  texture->prepare();
  // The setting is global; it is put back before the assertions, one of which may leave the test
  // early.
  MipMap = saved;
  ASSERT_EQ(texture->state, 1);
  EXPECT_EQ(texture->raw_texture->GetLevelCount(), 1u);
}

TEST_F(FileTextureTest, AMissingOrDamagedFileFailsOnceAndForAll) {
  // Has to exist before the first failing prepare(), and gathers the messages of both failures.
  graphics_test::log_capture_t log;
  auto missing = make_file_texture((folder_.string() + "/missing.png").c_str(), 1);
  missing->prepare();
  EXPECT_EQ(missing->state, -1);
  EXPECT_EQ(missing->texture, nullptr);
  EXPECT_EQ(missing->raw_texture, nullptr);

  const std::string damaged = write_file("damaged.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
  auto broken = make_file_texture(damaged.c_str(), 1);
  broken->prepare();
  EXPECT_EQ(broken->state, -1);
  EXPECT_EQ(broken->raw_texture, nullptr);
  EXPECT_FALSE(log.text().empty());
  // Never retried: the state stays failed even once the file is good.
  write_png("damaged.png", 4, 4);
  broken->prepare();
  EXPECT_EQ(broken->state, -1);
}

}  // namespace
