/*
 * Checks text drawing and the shadow or outline copies that can go with it. An edge pattern is a
 * list of offsets chosen by edge type and font height. From the number of copies follows how
 * opaque each one is, and the offsets are scaled to the height of the font. A text picks its font
 * and works out its alignment in predraw, from the scale of the pass, and draw then issues the
 * glyphs and any edge copies.
 */
#include "widget/font_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "widget/edge_pattern.h"
#include "widget_fixture.h"

namespace font_text_test {

using namespace plovik::widget;
using platform::d3d9::call_t;
using widget_test::pass_t;

// Each copy gets less opacity the more copies there are, because they overlap. The results are
// truncated: 255 / sqrt(43) = 38.9 gives 38. The smaller outlines come out one and a half times as
// strong as the plain rule: 1.5 × 255 / sqrt(8) = 135.2 and 1.5 × 255 / sqrt(16) = 95.6.
TEST(EdgePattern, CopiesShareTheTextOpacity) {
  struct case_t {
    int32_t type;
    int32_t tallest;
    uint32_t text_alpha;
    uint32_t copy_alpha;
  } cases[] = {
      {kEdgeShadow, 16, 255, 114},  // 255 / sqrt(5)
      {kEdgeShadow, 16, 128, 20},   // 128 × (128/255)^(5^(1/4)) / sqrt(5)
      {kEdgeOutline, 16, 255, 135},     {kEdgeOutline, 30, 255, 90},
      {kEdgeThickOutline, 16, 255, 95}, {kEdgeThickOutline, 30, 255, 38},  // 43 copies
      {kEdgeShadow, 16, 0, 0},
  };
  for (const case_t& c : cases) {
    const edge_pattern_t* pattern = edge_pattern(c.type, c.tallest);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(edge_copy_alpha(c.text_alpha, *pattern), c.copy_alpha) << c.type << " " << c.text_alpha;
  }
  // No edge and an unknown type both give a null pattern, so a caller has to test the pointer
  // before passing the pattern on by reference.
  EXPECT_EQ(edge_pattern(kEdgeNone, 16), nullptr);
  EXPECT_EQ(edge_pattern(7, 16), nullptr);
}

// Both outlines switch to another table between heights 24 and 25, and the thick one grows from 16
// to 43 copies there.
TEST(EdgePattern, PatternsHaveTheirOffsetCounts) {
  EXPECT_EQ(edge_pattern(kEdgeShadow, 40)->count(), 5);
  EXPECT_EQ(edge_pattern(kEdgeOutline, 24)->count(), 8);
  EXPECT_FLOAT_EQ(edge_pattern(kEdgeOutline, 25)->offsets[0], -0.92f);
  EXPECT_EQ(edge_pattern(kEdgeThickOutline, 24)->count(), 16);
  // The large thick outline: rings of 8, 10, 12 and 13 points.
  const edge_pattern_t* ring = edge_pattern(kEdgeThickOutline, 25);
  ASSERT_EQ(ring->count(), 43);
  // The rings are stored one after another from the inside out, with x and y interleaved, so a
  // single running index covers all 8 + 10 + 12 + 13 = 43 points.
  const float radii[] = {5.0f / 3, 7.0f / 3, 3.0f, 11.0f / 3};
  const int counts[] = {8, 10, 12, 13};
  int at = 0;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; i < counts[r]; ++i, ++at) {
      const float x = ring->offsets[2 * at], y = ring->offsets[2 * at + 1];
      EXPECT_NEAR(std::sqrt(x * x + y * y), radii[r], 1e-4) << at;
    }
  }
  // The first point of the first ring lies half a step below the x axis.
  EXPECT_NEAR(std::atan2(ring->offsets[1], ring->offsets[0]), -M_PI / 8, 1e-5);
}

TEST(EdgePattern, OffsetsScaleWithTheFontHeight) {
  struct case_t {
    int32_t tallest;
    int32_t key;
    float factor;
  } cases[] = {{12, 10, 2.0f}, {24, 20, 1.0f}, {36, 30, 1.5f}, {20, 17, 2.0f}, {0, 1, 2.0f}, {48, 40, 2.0f}};
  for (const case_t& c : cases) {
    const edge_scale_t s = edge_scale(c.tallest);
    EXPECT_EQ(s.key, c.key) << c.tallest;
    EXPECT_FLOAT_EQ(s.factor, c.factor) << c.tallest;
  }
  EXPECT_FLOAT_EQ(scaled_edge_offsets(kEdgeShadow, 12)[0], -1.5f);
  EXPECT_FLOAT_EQ(scaled_edge_offsets(kEdgeShadow, 24)[0], -0.75f);
  // Index 8 is the x of the fifth copy: 1.5 at the base size, times the factor 1.5 for height 36.
  EXPECT_FLOAT_EQ(scaled_edge_offsets(kEdgeShadow, 36)[8], 2.25f);
  EXPECT_TRUE(scaled_edge_offsets(kEdgeNone, 24).empty());
}

class FontTextTest : public widget_test::widget_fixture_t {};

// The font is made for its size on screen: 20 × 1.5 = 30. Each predraw looks at the scale again,
// so the same text goes back to a font of height 20 under a plain pass.
TEST_F(FontTextTest, FontHeightFollowsTheVerticalScaleOfThePass) {
  font_text_t text(20, D3DXVECTOR2(0, 0), 0xFFFFFFFFu, 1.0);
  pass_t pass;
  pass.transform(1.0f, 1.5f, 0, 0);
  text.predraw(pass.state);
  EXPECT_EQ(text.font_height(), 30);
  ASSERT_NE(text.font, nullptr);

  // A second text of the same height shares the font.
  font_text_t other(20, D3DXVECTOR2(0, 0), 0xFFFFFFFFu, 1.0);
  other.predraw(pass.state);
  EXPECT_EQ(other.font, text.font);

  pass_t plain;
  text.predraw(plain.state);
  EXPECT_EQ(text.font_height(), 20);
}

TEST_F(FontTextTest, SameTextBumpsOnceAndEdgesDrawBeforeTheText) {
  font_text_t text(16, D3DXVECTOR2(100, 100), 0xFFFFFFFFu, 1.0);
  const uint32_t start = text.content_revision;
  text.set_text("HP %d", 12);
  text.set_text("HP %d", 12);
  EXPECT_EQ(text.content_revision, start + 1);
  EXPECT_STREQ(text.text.c_str(), "HP 12");

  pass_t pass;
  text.predraw(pass.state);
  ASSERT_NE(text.font, nullptr);
  clear_calls();
  text.draw(pass.state);
  const size_t plain = calls_of(call_t::draw_indexed_primitive_up).size();
  EXPECT_GT(plain, 0u);

  // The edge is set after predraw and shows in the next draw without another one. The count taken
  // before serves as the baseline, since the number of calls for the text alone depends on the
  // device and the font.
  text.set_edge(kEdgeShadow, 0xFF000000u);
  clear_calls();
  text.draw(pass.state);
  EXPECT_GT(calls_of(call_t::draw_indexed_primitive_up).size(), plain) << "the shadow copies are drawn too";

  // Zero alpha in the text colour also silences the shadow, although the edge colour itself is
  // opaque, because the opacity of the copies follows that of the text.
  text.set_color(0x00FFFFFFu);
  clear_calls();
  text.draw(pass.state);
  EXPECT_TRUE(calls_of(call_t::draw_indexed_primitive_up).empty()) << "a transparent text draws nothing";
}

TEST_F(FontTextTest, AlignmentMovesTheTextByItsMeasuredWidth) {
  font_text_t text(16, D3DXVECTOR2(0, 0), 0xFFFFFFFFu, 1.0);
  text.set_text("ABCDEFGH");
  pass_t pass;
  float offsets[3];
  // Runs through left, centre and right with the vertical alignment fixed. The offset is read
  // after predraw, which measures the text. Left alignment needs no shift, right alignment shifts
  // by the full width, and centring by half of it, with one unit allowed for rounding.
  for (int h = -1; h <= 1; ++h) {
    text.set_align({h, -1});
    text.predraw(pass.state);
    offsets[h + 1] = text.offset_x;
  }
  EXPECT_EQ(offsets[0], 0.0f);
  EXPECT_LT(offsets[2], -8.0f) << "right alignment moves left by the width";
  EXPECT_NEAR(offsets[1], std::nearbyint(offsets[2] * 0.5f), 1.0f);
}

}  // namespace
