// Fixed-function programs are kept as the driver's program binaries in the
// user's cache folder: a later device links them from there and draws the
// same pixels; a damaged or foreign file is set aside and the program is
// compiled and stored again.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "d3d9_fixture.h"
#include "platform/d3d9/program_binary_counts.h"

namespace d3d9_test {
namespace program_binaries_test {

namespace fs = std::filesystem;

class ProgramBinaries : public device_fixture_t {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/program-binaries-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    cache_ = pattern;
    const char* before = std::getenv("XDG_CACHE_HOME");
    had_cache_ = before != nullptr;
    if (had_cache_) kept_cache_ = before;
    setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
  }
  void TearDown() override {
    device_fixture_t::TearDown();
    if (had_cache_)
      setenv("XDG_CACHE_HOME", kept_cache_.c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
    std::error_code ignored;
    fs::remove_all(cache_, ignored);
  }

  // A fresh device draws a frame that takes two fixed-function programs
  // (vertex colour alone, then times a texture); its pixels.
  std::vector<D3DCOLOR> draw_frame_on_new_device() {
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
      device_ = nullptr;
      d3d_->Release();
      d3d_ = nullptr;
      window_.reset();
    }
    open();
    screen_space_states();
    IDirect3DTexture9* texture = make_texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    EXPECT_NE(texture, nullptr);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    draw_quad(4, 4, 28, 28, 0xFF8040C0);
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    draw_quad(32, 32, 60, 60, 0xFFFFFFFF);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    std::vector<D3DCOLOR> pixels = read_pixels();
    device_->SetTexture(0, nullptr);
    if (texture) texture->Release();
    return pixels;
  }

  // The store's files (the driver may keep a cache of its own beside it).
  std::vector<fs::path> stored_files() const {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(cache_ + "/KestimarWorks/gl-programs", error))
      if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
  }

  std::string cache_;
  std::string kept_cache_;
  bool had_cache_ = false;
};

TEST_F(ProgramBinaries, ALaterDeviceLinksTheStoredProgramsAndDrawsTheSamePixels) {
  const std::vector<D3DCOLOR> compiled = draw_frame_on_new_device();
  EXPECT_EQ(platform::d3d9::gl_programs_from_binaries(device_), 0u);
  const uint64_t stored = platform::d3d9::gl_program_binaries_stored(device_);
  if (stored == 0) GTEST_SKIP() << "the driver offers no program binary format";
  EXPECT_GE(stored, 2u);
  EXPECT_EQ(stored_files().size(), stored);

  const std::vector<D3DCOLOR> linked = draw_frame_on_new_device();
  EXPECT_EQ(platform::d3d9::gl_programs_from_binaries(device_), stored);
  EXPECT_EQ(platform::d3d9::gl_program_binaries_stored(device_), 0u);
  EXPECT_EQ(linked, compiled);
  EXPECT_TRUE(near_color(at(linked, 10, 10), 0xFF8040C0));
}

TEST_F(ProgramBinaries, DamagedOrForeignFilesAreCompiledAgainAndReplaced) {
  const std::vector<D3DCOLOR> compiled = draw_frame_on_new_device();
  if (platform::d3d9::gl_program_binaries_stored(device_) == 0)
    GTEST_SKIP() << "the driver offers no program binary format";
  std::vector<fs::path> files = stored_files();
  ASSERT_GE(files.size(), 2u);
  // One cut short, one holding another program's binary under its name.
  fs::resize_file(files[0], fs::file_size(files[0]) / 2);
  fs::copy_file(files[1], files[0].string() + ".other");
  fs::copy_file(files[0], files[1], fs::copy_options::overwrite_existing);
  fs::rename(files[0].string() + ".other", files[0]);
  const std::vector<D3DCOLOR> again = draw_frame_on_new_device();
  EXPECT_EQ(again, compiled);
  EXPECT_EQ(platform::d3d9::gl_programs_from_binaries(device_), files.size() - 2);
  EXPECT_EQ(platform::d3d9::gl_program_binaries_stored(device_), 2u);

  // Stored anew: the next device links both.
  draw_frame_on_new_device();
  EXPECT_EQ(platform::d3d9::gl_programs_from_binaries(device_), files.size());
}

TEST_F(ProgramBinaries, ABinaryChangedOnDiskNeverReachesTheDriver) {
  const std::vector<D3DCOLOR> compiled = draw_frame_on_new_device();
  if (platform::d3d9::gl_program_binaries_stored(device_) == 0)
    GTEST_SKIP() << "the driver offers no program binary format";
  const std::vector<fs::path> files = stored_files();
  ASSERT_FALSE(files.empty());
  // One byte of the binary itself, past the 24-byte header, turned over.
  {
    std::fstream file(files[0], std::ios::in | std::ios::out | std::ios::binary);
    const std::streamoff at = 24 + static_cast<std::streamoff>((fs::file_size(files[0]) - 24) / 2);
    file.seekg(at);
    const char byte = static_cast<char>(file.get() ^ 0x5A);
    file.seekp(at);
    file.put(byte);
  }
  EXPECT_EQ(draw_frame_on_new_device(), compiled);
  EXPECT_EQ(platform::d3d9::gl_programs_from_binaries(device_), files.size() - 1);
  EXPECT_EQ(platform::d3d9::gl_program_binaries_stored(device_), 1u);
}

}  // namespace program_binaries_test
}  // namespace d3d9_test
