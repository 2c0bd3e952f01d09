// The sample files start-up and the shell read besides the cursor: the
// unclean-exit notice's text, the news page's background and the screenshot
// sound, read back the way the game reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/sound/wave_data.h"
#include "platform/base/local_heap.h"
#include "platform/base/text_codec.h"
#include "platform/d3dx9/backend/image_codec.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace startup_content_test {

std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::filesystem::path kGame = OSTRAWEN_GAME_FOLDER;

// The notice's edit control shows the bytes up to the first zero as
// Shift-JIS with CR LF line ends; the text names the notice's own buttons.
TEST(StartupContent, TheNoticeTextIsShiftJisWithCrLfLines) {
  const std::vector<uint8_t> bytes = read_bytes(kGame / "doc" / "emergency.txt");
  ASSERT_GT(bytes.size(), 100u);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find('\0'), std::string::npos);
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    ASSERT_GT(at, 0u);
    EXPECT_EQ(text[at - 1], '\r') << "a bare line feed at " << at;
  }
  const std::string utf8 = platform::cp932_to_utf8(text);
  EXPECT_EQ(platform::utf8_to_cp932(utf8), text) << "the bytes are Shift-JIS";
  EXPECT_EQ(utf8.rfind("前回", 0), 0u) << utf8;
  for (const char* button : {"ゲームを起動する", "終了する", "サポートにメールを送る"})
    EXPECT_NE(utf8.find(button), std::string::npos) << button;
  // It points at the kept log, which the notice names below the text.
  EXPECT_NE(utf8.find("ostrawen_9.old.log"), std::string::npos);
}

// The local news page shows the note that fits why it stands in: the
// internet setting off, or a server that could not be reached.
TEST(StartupContent, TheLocalNewsPageTellsAnUnreachableServerFromTheSettingOff) {
  const std::vector<uint8_t> bytes = read_bytes(kGame / "doc" / "index.html");
  const std::string page(bytes.begin(), bytes.end());
  ASSERT_FALSE(page.empty());
  EXPECT_NE(page.find("query.get(\"offline\") === \"unreachable\""), std::string::npos);
  EXPECT_NE(page.find("お知らせのサーバーに接続できませんでした。"), std::string::npos);
  EXPECT_NE(page.find("インターネットに接続する設定にすると"), std::string::npos);
}

// The news page fits this picture's size into its browser area.
TEST(StartupContent, TheNewsBackgroundIsAJpegOfThePageSize) {
  const std::vector<uint8_t> file = read_bytes(kGame / "doc" / "back.jpg");
  ASSERT_GT(file.size(), 2u);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);
  platform::d3dx9::decoded_image_t image;
  const char* error = nullptr;
  ASSERT_TRUE(platform::d3dx9::DecodeImage(file.data(), file.size(), &image, &error)) << error;
  const platform::d3dx9::pixel_box_t* box = image.surface(image.first_face(), 0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->width, 640u);
  EXPECT_EQ(box->height, 400u);
  // Light at the top left, darker blue at the bottom right, as the page.
  auto pixel = [box](uint32_t x, uint32_t y) {
    return box->bits + static_cast<size_t>(y) * box->pitch + x * 4;
  };
  const uint8_t* top_left = pixel(4, 4);
  const uint8_t* bottom_right = pixel(box->width - 5, box->height - 5);
  EXPECT_GT(top_left[0] + top_left[1] + top_left[2], bottom_right[0] + bottom_right[1] + bottom_right[2]);
}

// The screenshot sound decodes as the sound loader decodes it: short, not
// silent, and it fades out instead of stopping on a click.
TEST(StartupContent, TheScreenshotSoundIsAShortPcmWave) {
  const std::vector<uint8_t> file = read_bytes(kGame / "sound" / "se005.wav");
  ASSERT_FALSE(file.empty());
  WAVEFORMATEX format{};
  void* data = nullptr;
  const uint32_t size = DecodeWaveData("se005.wav", file.data(), file.size(), true, &format, &data, 0, 1.0f);
  local_block_t<uint8_t> pcm(static_cast<uint8_t*>(data));
  ASSERT_GT(size, 0u);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(format.wFormatTag, 1);
  EXPECT_EQ(format.nChannels, 1);
  EXPECT_EQ(format.wBitsPerSample, 16);
  const double seconds = static_cast<double>(size) / format.nAvgBytesPerSec;
  EXPECT_GT(seconds, 0.05);
  EXPECT_LT(seconds, 1.0);
  const auto* samples = reinterpret_cast<const int16_t*>(pcm.get());
  const size_t count = size / 2;
  int peak = 0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  EXPECT_GT(peak, 8000);
  EXPECT_LT(std::abs(static_cast<int>(samples[count - 1])), 64);
}

}  // namespace

#endif  // OSTRAWEN_GAME_FOLDER
