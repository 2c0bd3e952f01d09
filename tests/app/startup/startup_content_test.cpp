// The sample files start-up, the shell and the menus read besides the
// cursor: the unclean-exit notice's text, the news page's background, the
// sound effects and the item lists' icon sheet, read back the way the game
// reads them.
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
#include "support/backend/picture_files.h"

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
  test_support::decoded_picture_t picture;
  std::string error;
  ASSERT_TRUE(test_support::decode_picture(file.data(), file.size(), &picture, &error)) << error;
  const test_support::decoded_picture_t* box = &picture;
  EXPECT_EQ(box->width, 640u);
  EXPECT_EQ(box->height, 400u);
  // Light at the top left, darker blue at the bottom right, as the page.
  auto pixel = [box](uint32_t x, uint32_t y) {
    return box->bits.data() + static_cast<size_t>(y) * box->pitch + x * 4;
  };
  const uint8_t* top_left = pixel(4, 4);
  const uint8_t* bottom_right = pixel(box->width - 5, box->height - 5);
  EXPECT_GT(top_left[0] + top_left[1] + top_left[2], bottom_right[0] + bottom_right[1] + bottom_right[2]);
}

// A sound effect of the sample, decoded as the sound loader decodes it.
struct decoded_sound_t {
  WAVEFORMATEX format{};
  std::vector<int16_t> samples;
};

decoded_sound_t decode_sound(const char* name) {
  decoded_sound_t sound;
  const std::vector<uint8_t> file = read_bytes(kGame / "sound" / name);
  EXPECT_FALSE(file.empty()) << name;
  if (file.empty()) return sound;
  void* data = nullptr;
  const uint32_t size = DecodeWaveData(name, file.data(), file.size(), true, &sound.format, &data, 0, 1.0f);
  local_block_t<uint8_t> pcm(static_cast<uint8_t*>(data));
  EXPECT_GT(size, 0u) << name;
  if (!pcm) return sound;
  const auto* samples = reinterpret_cast<const int16_t*>(pcm.get());
  sound.samples.assign(samples, samples + size / 2);
  return sound;
}

// The screenshot sound and the menu sounds (decide, back, refuse, cursor,
// pay): short 16-bit mono waves, not silent, that fade out instead of
// stopping on a click, and no two of them the same.
TEST(StartupContent, TheSoundEffectsAreShortPcmWavesEachItsOwn) {
  const char* const names[] = {"se005.wav", "se001.wav", "se002.wav", "se003.wav", "se004.wav", "se087.wav"};
  std::vector<std::vector<int16_t>> seen;
  for (const char* name : names) {
    const decoded_sound_t sound = decode_sound(name);
    ASSERT_FALSE(sound.samples.empty()) << name;
    EXPECT_EQ(sound.format.wFormatTag, 1) << name;
    EXPECT_EQ(sound.format.nChannels, 1) << name;
    EXPECT_EQ(sound.format.wBitsPerSample, 16) << name;
    const double seconds = static_cast<double>(sound.samples.size() * 2) / sound.format.nAvgBytesPerSec;
    EXPECT_GT(seconds, 0.05) << name;
    EXPECT_LT(seconds, 1.0) << name;
    int peak = 0;
    for (int16_t v : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 8000) << name;
    EXPECT_LT(std::abs(static_cast<int>(sound.samples.back())), 64) << name;
    for (const auto& other : seen) EXPECT_NE(other, sound.samples) << name;
    seen.push_back(sound.samples);
  }
}

// The item lists' icon sheet: an icon code is a 20-pixel cell's index, row
// by row. Code 0, which the lists put before rows without an icon, is empty;
// the kinds' codes 01 to 08 are drawn.
TEST(StartupContent, TheIconSheetKeepsCodeZeroEmpty) {
  const std::vector<uint8_t> file = read_bytes(kGame / "bmp" / "battle" / "bt_icons16.png");
  test_support::decoded_picture_t picture;
  std::string error;
  ASSERT_TRUE(test_support::decode_picture(file.data(), file.size(), &picture, &error)) << error;
  const test_support::decoded_picture_t* box = &picture;
  const uint32_t columns = box->width / 20;
  ASSERT_GE(columns, 9u);
  auto opaque_pixels = [box, columns](uint32_t code) {
    const uint32_t x0 = code % columns * 20, y0 = code / columns * 20;
    size_t n = 0;
    for (uint32_t y = y0; y < y0 + 20; ++y)
      for (uint32_t x = x0; x < x0 + 20; ++x) n += box->bits[static_cast<size_t>(y) * box->pitch + x * 4 + 3] != 0;
    return n;
  };
  EXPECT_EQ(opaque_pixels(0), 0u);
  for (uint32_t code = 1; code <= 8; ++code) EXPECT_GT(opaque_pixels(code), 10u) << code;
}

// The floor's area frame picture: opaque at the rim, clear in the middle, and
// the alpha never rising from the rim inwards (a ramp, so that both of the
// frame's passes, above and below alpha 96, have texels to draw).
TEST(StartupContent, TheAreaFramePictureRampsFromTheRimToAClearMiddle) {
  const std::vector<uint8_t> file = read_bytes(kGame / "bmp" / "battle" / "waku02b.png");
  test_support::decoded_picture_t picture;
  std::string error;
  ASSERT_TRUE(test_support::decode_picture(file.data(), file.size(), &picture, &error)) << error;
  ASSERT_GE(picture.width, 16u);
  ASSERT_EQ(picture.width, picture.height);
  const auto alpha = [&picture](uint32_t x, uint32_t y) {
    return picture.bits[static_cast<size_t>(y) * picture.pitch + x * 4 + 3];
  };
  const uint32_t middle = picture.height / 2;
  EXPECT_EQ(alpha(0, middle), 255);
  EXPECT_EQ(alpha(middle, 0), 255);
  EXPECT_EQ(alpha(middle, middle), 0);
  bool soft = false, faint = false;
  for (uint32_t x = 1; x <= middle; ++x) {
    EXPECT_LE(alpha(x, middle), alpha(x - 1, middle)) << x;
    soft = soft || (alpha(x, middle) > 96 && alpha(x, middle) < 255);
    faint = faint || (alpha(x, middle) > 0 && alpha(x, middle) <= 96);
  }
  EXPECT_TRUE(soft);
  EXPECT_TRUE(faint);
}

}  // namespace

#endif  // OSTRAWEN_GAME_FOLDER
