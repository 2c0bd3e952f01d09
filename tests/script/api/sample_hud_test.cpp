// The heads-up display's sample content as the content compiler wrote it,
// read back through the game's readers: every picture the panels name cuts a
// drawn part of its sheet and keeps its panel on the screen, the image fonts
// have their digits, the party has its portraits and the display's texts are
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/bt_ch_code.h"
#include "data/bt_image.h"
#include "data/game_state.h"
#include "data/tables.h"
#include "support/backend/picture_files.h"
#include "support/data_fixture.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace sample_hud_test {

namespace data = plovik::data;
namespace battle = plovik::battle;
using test_support::decoded_picture_t;

const std::filesystem::path kGame = OSTRAWEN_GAME_FOLDER;

// A picture of the game folder's bmp/ by its image-table name ("battle\x").
decoded_picture_t load_picture(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  std::ifstream in(kGame / "bmp" / (name + ".png"), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  decoded_picture_t picture;
  std::string error;
  EXPECT_TRUE(test_support::decode_picture(bytes.data(), bytes.size(), &picture, &error))
      << name << ": " << error;
  return picture;
}

// The pixels of a box of the picture that are not fully clear.
size_t seen_pixels(const decoded_picture_t& p, int left, int top, int width, int height) {
  size_t n = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) n += p.bits[static_cast<size_t>(y) * p.pitch + x * 4 + 3] != 0;
  return n;
}

// Where a picture lands when drawn at an origin: its anchor, NaN centring it.
struct placed_t {
  float left, top, right, bottom;
};

placed_t placed(const data::image_entry_t& e, float x, float y) {
  const float w = e.right() - e.left(), h = e.bottom() - e.top();
  const float ax = std::isnan(e.anchor_x()) ? -w / 2 : e.anchor_x();
  const float ay = std::isnan(e.anchor_y()) ? -h / 2 : e.anchor_y();
  return {x + ax, y + ay, x + ax + w, y + ay + h};
}

class SampleHud : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    files_from(kGame / "data");
    mount();
    data::reset_all();
  }

  // The record of an image id, whose rectangle lies on its sheet and shows
  // something there (at least a fifth of it drawn: a gauge's frame is little
  // more than its rim).
  data::image_entry_t drawn_image(int32_t id) {
    const data::image_entry_t e = data::find_image_entry(id);
    EXPECT_TRUE(e) << "no image " << id;
    if (!e) return e;
    const std::string file(e.file());
    if (!sheets_.count(file)) sheets_[file] = load_picture(file);
    const decoded_picture_t& sheet = sheets_[file];
    const int left = static_cast<int>(e.left()), top = static_cast<int>(e.top());
    const int width = static_cast<int>(e.right()) - left, height = static_cast<int>(e.bottom()) - top;
    EXPECT_GT(width, 0) << id;
    EXPECT_GT(height, 0) << id;
    EXPECT_LE(static_cast<uint32_t>(left + width), sheet.width) << id;
    EXPECT_LE(static_cast<uint32_t>(top + height), sheet.height) << id;
    if (width > 0 && height > 0 && static_cast<uint32_t>(left + width) <= sheet.width &&
        static_cast<uint32_t>(top + height) <= sheet.height) {
      EXPECT_GE(seen_pixels(sheet, left, top, width, height) * 5, static_cast<size_t>(width * height))
          << "image " << id << " cuts a mostly empty part of " << file;
    }
    return e;
  }

  std::map<std::string, decoded_picture_t> sheets_;
};

// Each panel at its origin stays on the 1280 × 720 screen; the stacked ones
// stay clear of their neighbours: the player panel above the DP panel (y 50),
// the TP panel above the floor panel (y 50), a valet panel within its 26-pixel
// row.
TEST_F(SampleHud, EveryPanelFitsTheScreenAtItsOrigin) {
  struct panel_t {
    int32_t id;
    float x, y;
    float bottom_limit;
  };
  const panel_t panels[] = {
      {1100, 0, 10, 50}, {1101, 280, 10, 50}, {1103, 1280, 10, 50}, {1105, 1280, 50, 720},
      {1107, 0, 50, 78}, {1108, 0, 50, 78},   {1109, 0, 78, 104},   {1110, 0, 78, 104},
  };
  for (const panel_t& panel : panels) {
    const data::image_entry_t e = drawn_image(panel.id);
    if (!e) continue;
    const placed_t at = placed(e, panel.x, panel.y);
    EXPECT_GE(at.left, 0) << panel.id;
    EXPECT_LE(at.right, 1280) << panel.id;
    EXPECT_GE(at.top, panel.y) << panel.id;
    EXPECT_LE(at.bottom, panel.bottom_limit) << panel.id;
  }
  // The MP pips run from x 76 in two rows (y 9 and 21): a pip lies inside
  // the MP panel.
  const data::image_entry_t mp = drawn_image(1101);
  for (int32_t id : {1003, 1004}) {
    const data::image_entry_t pip = drawn_image(id);
    if (!pip || !mp) continue;
    const placed_t upper = placed(pip, 76, 9), lower = placed(pip, 76, 21), base = placed(mp, 0, 0);
    EXPECT_GE(upper.top, base.top) << id;
    EXPECT_LE(lower.bottom, base.bottom) << id;
    EXPECT_LE(upper.right - upper.left, 12) << "pips 12 pixels apart must not overlap";
  }
}

// The DP gauge's segments, all drawn from one origin, tile the gauge's
// stretch in order: with two or three segments each fills its own part, and
// together they cover what the single segment covers.
TEST_F(SampleHud, TheDpSegmentsTileTheGauge) {
  for (int32_t id : {1107, 1200, 1201, 1202}) drawn_image(id);
  const data::image_entry_t whole = drawn_image(1203);
  ASSERT_TRUE(whole);
  const placed_t span = placed(whole, 65, 16);
  for (const std::vector<int32_t>& ids :
       {std::vector<int32_t>{1204, 1205}, std::vector<int32_t>{1206, 1207, 1208}}) {
    float edge = span.left;
    for (int32_t id : ids) {
      const data::image_entry_t segment = drawn_image(id);
      if (!segment) continue;
      const placed_t at = placed(segment, 65, 16);
      EXPECT_FLOAT_EQ(at.left, edge) << id;
      EXPECT_FLOAT_EQ(at.top, span.top) << id;
      edge = at.right;
    }
    EXPECT_FLOAT_EQ(edge, span.right) << ids.front();
  }
}

// The turn bar: back and fill as long as each other (400 turns fill that
// width), the caps, and the level badges.
TEST_F(SampleHud, TheTurnBarAndBadgesAreDrawn) {
  const data::image_entry_t back = drawn_image(1232), fill = drawn_image(1234);
  ASSERT_TRUE(back && fill);
  EXPECT_FLOAT_EQ(back.right() - back.left(), fill.right() - fill.left());
  EXPECT_GE(back.right() - back.left(), 40.0f);
  for (int32_t id : {1231, 1233, 1000, 1001}) drawn_image(id);
}

// Image fonts 2 to 10 have a glyph for each digit, whose picture is drawn,
// and one advance for all of them, so that a counting number keeps its width.
TEST_F(SampleHud, TheImageFontsHaveEveryDigit) {
  for (int32_t font = 2; font <= 10; ++font) {
    std::map<uint32_t, data::chcode_entry_t> glyphs;
    for (const data::chcode_record_t row : data::chcode_rows(font))
      for (int i = 0; i < data::kChCodeEntries; ++i) {
        const data::chcode_entry_t entry = data::chcode_entry(row, i);
        if (!entry.kerning && entry.image_id != 0) glyphs[entry.code] = entry;
      }
    for (uint32_t digit = 0; digit <= 9; ++digit) {
      ASSERT_TRUE(glyphs.count(digit)) << "font " << font << " digit " << digit;
      const data::chcode_entry_t& glyph = glyphs[digit];
      EXPECT_GT(glyph.advance, 0.0f) << font;
      EXPECT_FLOAT_EQ(glyph.advance, glyphs[0].advance) << "font " << font << " digit " << digit;
      const data::image_entry_t picture = drawn_image(glyph.image_id);
      if (picture) {
        EXPECT_LE(picture.bottom() - picture.top(), 24.0f) << "a panel's digit, font " << font;
      }
    }
  }
}

// The player's and the valets' portraits: "battle\chNNN" of each figure's
// number, and the valets' own-display "battle\chNNNm" of the same size.
TEST_F(SampleHud, ThePartyHasItsPortraits) {
  struct member_t {
    int32_t actor;
    bool own_look;
  };
  for (const member_t member :
       {member_t{0x0A, false}, member_t{0x101, true}, member_t{0x102, true}, member_t{0x103, true}}) {
    const data::actor_record_t actor = data::find_actor_record(member.actor);
    ASSERT_TRUE(actor) << member.actor;
    char name[32];
    std::snprintf(name, sizeof name, "battle\\ch%03d", actor.sprite());
    const decoded_picture_t face = load_picture(name);
    EXPECT_GE(face.width, 16u) << name;
    EXPECT_LE(face.width, 48u) << name;
    EXPECT_EQ(face.width, face.height) << name;
    if (face.width == 0) continue;
    EXPECT_GT(seen_pixels(face, 0, 0, face.width, face.height), face.width * face.height / 2) << name;
    if (!member.own_look) continue;
    const decoded_picture_t own = load_picture(std::string(name) + "m");
    EXPECT_EQ(own.width, face.width) << name;
    EXPECT_EQ(own.height, face.height) << name;
    EXPECT_NE(own.bits, face.bits) << name << "m looks like " << name;
  }
}

// The log's caption takes its one number; the operation guide has its
// header and ten commands in all four columns; the menu's second key and
// the pad's button names (a connected pad's for each pattern) are there; the
// display's two configuration values.
TEST_F(SampleHud, TheDisplaysTextsAndSettingsAreThere) {
  const std::string caption = battle::text(0, 32).to_std_string();
  ASSERT_FALSE(caption.empty());
  EXPECT_EQ(std::count(caption.begin(), caption.end(), '%'), 1) << caption;
  EXPECT_NE(caption.find("%d"), std::string::npos) << caption;
  for (int32_t id = 341; id <= 351; ++id)
    for (int32_t element = 0; element <= 3; ++element)
      EXPECT_FALSE(battle::text_item(0, id, element).empty()) << id << " element " << element;
  EXPECT_FALSE(battle::text(5, 1).empty());
  for (int32_t button = 0; button <= 7; ++button) {
    EXPECT_FALSE(battle::text(6, button).empty()) << button;
    EXPECT_FALSE(battle::text(7, button).empty()) << button;
    EXPECT_NE(battle::text(7, button).to_std_string(), battle::text(6, button).to_std_string()) << button;
  }
  EXPECT_GT(battle::config_float(24, -1.0f), 0.0f);
  EXPECT_EQ(battle::config_int(40, -1), 100);
  EXPECT_EQ(count_lines("btText"), 0u) << "no complaint about the texts";
}

}  // namespace sample_hud_test

#endif  // OSTRAWEN_GAME_FOLDER
