/*
 * Checks how a number or a list of codes becomes a row of picture glyphs, using glyph and kerning
 * tables built from font rows. The setters record what to show, and predraw then builds the codes
 * and the entries, so the tests call it before they read either. Each entry holds a picture box
 * with its own position, scale, colour and alpha. The expected numbers all follow from the small
 * font that the fixture sets up.
 */
#include "widget/image_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widget_fixture.h"

namespace image_text_test {

using namespace plovik::widget;
using widget_test::chcode_row;
using widget_test::image_record;
using widget_test::kNaN;
using widget_test::pair;
using widget_test::pass_t;

constexpr int32_t kFont = 7;

// Glyphs 0 and 1 hang 12 pixels above the baseline; glyph 2 is centred on
// it; after 1, glyph 2 moves 2 pixels left. Code 10 is the sign.
class ImageTextTest : public widget_test::widget_fixture_t {
 protected:
  // A glyph row holds the code, the image id, a mode, the advance and the width; a row with code
  // -1 holds a kerning pair and its shift instead. Font 7 is split over two records to show that
  // their glyphs end up in one table, and font 8 has nothing but a pair of zero codes.
  void SetUp() override {
    widget_fixture_t::SetUp();
    picture(RESOURCE_FOLDER::PICTURE, "digits", 64, 16);
    tables(
        {image_record(100, 0, 0, 8, 12, "digits", 0, -12), image_record(101, 8, 0, 16, 12, "digits")},
        {chcode_row(kFont, {{0, 100, 1, 10, 8}, {1, 100, 1, 10, 8}, {2, 101, 0, 6, 5}, {-1, pair(1, 2), -2}}),
         chcode_row(kFont, {{10, 101, 0, 6, 5}}), chcode_row(8, {{-1, pair(0, 0), 5}})});
  }
  static std::vector<float> xs(const image_text_t& text) {
    std::vector<float> out;
    for (const auto& e : text.entries) out.push_back(e.box->position.x);
    return out;
  }
};

// Zero still gives one digit. The sign code 10 goes before or after the digits, and -1 is written
// out as 4294967295.
TEST_F(ImageTextTest, NumbersBecomeDigitCodes) {
  struct case_t {
    int32_t number;
    bool prefix, suffix;
    std::vector<uint32_t> codes;
  } cases[] = {
      {0, false, false, {0}},
      {1203, false, false, {1, 2, 0, 3}},
      {7, true, false, {10, 7}},
      {42, false, true, {4, 2, 10}},
      {-1, false, false, {4, 2, 9, 4, 9, 6, 7, 2, 9, 5}},  // taken as unsigned
  };
  for (const case_t& c : cases) {
    image_text_t text(kFont, D3DXVECTOR2(0, 0), 1.0, 1.0f);
    text.set_number(c.number);
    if (c.prefix) text.set_prefix_10();
    if (c.suffix) text.set_suffix_10();
    pass_t pass;
    text.predraw(pass.state);
    EXPECT_EQ(text.codes, c.codes) << c.number;
  }
}

TEST_F(ImageTextTest, GlyphTablesHoldGlyphsByCodeAndKerningByPair) {
  const auto glyphs = glyph_table(kFont);
  // The table is indexed by code, so the highest code, 10, makes it 11 entries long.
  ASSERT_EQ(glyphs->size(), 11u);
  EXPECT_EQ((*glyphs)[10].image_id, 101);
  EXPECT_EQ((*glyphs)[5].image_id, 0) << "codes without a glyph get an empty entry";
  EXPECT_FLOAT_EQ(kerning_table(kFont)->at(1).at(2), -2.0f);
  EXPECT_TRUE(kerning_table(8)->empty()) << "a pair of two zero codes is skipped";
  EXPECT_TRUE(glyph_table(8)->empty());
  EXPECT_EQ(glyph_table(8), glyph_table(99)) << "ids without glyphs share one empty table";
}

// The last glyph counts with its width of 5 instead of its advance of 6, hence the final -1 in the
// total. Glyph 1 reaches up to -12, and the centred glyph 2, 12 pixels high, reaches down to 6.
TEST_F(ImageTextTest, ContentPassMeasuresAdvancesKerningAndExtents) {
  image_text_t text(kFont, D3DXVECTOR2(0, 0), 1.0, 1.0f);
  text.set_codes({1, 2});
  pass_t pass;
  text.predraw(pass.state);
  ASSERT_EQ(text.entries.size(), 2u);
  EXPECT_FLOAT_EQ(text.entries[1].kern, -2.0f);
  EXPECT_FLOAT_EQ(text.total, 13.0f);  // 10 + (6 - 2) + (5 - 6)
  EXPECT_FLOAT_EQ(text.minimum, -12.0f);
  EXPECT_FLOAT_EQ(text.maximum, 6.0f);

  // A code beyond the table makes no glyph but still breaks the pair.
  text.set_codes({1, 50, 2});
  text.predraw(pass.state);
  ASSERT_EQ(text.entries.size(), 2u);
  EXPECT_FLOAT_EQ(text.entries[1].kern, 0.0f);
  EXPECT_FLOAT_EQ(text.total, 15.0f);
}

// The fraction of 100.4 is dropped, and a fixed 0.15 and the first bearing of 1 are added, giving
// 101.15 at the left. Centre and right lie 7 and 14 pixels before that. In y the extents -12 to 6
// decide: the top needs 200 + 12, the centre 200 + 3 and the bottom 200 - 6.
TEST_F(ImageTextTest, AlignmentPlacesTheGlyphRun) {
  struct case_t {
    align_t align;
    float first_x;
    float y;
  } cases[] = {
      {{-1, -1}, 101.15f, 212},  // after the first bearing; top at the position
      {{0, 0}, 94.15f, 203},     // centred on both axes
      {{1, 1}, 87.15f, 200},     // right end; the baseline on the position
      {{2, 2}, 87.15f, 194},     // bottom at the position
  };
  for (const case_t& c : cases) {
    image_text_t text(kFont, D3DXVECTOR2(100.4f, 200), 1.0, 1.0f);
    text.set_codes({1, 2}).set_align(c.align);
    pass_t pass;
    text.predraw(pass.state);
    ASSERT_EQ(text.entries.size(), 2u);
    EXPECT_NEAR(text.entries[0].box->position.x, c.first_x, 1e-4) << c.align.horizontal;
    EXPECT_NEAR(text.entries[1].box->position.x, c.first_x + 10 - 2, 1e-4) << c.align.horizontal;
    EXPECT_FLOAT_EQ(text.entries[0].box->position.y, c.y) << c.align.vertical;
  }
}

TEST_F(ImageTextTest, ScaleSpreadsTheRunAndColourReachesEveryGlyph) {
  image_text_t text(kFont, D3DXVECTOR2(0, 0), 1.0, 2.0f);
  text.set_codes({0, 1}).set_align({-1, 1}).set_color(0xFF00FF00u).set_alpha(0.5);
  pass_t pass;
  text.predraw(pass.state);
  // The bearing and the advance double with the scale, to 2 and 20, while the 0.15 stays as it is.
  EXPECT_EQ(xs(text), (std::vector<float>{0.15f + 2, 0.15f + 2 + 20}));
  for (const auto& e : text.entries) {
    EXPECT_FLOAT_EQ(e.box->scale.x, 2.0f);
    EXPECT_EQ(e.box->color, 0xFF00FF00u);
    EXPECT_EQ(e.box->alpha, 0.5);
  }
  // A colour change alone keeps the glyph boxes.
  const auto* first = text.entries[0].box.get();
  text.set_color(0xFFFF0000u);
  text.predraw(pass.state);
  // The same address means that predraw recoloured the existing box instead of building a new one.
  EXPECT_EQ(text.entries[0].box.get(), first);
  EXPECT_EQ(first->color, 0xFFFF0000u);
}

}  // namespace
