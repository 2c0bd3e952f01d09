// The content compiler's effect pictures and sounds: each line of a list
// becomes one PNG picture or one wave file of the shape or kind it names, the
// sample's lists make the names the effects ask for, and a damaged line stops
// the build naming its line, with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/backend/picture_files.h"
#include "support/content_tool.h"

#ifdef MAKE_CONTENT_TOOL

namespace effect_content_tool_test {

// The ARGB pixels of a PNG file the tool wrote and its sides; empty when it
// cannot be read.
std::vector<uint32_t> pixels(const std::string& bytes, uint32_t* width, uint32_t* height) {
  test_support::decoded_picture_t picture;
  std::string error;
  std::vector<uint32_t> out;
  if (!test_support::decode_picture(bytes.data(), bytes.size(), &picture, &error)) {
    ADD_FAILURE() << error;
    return out;
  }
  *width = picture.width;
  *height = picture.height;
  EXPECT_TRUE(test_support::argb_pixels(picture.format, picture.width, picture.height, picture.pitch,
                                        picture.bits.data(), &out));
  return out;
}
// The same for a square picture.
std::vector<uint32_t> pixels(const std::string& bytes, uint32_t* side) {
  uint32_t height = 0;
  std::vector<uint32_t> out = pixels(bytes, side, &height);
  EXPECT_EQ(*side, height);
  return out;
}

uint32_t le(const std::string& bytes, size_t at, int count) {
  uint32_t v = 0;
  for (int i = count - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// A RIFF wave file's format and 16-bit samples (none when it is no such file).
struct wave_t {
  uint32_t channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
};
wave_t read_wave(const std::string& bytes) {
  wave_t wave;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wave;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = le(bytes, at + 4, 4);
    if (at + 8 + size > bytes.size()) break;
    if (id == "fmt ") {
      wave.channels = le(bytes, at + 10, 2);
      wave.rate = le(bytes, at + 12, 4);
      wave.bits = le(bytes, at + 22, 2);
    } else if (id == "data") {
      for (uint32_t i = 0; i + 1 < size; i += 2)
        wave.samples.push_back(static_cast<int16_t>(le(bytes, at + 8 + i, 2)));
    }
    at += 8 + size + (size & 1);
  }
  return wave;
}

class EffectContentTool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tool_.made()); }
  test_support::content_tool_t tool_{MAKE_CONTENT_TOOL, "effect-content"};
};

TEST_F(EffectContentTool, EachLineBecomesAPictureOfItsShape) {
  ASSERT_EQ(tool_.run("effect-textures",
                      "# a comment line\n"
                      "glow 16 glow FFFF0000\n"
                      "ring 32 ring FF00FF00\n"
                      "box 8 square 80FFFFFF 800000FF\n",
                      "effect"),
            0)
      << tool_.errors();
  uint32_t side = 0;
  const std::vector<uint32_t> glow = pixels(tool_.read("effect/glow.png"), &side);
  ASSERT_EQ(side, 16u);
  EXPECT_EQ(glow[0] >> 24, 0u);  // nothing in the corner
  const uint32_t middle = glow[8 * 16 + 8];
  EXPECT_GT(middle >> 24, 160u);
  EXPECT_EQ(middle & 0xFFFFFF, 0xFF0000u);

  const std::vector<uint32_t> ring = pixels(tool_.read("effect/ring.png"), &side);
  ASSERT_EQ(side, 32u);
  EXPECT_EQ(ring[16 * 32 + 16] >> 24, 0u);          // a hole in the middle
  EXPECT_EQ(ring[16 * 32 + 16 + 13], 0xFF00FF00u);  // the band at 0.83 of the radius

  const std::vector<uint32_t> box = pixels(tool_.read("effect/box.png"), &side);
  ASSERT_EQ(side, 8u);
  EXPECT_EQ(box[0] >> 24, 0u);
  EXPECT_NEAR(static_cast<int>(box[4 * 8 + 4] >> 24), 0x80, 2);
}

TEST_F(EffectContentTool, ASplashSheetHoldsFourSwellingFramesARow) {
  ASSERT_EQ(tool_.run("effect-textures", "blood 64 splashes FFC00000 80600000\n", "effect"), 0)
      << tool_.errors();
  uint32_t side = 0;
  const std::vector<uint32_t> sheet = pixels(tool_.read("effect/blood.png"), &side);
  ASSERT_EQ(side, 64u);
  // Covered pixels of each 16 × 16 cell, row by row.
  const auto covered = [&](int frame) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (sheet[static_cast<size_t>(((frame / 4) * 16 + y) * 64 + (frame % 4) * 16 + x)] >> 24) ++n;
    return n;
  };
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const int first = row * 4;
    EXPECT_GT(covered(first), 0);
    for (int step = 1; step < 4; ++step) EXPECT_GT(covered(first + step), covered(first + step - 1)) << step;
    // Each cell keeps to itself: its corner stays clear, its middle is the
    // centre's deep red.
    const size_t corner = static_cast<size_t>(row * 16 * 64 + 16 * 3);
    EXPECT_EQ(sheet[corner] >> 24, 0u);
    const uint32_t middle = sheet[static_cast<size_t>((row * 16 + 8) * 64 + 8)];
    EXPECT_EQ(middle & 0xFFFFu, 0u);
    EXPECT_GT((middle >> 16) & 0xFFu, 0xA0u);
  }
}

// How many pixels of the box [x0, x1) × [y0, y1) are covered, and the
// colour of the brightest one there.
struct box_look_t {
  int covered = 0;
  uint32_t brightest = 0;
};
int brightness(uint32_t v) { return static_cast<int>((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF)); }
box_look_t look_in(const std::vector<uint32_t>& p, uint32_t width, int x0, int y0, int x1, int y1) {
  box_look_t look;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t v = p[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
      look.covered += (v >> 24) != 0;
      if ((v >> 24) != 0 && brightness(v) > brightness(look.brightest)) look.brightest = v;
    }
  return look;
}

TEST_F(EffectContentTool, ADigitSheetHoldsTenDigitsARowInItsRowsColourAndAWordIsCentred) {
  ASSERT_EQ(tool_.run("effect-textures",
                      "sheet 320x96 digits FF00FF00 FFFF0000 FF0000FF\n"
                      "word 128x64 text:MI_SS FFFFFFFF\n",
                      "effect"),
            0)
      << tool_.errors();
  uint32_t width = 0, height = 0;
  const std::vector<uint32_t> sheet = pixels(tool_.read("effect/sheet.png"), &width, &height);
  ASSERT_EQ(width, 320u);
  ASSERT_EQ(height, 96u);
  // Rows of 40 pixels, the last one 16; each cell 32 wide holds a stroke of
  // its row's colour, and the gutters between the cells stay clear.
  const uint32_t colours[] = {0x00FF00, 0xFF0000, 0x0000FF};
  for (int row = 0; row < 3; ++row)
    for (int d = 0; d < 10; ++d) {
      SCOPED_TRACE(testing::Message() << "row " << row << " digit " << d);
      const int top = row * 40, bottom = std::min(96, top + 40);
      const box_look_t cell = look_in(sheet, width, d * 32 + 2, top + 2, d * 32 + 30, bottom - 2);
      EXPECT_GT(cell.covered, 20);
      // The strokes are of the row's colour alone (darkening toward their foot).
      EXPECT_EQ(cell.brightest & 0xFFFFFF & ~colours[row], 0u) << std::hex << cell.brightest;
      EXPECT_GT(brightness(cell.brightest), 200);
      EXPECT_EQ(look_in(sheet, width, d * 32, top, d * 32 + 1, bottom).covered, 0);
    }
  // Digits differ from each other: a one covers less than an eight.
  EXPECT_LT(look_in(sheet, width, 32, 0, 64, 40).covered, look_in(sheet, width, 256, 0, 288, 40).covered);

  const std::vector<uint32_t> word = pixels(tool_.read("effect/word.png"), &width, &height);
  ASSERT_EQ(width, 128u);
  ASSERT_EQ(height, 64u);
  // Centred with a margin; the blank between "MI" and "SS" stays clear.
  EXPECT_EQ(look_in(word, width, 0, 0, 128, 8).covered, 0);
  EXPECT_EQ(look_in(word, width, 0, 0, 6, 64).covered, 0);
  EXPECT_EQ(look_in(word, width, 122, 0, 128, 64).covered, 0);
  EXPECT_EQ(look_in(word, width, 60, 0, 68, 64).covered, 0);
  EXPECT_GT(look_in(word, width, 8, 8, 56, 56).covered, 50);
  EXPECT_GT(look_in(word, width, 72, 8, 120, 56).covered, 50);
}

TEST_F(EffectContentTool, EachLineBecomesAMonoWaveOfItsLength) {
  ASSERT_EQ(
      tool_.run("effect-sounds", "ring chime 880 0.5\nrise sweep 440 0.2\nboom burst 300 0.3\n", "sound"), 0)
      << tool_.errors();
  const struct {
    const char* file;
    double seconds;
  } cases[] = {{"sound/ring.wav", 0.5}, {"sound/rise.wav", 0.2}, {"sound/boom.wav", 0.3}};
  for (const auto& c : cases) {
    const wave_t wave = read_wave(tool_.read(c.file));
    EXPECT_EQ(wave.channels, 1u) << c.file;
    EXPECT_EQ(wave.bits, 16u) << c.file;
    ASSERT_GT(wave.rate, 0u) << c.file;
    EXPECT_NEAR(static_cast<double>(wave.samples.size()) / wave.rate, c.seconds, 0.001) << c.file;
    int peak = 0;
    for (int16_t s : wave.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 4000) << c.file << " is nearly silent";
    EXPECT_LT(std::abs(wave.samples.back()), 100) << c.file << " ends with a click";
  }
}

TEST_F(EffectContentTool, TheSampleListsMakeTheNamesEffectsAskFor) {
  const std::string source = OSTRAWEN_CONTENT_SOURCE_DIR;
  const std::string textures = "\"" + std::string(MAKE_CONTENT_TOOL) + "\" effect-textures \"" + source +
                               "/effect/effect_textures.txt\" \"" + (tool_ / "bmp").string() + "\"";
  const std::string sounds = "\"" + std::string(MAKE_CONTENT_TOOL) + "\" effect-sounds \"" + source +
                             "/effect/effect_sounds.txt\" \"" + (tool_ / "sound").string() + "\"";
  ASSERT_EQ(std::system(textures.c_str()), 0);
  ASSERT_EQ(std::system(sounds.c_str()), 0);
  for (const char* name : {"cross_00", "cross_01", "circle_11", "ball_02", "smoke_00", "effect06"}) {
    uint32_t side = 0;
    EXPECT_FALSE(pixels(tool_.read(std::string("bmp/") + name + ".png"), &side).empty()) << name;
  }
  for (const char* name : {"bt_miss", "B_lvup"}) {
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(pixels(tool_.read(std::string("bmp/") + name + ".png"), &width, &height).empty()) << name;
    EXPECT_EQ(width, 2 * height) << name;  // drawn on a quad twice as wide as high
  }
  uint32_t width = 0, height = 0;
  pixels(tool_.read("bmp/bt_number.png"), &width, &height);
  EXPECT_EQ(width, 320u);
  EXPECT_EQ(height, 192u);
  for (const char* name : {"ef071", "ef077b", "ef805", "se076"})
    EXPECT_FALSE(read_wave(tool_.read(std::string("sound/") + name + ".wav")).samples.empty()) << name;
}

TEST_F(EffectContentTool, ADamagedLineIsRefusedByItsNumberAndNothingIsWritten) {
  const struct {
    const char* command;
    const char* text;
    const char* report;
  } cases[] = {
      {"effect-textures", "a 16 glow FFFFFFFF\nb 17 glow FFFFFFFF\n",
       "in.txt:2: the size '17' is not a power of two"},
      {"effect-textures", "a 16 blob FFFFFFFF\n", "in.txt:1: unknown shape 'blob'"},
      {"effect-textures", "a 16 glow red\n", "in.txt:1: the colour 'red' is not AARRGGBB"},
      {"effect-textures", "a 16 glow\n", "in.txt:1: expected: name size shape colour"},
      {"effect-textures", "a 32x16 glow FFFFFFFF\n", "in.txt:1: a width x height size is only for digits"},
      {"effect-textures", "a 64x600 digits FFFFFFFF\n", "in.txt:1: the size '64x600' is not width x height"},
      {"effect-textures", "a 320x80 digits FFFFFFFF FFFFFFFF FFFFFFFF\n",
       "in.txt:1: the size '320x80' cannot hold ten columns and the rows given"},
      {"effect-textures", "a 64x32 text:M!SS FFFFFFFF\n",
       "in.txt:1: the text 'M!SS' is empty or has a letter"},
      {"effect-textures", "../a 16 glow FFFFFFFF\n", "in.txt:1: the name '../a' is not a plain file name"},
      {"effect-textures", "a 16 glow FFFFFFFF\n\na 8 ring FFFFFFFF\n",
       "in.txt:3: 'a' is already made on line 1"},
      {"effect-textures", "# nothing\n", "in.txt:0: the list names nothing"},
      {"effect-sounds", "s hum 440 1\n", "in.txt:1: unknown kind 'hum'"},
      {"effect-sounds", "s chime 440 9\n", "in.txt:1: the length '9' is not from 0.05 to 4 seconds"},
      {"effect-sounds", "s chime 440x 1\n", "in.txt:1: the frequency '440x'"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(tool_ / "out");
    EXPECT_EQ(tool_.run(c.command, c.text, "out"), 1) << c.text;
    EXPECT_NE(tool_.errors().find(c.report), std::string::npos) << c.text << " reported: " << tool_.errors();
    EXPECT_FALSE(std::filesystem::exists(tool_ / "out")) << c.text;
  }
}

}  // namespace effect_content_tool_test

#endif  // MAKE_CONTENT_TOOL
