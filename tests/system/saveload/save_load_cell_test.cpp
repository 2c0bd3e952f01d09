// Slot cells: what each kind of slot shows, where the lines sit, the caption
// cut to its room without splitting a double-byte character, the save time.
#include "system/saveload/save_load_cell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "framework/graphics/d3d_texture.h"
#include "platform/base/files.h"

namespace save_load_cell_test {

const std::string kNoData = "\x83\x66\x81\x5B\x83\x5E\x96\xB3\x82\xB5";

// Ten pixels a byte, a line height of 16.
SIZE measure(int32_t, std::string_view text) { return SIZE{static_cast<LONG>(text.size() * 10), 16}; }

class SaveLoadCell : public testing::Test {
 protected:
  void SetUp() override {
    layout_ = MakeSaveLoadLayout({});
    source_.read_header = [this](int32_t slot, SaveSlotHeader& h) {
      if (slot != used_) return false;
      SetField(h.header.title, "Chapter");
      h.time = platform::make_filetime(1700000000ull * 10000000ull + 116444736000000000ull);
      h.used = 1;
      return true;
    };
    source_.enabled = [](int32_t slot, const SaveSlotHeader&, bool valid) { return valid || slot < 100; };
    source_.load_thumbnail = [this](int32_t, D3DTexture** t, bool* small, std::string* text) {
      *t = thumbnail_result_ == 0 ? new D3DTexture() : nullptr;
      *small = true;
      *text = caption_;
      return thumbnail_result_;
    };
    source_.measure = measure;
    source_.empty_thumbnail = [this] {
      ++empty_asked_;
      return nullptr;
    };
    setenv("TZ", "UTC", 1);
    tzset();
  }

  save_load_layout_t layout_;
  save_load_cell_source_t source_;
  int32_t used_ = 12;
  std::string caption_ = "caption";
  int32_t thumbnail_result_ = 0;
  int empty_asked_ = 0;
};

TEST_F(SaveLoadCell, UsedSlotShowsItsTitleCaptionAndLocalTime) {
  const size_t textures = D3DTextureList().size();
  save_load_cell_t cell = BuildSaveLoadCell(layout_, 12, kCellPlain, source_);
  EXPECT_TRUE(cell.valid);
  EXPECT_TRUE(cell.enabled);
  EXPECT_EQ(cell.lines[kLineNumber].text, "013");
  EXPECT_EQ(cell.lines[kLineTitle].text, "Chapter");
  EXPECT_EQ(cell.lines[kLineCaption].text, "caption");
  EXPECT_EQ(cell.lines[kLineTime].text, "2023/11/14 22:13:20");
  EXPECT_EQ(cell.lines[kLineStyle].text, "");
  EXPECT_TRUE(cell.point_filter) << "the thumbnail's small flag asks for point filtering";
  EXPECT_EQ(empty_asked_, 0);
  ASSERT_NE(cell.thumbnail, nullptr);
  // The cell holds the thumbnail's one reference and lets it go.
  cell.thumbnail.reset();
  EXPECT_EQ(D3DTextureList().size(), textures);
}

TEST_F(SaveLoadCell, UnreadableThumbnailLeavesTheCaptionEmptyAndTakesTheEmptyImage) {
  thumbnail_result_ = 1;
  const save_load_cell_t cell = BuildSaveLoadCell(layout_, 12, kCellPlain, source_);
  EXPECT_TRUE(cell.valid);
  EXPECT_EQ(cell.lines[kLineCaption].text, "");
  EXPECT_EQ(empty_asked_, 1);
  EXPECT_FALSE(cell.point_filter);
}

TEST_F(SaveLoadCell, EmptyQuickAndFillerCells) {
  // Slot 0 empty in the quick style without its image: the style word shows.
  const save_load_cell_t quick = BuildSaveLoadCell(layout_, 0, kCellQuick, source_);
  EXPECT_FALSE(quick.valid);
  EXPECT_TRUE(quick.enabled);
  EXPECT_EQ(quick.lines[kLineNumber].text, "001");
  EXPECT_EQ(quick.lines[kLineTitle].text, kNoData);
  EXPECT_EQ(quick.lines[kLineCaption].text, "");
  EXPECT_EQ(quick.lines[kLineTime].text, "");
  EXPECT_EQ(quick.lines[kLineStyle].text, "Quick");
  EXPECT_EQ(empty_asked_, 1);

  // The interrupt slot is "111"; an empty automatic slot is not enabled here.
  EXPECT_EQ(BuildSaveLoadCell(layout_, 110, kCellPlain, source_).lines[kLineNumber].text, "111");
  EXPECT_FALSE(BuildSaveLoadCell(layout_, 105, kCellPlain, source_).enabled);

  // Beyond the interrupt slot: blank, disabled, no thumbnail asked for.
  empty_asked_ = 0;
  const save_load_cell_t filler = BuildSaveLoadCell(layout_, 111, kCellPlain, source_);
  EXPECT_FALSE(filler.valid);
  EXPECT_FALSE(filler.enabled);
  for (const auto& line : filler.lines) EXPECT_EQ(line.text, "");
  EXPECT_EQ(empty_asked_, 0);
  EXPECT_EQ(filler.thumbnail, nullptr);
}

// A slot whose file is there but unreadable says so, with no date or caption.
TEST_F(SaveLoadCell, ADamagedSlotSaysSo) {
  source_.read_header = [](int32_t, SaveSlotHeader& h) {
    ZeroSlotEntry(h);
    h.damaged = 1;
    return false;
  };
  const save_load_cell_t cell = BuildSaveLoadCell(layout_, 3, kCellPlain, source_);
  EXPECT_FALSE(cell.valid);
  EXPECT_EQ(cell.lines[kLineTitle].text, "\x83\x66\x81\x5B\x83\x5E\x94\x6A\x91\xB9") << "データ破損";
  EXPECT_EQ(cell.lines[kLineTime].text, "");
  EXPECT_EQ(cell.lines[kLineCaption].text, "");
}

TEST_F(SaveLoadCell, StyleImageReplacesTheStyleWord) {
  EXPECT_EQ(BuildSaveLoadCell(layout_, 3, kCellNew, source_).lines[kLineStyle].text, "New");
  source_.new_image = std::shared_ptr<D3DTexture>(reinterpret_cast<D3DTexture*>(0x10), [](D3DTexture*) {});
  const save_load_cell_t cell = BuildSaveLoadCell(layout_, 3, kCellNew, source_);
  EXPECT_EQ(cell.lines[kLineStyle].text, "");
  EXPECT_EQ(cell.style_image, source_.new_image);
}

// At 1280 x 720: W 450, H 110, m 8, thumbnail 166 wide, F15 19, F12 15.
TEST_F(SaveLoadCell, LinePositionsInTheCell) {
  struct line_case_t {
    int32_t line;
    float x, y;
  } const cases[] = {
      {kLineNumber, 8.0f, 16.0f - 4.0f + 1.875f},
      {kLineTitle, 37.5f + 8.0f, 16.0f},
      {kLineCaption, 15.0f + 8.0f, 3.4375f + 43.0f},
      {kLineTime, 450.0f - 166.0f - 16.0f - 40.0f, 110.0f - 8.0f - 16.0f + 8.75f},
      {kLineStyle, 9.5f + 8.0f, 110.0f - 8.0f - 16.0f + 4.0f + 0.625f},
  };
  for (const auto& c : cases) {
    save_load_cell_t::line_t out;
    PlaceCellLine(layout_, c.line, SIZE{40, 16}, out);
    EXPECT_FLOAT_EQ(out.x, c.x) << "line " << c.line;
    EXPECT_FLOAT_EQ(out.y, c.y) << "line " << c.line;
  }
}

TEST(SaveLoadCaption, CutFromItsEndKeepingDoubleByteCharactersWhole) {
  const auto ten_a_byte = [](std::string_view t) { return static_cast<float>(t.size() * 10); };
  struct caption_case_t {
    std::string in;
    float room;
    std::string out;
  } const cases[] = {
      {"abcdef", 60, "abcdef"},
      {"abcdef", 45, "abcd"},
      {"ab\x82\xA0"
       "c",
       35, "ab"},                                     // "あ" goes whole
      {"\x88\x9F\x81\x81x", 45, "\x88\x9F\x81\x81"},  // a trail byte that looks like a lead
      {"\x81\x81\x81\x81", 25, "\x81\x81"},
      {"abc", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FitCaption(c.in, c.room, ten_a_byte), c.out) << c.in;
}

TEST_F(SaveLoadCell, LongCaptionFitsItsRoomInTheCell) {
  // Room: 450 - 15 - 166 - 16 = 253 pixels, 25 bytes at ten a byte.
  caption_ = std::string(40, 'x');
  const save_load_cell_t cell = BuildSaveLoadCell(layout_, 12, kCellPlain, source_);
  EXPECT_EQ(cell.lines[kLineCaption].text, std::string(25, 'x'));
}

}  // namespace save_load_cell_test
