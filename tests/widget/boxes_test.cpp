/*
 * Checks how solid and gradation boxes turn a rectangle, a colour and the state of a pass into
 * vertices, using a device that records its calls. A box is used in two steps: predraw builds its
 * corners from the rectangle, and draw turns them into coloured vertices and issues one triangle
 * fan, or nothing when the box is fully transparent. The pass supplies the transform, the opacity
 * and the choice of point filtering. Corners are rebuilt only when a revision counter has moved,
 * so changes have to go through the setters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "widget/gradation_box.h"
#include "widget/solid_box.h"
#include "widget_fixture.h"

namespace boxes_test {

using namespace plovik::widget;
using platform::d3d9::call_t;
using widget_test::kNaN;
using widget_test::pass_t;

class BoxesTest : public widget_test::widget_fixture_t {};

// Only the top byte changes. The product is truncated, not rounded: 0x80 is 128, and 128 × 0.999 =
// 127.87 gives 0x7F. Results are held between 0 and 255, so 64 × 8 = 512 becomes 0xFF, while a
// negative factor or NaN gives 0.
TEST(ScaleAlpha, AlphaByteScalesByTheFactor) {
  struct case_t {
    uint32_t color;
    double factor;
    uint32_t expected;
  } cases[] = {
      {0xFFFFFFFFu, 0.25, 0x3FFFFFFFu},  // trunc(255 × 0.25) = 63
      {0x80123456u, 1.0, 0x80123456u},   // exactly 1 keeps the colour
      {0x80FFFFFFu, 0.999, 0x7FFFFFFFu},        {0xFF00FF00u, 2.0, 0xFF00FF00u},  // clamped to 255
      {0x40FFFFFFu, 8.0, 0xFFFFFFFFu},          {0xFFFFFFFFu, -1.0, 0x00FFFFFFu},
      {0xFFFFFFFFu, std::nan(""), 0x00FFFFFFu},
  };
  for (const case_t& c : cases) EXPECT_EQ(scale_alpha(c.color, c.factor), c.expected) << c.factor;
}

// The box's opacity and that of the pass multiply: 255 × 0.5 × 0.5 = 63.75 is cut to 63, or 0x3F.
// What counts is the resulting alpha byte, so an opaque white box at 0.001 is not drawn either, as
// 0.255 is cut to 0.
TEST_F(BoxesTest, SolidBoxDrawsInItsColourScaledByBothOpacities) {
  struct case_t {
    uint32_t color;
    double alpha;
    double pass_alpha;
    uint32_t drawn;  // 0: nothing drawn
  } cases[] = {
      {0xFFFFFFFFu, 0.5, 0.5, 0x3FFFFFFFu},
      {0x00FFFFFFu, 1.0, 1.0, 0},
      {0xC0102030u, 1.0, 1.0, 0xC0102030u},
      {0xFFFFFFFFu, 0.001, 1.0, 0},
  };
  for (const case_t& c : cases) {
    solid_box_t box({10, 20, 30, 40}, c.color, c.alpha);
    pass_t pass(true, c.pass_alpha);
    box.predraw(pass.state);
    // Drops whatever setting up and predraw sent to the device, so the counts below belong to draw
    // alone.
    clear_calls();
    box.draw(pass.state);
    const auto draws = calls_of(call_t::draw_primitive_up);
    if (c.drawn == 0) {
      EXPECT_TRUE(draws.empty()) << std::hex << c.color;
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, static_cast<DWORD>(D3DPT_TRIANGLEFAN));
    EXPECT_EQ(draws[0].b, 2u);
    EXPECT_EQ(draws[0].c, 20u);
    for (const color_vertex_t& v : box.vertices) EXPECT_EQ(v.color, c.drawn) << std::hex << c.color;
    const auto fvfs = calls_of(call_t::set_fvf);
    ASSERT_EQ(fvfs.size(), 2u) << "the format is set and put back";
    EXPECT_EQ(fvfs[0].a, kColorFvf);
  }
}

// Vertices sit half a pixel up and left of the corners, as Direct3D 9 needs to line up with pixel
// centres. Under point filtering the corner is rounded first and shifted afterwards: 20.7 becomes
// 21 and then 20.5. With the transform, 10.2 × 2 + 100 − 0.5 = 119.9.
TEST_F(BoxesTest, CornersFollowThePassTransformAndSnapUnderPointFiltering) {
  solid_box_t box({10.2f, 20.7f, 30.5f, 41.5f}, 0xFFFFFFFFu, 1.0);
  struct case_t {
    bool point;
    bool scaled;
    float left, top, right, bottom;
  } cases[] = {
      {false, false, 9.7f, 20.2f, 30.0f, 41.0f},
      {true, false, 9.5f, 20.5f, 29.5f, 41.5f},      // ties go to even: 30.5 -> 30, 41.5 -> 42
      {false, true, 119.9f, 90.9f, 160.5f, 132.5f},  // ×2, then +(100, 50)
  };
  for (const case_t& c : cases) {
    pass_t pass(c.point);
    if (c.scaled) pass.transform(2, 2, 100, 50);
    box.predraw(pass.state);
    box.draw(pass.state);
    const color_vertex_t* v = box.vertices;
    EXPECT_FLOAT_EQ(v[0].x, c.left);
    EXPECT_FLOAT_EQ(v[0].y, c.top);
    EXPECT_FLOAT_EQ(v[1].x, c.right);
    EXPECT_FLOAT_EQ(v[1].y, c.top);
    EXPECT_FLOAT_EQ(v[2].x, c.right);
    EXPECT_FLOAT_EQ(v[2].y, c.bottom);
    EXPECT_FLOAT_EQ(v[3].x, c.left);
    EXPECT_FLOAT_EQ(v[3].y, c.bottom);
    EXPECT_FLOAT_EQ(v[0].rhw, 1.0f);
  }
}

TEST_F(BoxesTest, GeometryIsRebuiltOnlyAfterItsCounterMoved) {
  solid_box_t box({0, 0, 10, 10}, 0xFFFFFFFFu, 1.0);
  pass_t pass;
  box.predraw(pass.state);
  // Writing the field directly leaves the counter alone, so the next predraw keeps the old right
  // edge of 10. The setter below uses 60 rather than 50, so the final check can pass only with the
  // newly set rectangle.
  box.rect.right = 50;  // behind the setter's back: not seen
  box.predraw(pass.state);
  EXPECT_FLOAT_EQ(box.corners[1].x, 10.0f);
  box.set_rect({0, 0, 60, 10});
  box.predraw(pass.state);
  EXPECT_FLOAT_EQ(box.corners[1].x, 60.0f);
}

// The band runs from the named edge inwards by the given width, and corners 0 and 3 both lie on
// its inner line. A width of NaN takes the whole rectangle, and one that is too large stops at the
// opposite edge. In an inverted rectangle the band still starts at the named side: with top at 50
// and bottom at 0, a width of 5 puts the line at 45.
TEST_F(BoxesTest, GradationBandLiesAlongTheNamedEdge) {
  struct case_t {
    rect_t rect;
    directional_t dir;
    float width;
    float inner;  // the inner line: y for up and down, x for right and left
  } cases[] = {
      {{0, 0, 100, 50}, kUp, 5, 5},     {{0, 0, 100, 50}, kUp, kNaN, 50},  // the whole rectangle
      {{0, 0, 100, 50}, kUp, 500, 50},                                     // held inside the rectangle
      {{0, 0, 100, 50}, kRight, 5, 95}, {{0, 0, 100, 50}, kRight, kNaN, 0},
      {{0, 0, 100, 50}, kDown, 5, 45},  {{0, 0, 100, 50}, kDown, 500, 0},
      {{0, 0, 100, 50}, kLeft, 5, 5},   {{0, 0, 100, 50}, kLeft, 1000, 100},
      {{0, 50, 100, 0}, kUp, 5, 45},  // inverted: measured the other way
      {{100, 0, 0, 50}, kLeft, 5, 95},
  };
  for (const case_t& c : cases) {
    gradation_box_t box(c.rect, c.dir, 0xFFFF0000u, 0x000000FFu, 1.0, c.width);
    pass_t pass;
    box.predraw(pass.state);
    const bool vertical = c.dir == kUp || c.dir == kDown;
    const float first = vertical ? box.corners[0].y : box.corners[0].x;
    const float fourth = vertical ? box.corners[3].y : box.corners[3].x;
    EXPECT_FLOAT_EQ(first, c.inner) << c.dir << " " << c.width;
    EXPECT_FLOAT_EQ(fourth, c.inner) << c.dir << " " << c.width;
  }
}

// The first four vertices carry the start colour and fill the area beyond the band, from y = 10 to
// 50. The last two lie on the top edge in the end colour, so the blend happens between y = 10 and
// 0. Six vertices make a fan of four triangles. The opacity applies to both colours: 255 × 0.5 is
// cut to 0x7F, and 128 × 0.5 is 0x40.
TEST_F(BoxesTest, GradationFanBlendsFromStartAtTheInnerLineToEndAtTheEdge) {
  gradation_box_t box({0, 0, 100, 50}, kUp, 0xFFFF0000u, 0x800000FFu, 0.5, 10);
  pass_t pass(false);
  box.predraw(pass.state);
  clear_calls();
  box.draw(pass.state);
  const float expected[6][2] = {{100, 10}, {100, 50}, {0, 50}, {0, 10}, {0, 0}, {100, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(box.vertices[i].x, expected[i][0] - 0.5f) << i;
    EXPECT_FLOAT_EQ(box.vertices[i].y, expected[i][1] - 0.5f) << i;
    EXPECT_EQ(box.vertices[i].color, i < 4 ? 0x7FFF0000u : 0x400000FFu) << i;
  }
  const auto draws = calls_of(call_t::draw_primitive_up);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].b, 4u);

  // Both colours have a zero alpha byte here, so the draw is skipped although the box itself is
  // fully opaque.
  gradation_box_t clear({0, 0, 100, 50}, kUp, 0x00FF0000u, 0x000000FFu, 1.0, 10);
  clear.predraw(pass.state);
  clear_calls();
  clear.draw(pass.state);
  EXPECT_TRUE(calls_of(call_t::draw_primitive_up).empty());
}

// The direction is part of the geometry, so its setter must move the counter just as a new
// rectangle does. Without that, predraw would keep the inner line at 5, measured from the top,
// instead of 50 − 5 = 45.
TEST_F(BoxesTest, GradationDirectionChangeRebuildsTheGeometry) {
  gradation_box_t box({0, 0, 100, 50}, kUp, 0xFFFFFFFFu, 0xFFFFFFFFu, 1.0, 5);
  pass_t pass;
  box.predraw(pass.state);
  const uint32_t before = box.geometry_revision;
  box.set_dir(kDown);
  EXPECT_EQ(box.geometry_revision, before + 1);
  box.predraw(pass.state);
  EXPECT_FLOAT_EQ(box.corners[0].y, 45.0f);
}

}  // namespace
