/*
 * Checks how a row of the image table becomes a rectangle around a position, texture coordinates
 * and a drawn quad, for a still picture and for a gauge that shows part of one. The tests put
 * pictures and records in place before they make a box, because local, uv and texture are read
 * straight after construction. Position and scale reach the still picture's quad in predraw, and
 * draw then writes the vertices. A gauge cuts its corners in predraw, from its range and value.
 */
#include "widget/image_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "widget_fixture.h"

namespace image_box_test {

using namespace plovik::widget;
using platform::d3d9::call_t;
using widget_test::image_record;
using widget_test::kNaN;
using widget_test::pass_t;

class ImageBoxTest : public widget_test::widget_fixture_t {
 protected:
  void SetUp() override {
    widget_fixture_t::SetUp();
    // Source edges given as NaN in a record fall back to this size, so a record of pic without
    // edges covers 20 by 10 pixels.
    picture(RESOURCE_FOLDER::PICTURE, "pic", 20, 10);
  }
  static void expect_rect(const rect_t& r, float l, float t, float rt, float b, const std::string& what) {
    EXPECT_FLOAT_EQ(r.left, l) << what;
    EXPECT_FLOAT_EQ(r.top, t) << what;
    EXPECT_FLOAT_EQ(r.right, rt) << what;
    EXPECT_FLOAT_EQ(r.bottom, b) << what;
  }
};

// The anchor is the offset of the rectangle's top left corner from the position. Record 2 has a 10
// by 4 source and anchor (1, 2), which gives 1, 2, 11, 6. A NaN anchor centres its own axis alone:
// record 5 spans -5 to 5 in x, but runs from -1 to 3 in y.
TEST_F(ImageBoxTest, SourceAndAnchorPlaceThePictureAroundThePosition) {
  tables({image_record(1, 0, 0, kNaN, kNaN, "pic"),         // used area, centred
          image_record(2, 2, 4, 12, 8, "pic", 1, 2),        // anchored
          image_record(3, 2, 4, 12, 8, "pic"),              // centred part
          image_record(4, 0, 0, kNaN, kNaN, "missing"),     // no such picture
          image_record(5, 2, 4, 12, 8, "pic", kNaN, -1)});  // centred in x only
  struct case_t {
    int32_t id;
    float l, t, r, b;
  } cases[] = {
      {1, -10, -5, 10, 5}, {2, 1, 2, 11, 6}, {3, -5, -2, 5, 2}, {5, -5, -1, 5, 3}, {99, 0, 0, 0, 0},
  };
  // Id 99 has no record and gives an all-zero rectangle. Record 4 is left out of the cases because
  // its NaN edges never compare equal.
  for (const case_t& c : cases) {
    image_box_t box(c.id, D3DXVECTOR2(0, 0), 1.0, 1.0f);
    expect_rect(box.local, c.l, c.t, c.r, c.b, "id " + std::to_string(c.id));
  }

  // An unloadable picture keeps NaN edges and zero texture coordinates.
  image_box_t missing(4, D3DXVECTOR2(0, 0), 1.0, 1.0f);
  EXPECT_EQ(missing.texture->state, -1);
  EXPECT_TRUE(std::isnan(missing.local.right));
  EXPECT_EQ(missing.uv[2], 0.0f);
}

TEST_F(ImageBoxTest, TextureCoordinatesCoverTheSourceOfTheWholeTexture) {
  tables({image_record(2, 2, 4, 12, 8, "pic", 0, 0), image_record(1, 0, 0, kNaN, kNaN, "pic", 0, 0)});
  image_box_t part(2, D3DXVECTOR2(0, 0), 1.0, 1.0f);
  ASSERT_EQ(part.texture->state, 1);
  // The divisors come from the texture rather than from the picture's 20 by 10, so the expected
  // values also hold when the texture is larger than the picture.
  const float w = static_cast<float>(part.texture->texture->texture_width);
  const float h = static_cast<float>(part.texture->texture->texture_height);
  EXPECT_FLOAT_EQ(part.uv[0], 2 / w);
  EXPECT_FLOAT_EQ(part.uv[1], 4 / h);
  EXPECT_FLOAT_EQ(part.uv[2], 12 / w);
  EXPECT_FLOAT_EQ(part.uv[3], 8 / h);
  image_box_t whole(1, D3DXVECTOR2(0, 0), 1.0, 1.0f);
  EXPECT_FLOAT_EQ(whole.uv[2], 20 / w);
  EXPECT_FLOAT_EQ(whole.uv[3], 10 / h);
}

TEST_F(ImageBoxTest, SpritePrefixResolvesInTheSpriteFolder) {
  picture(RESOURCE_FOLDER::SPRITE, "glyphs.png", 8, 8);
  tables({image_record(1, 0, 0, kNaN, kNaN, "..\\SPRITE\\glyphs.png"),
          image_record(2, 0, 0, kNaN, kNaN, "sprite\\glyphs.png")});
  image_box_t sprite(1, D3DXVECTOR2(0, 0), 1.0, 1.0f);
  EXPECT_EQ(std::string(sprite.texture->name.c_str()),
            GetResourcePath(RESOURCE_FOLDER::SPRITE, "glyphs.png"));
  EXPECT_EQ(sprite.texture->state, 1);
  image_box_t picture_folder(2, D3DXVECTOR2(0, 0), 1.0, 1.0f);
  EXPECT_EQ(std::string(picture_folder.texture->name.c_str()),
            GetResourcePath(RESOURCE_FOLDER::PICTURE, "sprite\\glyphs.png"));
}

TEST_F(ImageBoxTest, RefreshScalesAndMovesTheQuadAndDrawBindsTheTexture) {
  tables({image_record(1, 0, 0, kNaN, kNaN, "pic")});
  // The local rectangle -10, -5, 10, 5 is doubled and then moved to (100, 50), which gives 80, 40,
  // 120, 60.
  image_box_t box(1, D3DXVECTOR2(100, 50), 0.5, 2.0f);
  pass_t pass(false);
  box.predraw(pass.state);
  expect_rect(box.quad, 80, 40, 120, 60, "quad");
  // Clearing here leaves only the calls of draw itself to be counted below.
  clear_calls();
  box.draw(pass.state);
  // The vertices lie half a pixel up and left of the quad: 80 becomes 79.5 and 60 becomes 59.5.
  EXPECT_FLOAT_EQ(box.vertices[0].x, 79.5f);
  EXPECT_FLOAT_EQ(box.vertices[2].y, 59.5f);
  // An alpha of 0.5 gives 127.5 of 255, cut to 0x7F; the colour channels stay full.
  EXPECT_EQ(box.vertices[0].color, 0x7FFFFFFFu);
  EXPECT_FLOAT_EQ(box.vertices[2].u, box.uv[2]);
  const auto draws = calls_of(call_t::draw_primitive_up);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].c, 28u);
  const auto textures = calls_of(call_t::set_texture);
  ASSERT_GE(textures.size(), 2u);
  EXPECT_EQ(textures[1].b, 1u) << "the picture is bound for the draw";
  // A scale other than 1 draws with linear filtering.
  bool linear = false;
  for (const auto& call : calls_of(call_t::set_sampler_state))
    if (call.b == D3DSAMP_MAGFILTER && call.c == D3DTEXF_LINEAR) linear = true;
  EXPECT_TRUE(linear);
}

// The filled share is (value - minimum) / (maximum - minimum), held between 0 and 1, and the
// direction names the side the fill grows towards. For kLeft, 1 of 4 keeps the right quarter of 40
// pixels, so x runs from 30 to 40. An empty fill collapses both corners onto the position instead
// of leaving a strip of full height.
TEST_F(ImageBoxTest, GaugeShowsThePartItsValueFills) {
  tables({image_record(1, 0, 0, 40, 20, "pic", 0, 0)});
  struct case_t {
    directional_t dir;
    double minimum, maximum, value;
    float l, t, r, b;  // corners 0 and 2, relative to the position (10, 10)
  } cases[] = {
      {kRight, 0, 100, 25, 0, 0, 10, 20},   // the left quarter
      {kRight, 0, 100, -1, 0, 0, 0, 0},     // nothing
      {kRight, 0, 100, 150, 0, 0, 40, 20},  // the whole picture
      {kRight, 5, 5, 0, 0, 0, 40, 20},      // an empty range shows everything
      {kUp, 0, 1, 0.5, 0, 10, 40, 20},      // the bottom half
      {kDown, 0, 1, 0.25, 0, 0, 40, 5},    {kLeft, 0, 4, 1, 30, 0, 40, 20},
  };
  for (const case_t& c : cases) {
    image_gauge_t gauge(1, c.dir, D3DXVECTOR2(10, 10), 1.0f, 1.0);
    gauge.set_range({c.minimum, c.maximum}).set_value(c.value);
    pass_t pass;
    gauge.predraw(pass.state);
    const std::string what = std::to_string(c.dir) + " " + std::to_string(c.value);
    EXPECT_FLOAT_EQ(gauge.corners[0].x, 10 + c.l) << what;
    EXPECT_FLOAT_EQ(gauge.corners[0].y, 10 + c.t) << what;
    EXPECT_FLOAT_EQ(gauge.corners[2].x, 10 + c.r) << what;
    EXPECT_FLOAT_EQ(gauge.corners[2].y, 10 + c.b) << what;
  }
}

TEST_F(ImageBoxTest, GaugeCutsTextureCoordinatesWithTheCorners) {
  tables({image_record(1, 0, 0, 40, 20, "pic", 0, 0)});
  image_gauge_t gauge(1, kRight, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  pass_t pass;
  // No range is set here: such a gauge is half full at 0.5 and whole at 1.0.
  gauge.set_value(0.5);
  gauge.predraw(pass.state);
  EXPECT_FLOAT_EQ(gauge.corner_uv[1][0], gauge.uv[0] + (gauge.uv[2] - gauge.uv[0]) * 0.5f);
  EXPECT_FLOAT_EQ(gauge.corner_uv[0][0], gauge.uv[0]);
  // A later value cuts again from the whole picture, not from the last cut.
  gauge.set_value(1.0);
  gauge.predraw(pass.state);
  EXPECT_FLOAT_EQ(gauge.corner_uv[1][0], gauge.uv[2]);
  EXPECT_FLOAT_EQ(gauge.corners[1].x, 40.0f);
}

}  // namespace
