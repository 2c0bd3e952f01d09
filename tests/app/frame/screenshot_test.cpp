/*
 * Draws a known frame, saves it through SaveScreenshot and decodes the file again to prove that
 * the scene alone was stored, in the format asked for. Other tests cover how the file is named,
 * what happens to a path given by the caller, and what a failed save leaves behind. The format is
 * passed through the global AppSettings.CaptureFormat, not as an argument, so it must be set
 * before a save. A save also needs the device that draw_known_frame opens. Paths go to
 * SaveScreenshot in the game's form and are converted before the tests touch the disk.
 */
#include "app/frame/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "../../framework/graphics/graphics_fixture.h"
#include "app/app_globals.h"
#include "app/window/main_window.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "plib/resource_path.h"
#include "support/scoped_home.h"

namespace screenshot_test {

// Any two of these four opaque colours differ by 255 in at least one of red, green and blue, so a
// JPEG tolerance of 24 cannot confuse them.
constexpr D3DCOLOR kBar = 0xFFFF0000u;
constexpr D3DCOLOR kScene = 0xFF0000FFu;
constexpr D3DCOLOR kMarkTopLeft = 0xFF00FF00u;
constexpr D3DCOLOR kMarkBottomRight = 0xFFFFFFFFu;

TEST(ScreenshotName, FormatsPickExtensionsAndTheTimeNamesTheFile) {
  // Codes without an extension of their own give a lone dot, not an empty string.
  const std::pair<DWORD, const wchar_t*> extensions[] = {
      {0, L".bmp"}, {1, L".jpg"}, {2, L"."}, {3, L".png"}, {4, L".dds"}, {5, L"."}, {6, L".dib"}, {99, L"."},
  };
  for (const auto& [format, extension] : extensions)
    EXPECT_STREQ(CaptureExtension(format), extension) << format;

  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024. With every field
  // padded to two digits the name becomes 240302_130509.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 2;
  t.tm_hour = 13;
  t.tm_min = 5;
  t.tm_sec = 9;
  EXPECT_EQ(ScreenshotPathFor(L"C:\\user\\ss", t) + CaptureExtension(1), L"C:\\user\\ss\\240302_130509.jpg");
  // The other end of the ranges: month 11 must print as 12, and the year keeps its last two
  // digits, 99. No extension is part of this result; the caller adds it.
  t.tm_year = 1999 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 58;
  EXPECT_EQ(ScreenshotPathFor(L"ss", t), L"ss\\991231_235958");
}

class ScreenshotTest : public graphics_test::app_fixture_t {
 protected:
  // home_ is a member, so it already exists when the folder tables are set here.
  void SetUp() override { SetFolderTables(L"KestimarWorks\\ostrawen_9_trial"); }
  void TearDown() override {
    ResetAppGlobals();
    graphics_test::app_fixture_t::TearDown();
  }

  // A 320 x 240 back buffer: red letterbox bars around a blue 320 x 180 scene
  // with a green mark at its top-left and a white one at its bottom-right.
  void draw_known_frame() {
    open(false, 320, 240);
    // A 16:9 scene 320 wide is 180 high, which leaves (240 - 180) / 2 = 30 rows for each bar. A
    // failed ASSERT in this helper leaves the helper only; the calling test goes on.
    ASSERT_EQ(SceneRect.top, 30);
    ASSERT_EQ(SceneRect.bottom, 210);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    // The right and bottom edges are exclusive, so both marks are 16 x 16. In the saved picture
    // rows start at the scene's top: the lower mark moves from rows 194-209 to 164-179.
    const RECT all{0, 0, 320, 240}, top_left{0, 30, 16, 46}, bottom_right{304, 194, 320, 210};
    // Each fill paints over the one before, so the order must be bars, scene, marks.
    EXPECT_EQ(device_->ColorFill(back, &all, kBar), D3D_OK);
    EXPECT_EQ(device_->ColorFill(back, &SceneRect, kScene), D3D_OK);
    EXPECT_EQ(device_->ColorFill(back, &top_left, kMarkTopLeft), D3D_OK);
    EXPECT_EQ(device_->ColorFill(back, &bottom_right, kMarkBottomRight), D3D_OK);
    // GetBackBuffer added a reference, which has to be given back.
    back->Release();
  }

  struct picture_t {
    UINT width = 0, height = 0;
    // The format found in the file's content, whatever its extension says.
    D3DXIMAGE_FILEFORMAT format{};
    std::vector<D3DCOLOR> pixels;
    // Rows are stored one after another without padding. There is no range check, so a test must
    // assert width and height before it reads a pixel.
    D3DCOLOR at(UINT x, UINT y) const { return pixels[y * width + x]; }
  };

  // Decodes a picture file through the D3DX loader into ARGB pixels.
  picture_t read_picture(const std::wstring& game_path) {
    picture_t picture;
    const std::string os_path = platform::os_path_from_game(game_path);
    std::ifstream in(os_path, std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info), D3D_OK)
        << os_path;
    // An empty picture goes back, so the caller's size check fails before a pixel is read.
    if (info.Width == 0) return picture;
    IDirect3DSurface9* surface = nullptr;
    // One fixed 32-bit format makes each texel a D3DCOLOR whichever file format was read, and
    // system memory lets the CPU lock the surface.
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(info.Width, info.Height, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_SYSTEMMEM, &surface, nullptr),
              D3D_OK);
    // The surface has the picture's own size, so no scaling is needed, and a colour key of 0 turns
    // keying off. The pixels arrive unaltered.
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes.data(),
                                              static_cast<UINT>(bytes.size()), nullptr, D3DX_FILTER_NONE, 0,
                                              nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    picture.width = info.Width;
    picture.height = info.Height;
    picture.format = info.ImageFileFormat;
    picture.pixels.resize(size_t{info.Width} * info.Height);
    // Pitch is in bytes and may be larger than width * 4, so each row is reached by byte offset
    // before it is read as colours.
    for (UINT y = 0; y < info.Height; ++y)
      for (UINT x = 0; x < info.Width; ++x)
        picture.pixels[y * info.Width + x] = reinterpret_cast<const D3DCOLOR*>(
            static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
    surface->UnlockRect();
    surface->Release();
    return picture;
  }

  static std::string read_bytes(const std::filesystem::path& path) { return scoped_home_t::read_file(path); }

  scoped_home_t home_;
};

// JPEG is lossy: each channel within 24.
::testing::AssertionResult near(D3DCOLOR actual, D3DCOLOR expected, int tolerance) {
  // Blue, green and red are compared; alpha, at shift 24, is left out because JPEG does not store
  // it.
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF),
              e = static_cast<int>((expected >> shift) & 0xFF);
    // The limit itself passes: with 24, 0xE7 is near 0xFF but 0xE6 is not. A tolerance of 0
    // demands equality.
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(ScreenshotTest, EachFormatHoldsTheSceneWithoutTheLetterboxBars) {
  draw_known_frame();
  struct case_t {
    DWORD format;
    D3DXIMAGE_FILEFORMAT file_format;
    const wchar_t* extension;
    int tolerance;
  };
  // Code 6 writes ordinary BMP content under another extension, so its expected file format equals
  // that of code 0.
  const case_t cases[] = {
      {0, D3DXIFF_BMP, L".bmp", 0}, {1, D3DXIFF_JPG, L".jpg", 24}, {3, D3DXIFF_PNG, L".png", 0},
      {4, D3DXIFF_DDS, L".dds", 0}, {6, D3DXIFF_BMP, L".dib", 0},
  };
  const std::wregex name(L".*\\\\ss\\\\[0-9]{6}_[0-9]{6}\\..*");
  for (const case_t& c : cases) {
    AppSettings.CaptureFormat = static_cast<int32_t>(c.format);
    // The buffer must start empty in every round: a path left from the previous save would be
    // taken as the caller's choice. On success it holds the generated path.
    std::vector<wchar_t> buffer(kScreenshotPathChars, L'\0');
    ASSERT_TRUE(SaveScreenshot(buffer.data())) << c.format;
    const std::wstring path(buffer.data());
    EXPECT_TRUE(std::regex_match(path, name)) << c.format;
    // Without this check a shorter path would make the subtraction below wrap around.
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(path.substr(path.size() - 4), c.extension);
    EXPECT_EQ(std::filesystem::path(platform::os_path_from_game(path)).parent_path(),
              home_.user_folder() / "ss");

    const picture_t picture = read_picture(path);
    EXPECT_EQ(picture.format, c.file_format) << c.format;
    // 180 rows, not 240: the bars are cut off. The points read below lie at least four pixels
    // inside their marks, away from the edges that JPEG blurs.
    ASSERT_EQ(picture.width, 320u) << c.format;
    ASSERT_EQ(picture.height, 180u) << c.format;
    EXPECT_TRUE(near(picture.at(4, 4), kMarkTopLeft, c.tolerance)) << c.format;
    EXPECT_TRUE(near(picture.at(160, 90), kScene, c.tolerance)) << c.format;
    EXPECT_TRUE(near(picture.at(315, 175), kMarkBottomRight, c.tolerance)) << c.format;
    EXPECT_TRUE(near(picture.at(160, 0), kScene, c.tolerance)) << "first row is scene, not bar: " << c.format;
    EXPECT_TRUE(near(picture.at(160, 179), kScene, c.tolerance)) << "last row: " << c.format;
  }
}

TEST_F(ScreenshotTest, AGivenPathIsUsedAsItIsAndGetsAnExtensionOnlyWhenItHasNone) {
  draw_known_frame();
  AppSettings.CaptureFormat = 3;
  const std::wstring folder = platform::game_path_from_os((home_.path() / "shots" / "deep").string());

  // No extension: the format's is added and the missing folders are made;
  // the caller's buffer keeps what it held.
  std::vector<wchar_t> buffer(kScreenshotPathChars, L'\0');
  const std::wstring bare = folder + L"\\pic";
  // Copying at most size - 1 characters leaves the final zero in place. wcsncpy also fills the
  // rest with zeros, so nothing of an earlier path survives when the buffer is used again.
  std::wcsncpy(buffer.data(), bare.c_str(), buffer.size() - 1);
  ASSERT_TRUE(SaveScreenshot(buffer.data()));
  EXPECT_EQ(std::wstring(buffer.data()), bare);
  // A PNG file starts with one non-text byte followed by "PNG", hence the offset of 1.
  EXPECT_EQ(read_bytes(home_.path() / "shots" / "deep" / "pic.png").substr(1, 3), "PNG");

  // An extension of another format is kept; the content follows the setting.
  const std::wstring named = folder + L"\\pic.bmp";
  std::wcsncpy(buffer.data(), named.c_str(), buffer.size() - 1);
  ASSERT_TRUE(SaveScreenshot(buffer.data()));
  EXPECT_EQ(read_bytes(home_.path() / "shots" / "deep" / "pic.bmp").substr(1, 3), "PNG");

  // A dot in a folder name is not an extension.
  const std::wstring dotted = platform::game_path_from_os((home_.path() / "v1.2").string()) + L"\\shot";
  // A search for the last dot in the whole path would take ".2\shot" for an extension and add
  // none.
  std::wcsncpy(buffer.data(), dotted.c_str(), buffer.size() - 1);
  ASSERT_TRUE(SaveScreenshot(buffer.data()));
  EXPECT_TRUE(std::filesystem::exists(home_.path() / "v1.2" / "shot.png"));

  // No buffer at all: a time-stamped file in "ss".
  ASSERT_TRUE(SaveScreenshot(nullptr));
  size_t saved = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home_.user_folder() / "ss"))
    saved += entry.path().extension() == ".png" ? 1 : 0;
  // The three earlier saves went to folders of their own, so this one file comes from the call
  // without a buffer.
  EXPECT_EQ(saved, 1u);
}

TEST_F(ScreenshotTest, FailuresAreLoggedAndReportedAndLeaveExistingFilesAlone) {
  graphics_test::log_capture_t log;
  std::vector<wchar_t> buffer(kScreenshotPathChars, L'\0');
  EXPECT_FALSE(SaveScreenshot(buffer.data()));  // no device yet
  EXPECT_TRUE(log.contains("SaveScreenshot"));
  // A failed save leaves the buffer empty, so the caller is not handed the name of a file that was
  // never written.
  EXPECT_EQ(buffer[0], L'\0');

  draw_known_frame();
  // A format that cannot be written: the old file keeps its bytes.
  scoped_home_t::write_file(home_.path() / "keep.gif", "old bytes");
  AppSettings.CaptureFormat = 9;
  const std::wstring keep = platform::game_path_from_os((home_.path() / "keep.gif").string());
  // The path has an extension and is used as it stands, which aims the failing save straight at
  // the existing file.
  std::wcsncpy(buffer.data(), keep.c_str(), buffer.size() - 1);
  // The first failure already logged the same word, so the log is cleared to make the next check
  // count.
  log.clear();
  EXPECT_FALSE(SaveScreenshot(buffer.data()));
  EXPECT_TRUE(log.contains("SaveScreenshot"));
  EXPECT_EQ(read_bytes(home_.path() / "keep.gif"), "old bytes");

  // A folder that cannot be made (a file stands in its place).
  AppSettings.CaptureFormat = 3;
  // A regular file cannot hold a subfolder, so making "blocker/sub" must fail.
  scoped_home_t::write_file(home_.path() / "blocker", "x");
  const std::wstring blocked =
      platform::game_path_from_os((home_.path() / "blocker" / "sub").string()) + L"\\a";
  std::wcsncpy(buffer.data(), blocked.c_str(), buffer.size() - 1);
  log.clear();
  EXPECT_FALSE(SaveScreenshot(buffer.data()));
  EXPECT_TRUE(log.contains("SaveScreenshot"));
}

// "Open the image folder": the folder is made when missing and named as the
// desktop's opener needs it (the system's own path, not the game's form).
TEST_F(ScreenshotTest, TheImageFolderIsMadeAndGivenAsTheSystemsPath) {
  const std::filesystem::path expected = home_.user_folder() / "ss";
  // If the folder were there already, the later check could not show that the call made it.
  ASSERT_FALSE(std::filesystem::exists(expected));
  const std::wstring folder = ScreenshotFolder();
  EXPECT_EQ(platform::wide_to_utf8(folder), expected.string());
  EXPECT_TRUE(std::filesystem::is_directory(expected));
  // A second call finds the folder in place and must still succeed with the same path.
  EXPECT_EQ(ScreenshotFolder(), folder);
  // The main window's command opens this folder.
  EXPECT_EQ(DefaultWindowCommandHooks().screenshot_folder, &ScreenshotFolder);
}

}  // namespace
