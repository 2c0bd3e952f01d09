// Look geometry as numbers: the layout record, image looks, the nine-part
// frame, scroll bars, buttons and the cursor, on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/owned_text.h"
#include "menu2/control_appearances.h"
#include "menu2/frame_appearance.h"
#include "menu2/image_appearance.h"
#include "menu2/main_frame.h"
#include "plib/resource_path.h"
#include "support/backend/picture_files.h"
#include "toolkit_fixture.h"

namespace looks_test {

using namespace menu2;
using toolkit_test::toolkit_fixture_t;

// Builds looks from a position, a picture and sometimes a layout record, and checks the resulting
// quads, hit areas and device calls as numbers. Most tests set the inputs, call Rebuild and read
// the corners; others go through DrawAppearance, which maps the look by an SDrawContext, and then
// read what the device recorded. Many expected corners end in .5 because Direct3D 9 puts pixel
// centres on whole coordinates, so a quad is moved by half a pixel to match texels to pixels.
// SetUp opens the device that the textures need.
class Looks : public toolkit_fixture_t {
 protected:
  void SetUp() override {
    toolkit_fixture_t::SetUp();
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    open_device();
  }

  // A picture decoded from PNG bytes, findable in the texture cache by path.
  static texture_ptr_t make_picture(uint32_t w, uint32_t h) {
    // The width is widened before the multiplication, so the product is formed in size_t.
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h, 0xFF808080u);
    std::vector<uint8_t> png;
    EXPECT_TRUE(test_support::encode_png(argb.data(), w, h, &png));
    D3DTexture* t = nullptr;
    EXPECT_EQ(CreateD3DTextureFromMemory(png.data(), static_cast<UINT>(png.size()), &t, D3DFMT_A8R8G8B8),
              D3D_OK);
    // The texture is reference counted, so the smart pointer gives its reference back with Release
    // and must not delete it.
    return texture_ptr_t(t, [](D3DTexture* p) { p->Release(); });
  }

  static texture_ptr_t make_texture(UINT w, UINT h) {
    D3DTexture* t = nullptr;
    // The pixels are never filled in: the geometry depends on the size alone.
    EXPECT_EQ(CreateD3DTexture(&t, w, h, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
    return texture_ptr_t(t, [](D3DTexture* p) { p->Release(); });
  }

  // A quad's corners {x0, y0, x1, y1} and texture range {u0, v0, u1, v1}.
  static std::array<float, 4> box(const quad_batch_t& b, size_t q) {
    // Vertices 0 and 2 are opposite corners, top left and bottom right, and are enough to describe
    // an upright quad.
    return {b.position(q, 0)[0], b.position(q, 0)[1], b.position(q, 2)[0], b.position(q, 2)[1]};
  }
  static std::array<float, 4> uv(const quad_batch_t& b, size_t q) {
    return {b.vertex(q, 0).u, b.vertex(q, 0).v, b.vertex(q, 2).u, b.vertex(q, 2).v};
  }

  // In a record 0 means "take it from the picture". It is a member because SetRecord is given its
  // address and the frames are used after that call.
  SMainFrame zero_{};
};

using box_t = std::array<float, 4>;

TEST_F(Looks, LayoutRecordIsSixteenLittleEndianIntegersOrZeros) {
  std::vector<uint8_t> bytes(64);
  // Sets the low byte of each integer, which gives 1 to 16 when read as little endian; the last is
  // then replaced.
  for (int i = 0; i < 16; ++i) bytes[i * 4] = static_cast<uint8_t>(i + 1);
  bytes[60] = 0xFE, bytes[61] = bytes[62] = bytes[63] = 0xFF;  // -2
  const SMainFrame r = ParseMainFrame(bytes.data(), bytes.size());
  EXPECT_EQ(r.corner_width, 1);
  EXPECT_EQ(r.inset_bottom, 6);
  EXPECT_EQ(r.right_arrow_x, 15);
  EXPECT_EQ(r.right_arrow_y, -2);
  // One byte short and one byte long are both refused; a longer record is not cut down to 64.
  for (size_t size : {63u, 65u}) {
    graphics_test::log_capture_t log;
    // Filled with 0x11 so that a record read in part would show up as something other than zero.
    std::vector<uint8_t> wrong(size, 0x11);
    const SMainFrame z = ParseMainFrame(wrong.data(), wrong.size());
    EXPECT_EQ(z.corner_width, 0);
    EXPECT_EQ(z.right_arrow_y, 0);
    EXPECT_TRUE(log.contains("error: mainFrame size error. 64 != " + std::to_string(size))) << log.text();
  }
}

TEST_F(Looks, ImageLookPlacesItsCutOnWholePixels) {
  CImageAppearance look(10.4f, 20.6f);
  auto t = make_texture(64, 32);
  // The edges are left, top, right, bottom, so the cut is 24 - 8 = 16 wide and 12 - 4 = 8 high.
  const float rect[4] = {8, 4, 24, 12};
  ASSERT_TRUE(look.SetImage(t, rect));
  look.Rebuild();
  EXPECT_FLOAT_EQ(look.corner(0).x, 9.5f);  // trunc(10.9) - 0.5
  EXPECT_FLOAT_EQ(look.corner(0).y, 20.5f);
  EXPECT_FLOAT_EQ(look.corner(2).x, 25.5f);  // 16 wide
  EXPECT_FLOAT_EQ(look.corner(2).y, 28.5f);  // 8 high
  // Texture coordinates are the cut divided by the picture's size: 8 / 64 across and 12 / 32 down.
  EXPECT_FLOAT_EQ(look.corner(0).u, 8.0f / 64);
  EXPECT_FLOAT_EQ(look.corner(2).v, 12.0f / 32);
  EXPECT_FALSE(look.whole_image());
  // A texture alone keeps the fixed cut; a texture without a device texture
  // clears the image.
  EXPECT_TRUE(look.SetImage(t));
  EXPECT_EQ(look.source_rect()[2], 24.0f);
  // A D3DTexture object without a device texture behind it: SetImage returns false and also
  // forgets the earlier picture and cut.
  auto empty = std::make_shared<D3DTexture>();
  EXPECT_FALSE(look.SetImage(empty));
  EXPECT_TRUE(look.whole_image());
  EXPECT_EQ(look.image(), nullptr);
}

TEST_F(Looks, DrawContextScalesThenTranslatesAndCopiesOwnTheirMatrix) {
  SDrawContext identity;
  EXPECT_TRUE(identity.IsIdentity());
  const float r[4] = {1, 2, 3, 4};
  float out[4];
  identity.MapRect(r, out);
  EXPECT_EQ((box_t{out[0], out[1], out[2], out[3]}), (box_t{1, 2, 3, 4}));
  SDrawContext c(10, 20, 2.0f);
  // Scale first, then offset: x 1 * 2 + 10 = 12, y 2 * 2 + 20 = 24. The other order would give 22
  // for x.
  c.MapRect(r, out);
  EXPECT_EQ((box_t{out[0], out[1], out[2], out[3]}), (box_t{12, 24, 16, 28}));
  const SDrawContext copy = c;
  // The addresses must differ, as a copy that pointed to the first context's matrix would depend
  // on its lifetime.
  EXPECT_NE(&copy.Transform(), &c.Transform());
  EXPECT_EQ(copy.Transform()._41, 10.0f);
  EXPECT_EQ(copy.Transform()._22, 2.0f);

  // An image look draws its quad through the context at the opacity.
  CImageAppearance look(0, 0);
  ASSERT_TRUE(look.SetImage(make_texture(8, 8)));
  platform::d3d9::clear_recorded_calls(device_);
  DrawAppearance(look, SDrawContext(10, 20, 2.0f, 0.25f));
  // A fan of two triangles is one quad, so this counts the quads drawn this way.
  int fans = 0;
  for (const auto& call : platform::d3d9::recorded_calls(device_))
    fans +=
        call.call == platform::d3d9::call_t::draw_primitive_up && call.a == D3DPT_TRIANGLEFAN && call.b == 2;
  EXPECT_EQ(fans, 1);
  // After a draw corner() holds the mapped coordinates, not those made by Rebuild.
  EXPECT_FLOAT_EQ(look.corner(0).x, 9.0f);   // (-0.5) * 2 + 10
  EXPECT_FLOAT_EQ(look.corner(2).y, 35.0f);  // 7.5 * 2 + 20
  // 0.25 * 255 = 63.75 rounds to 64, which is 0x40 in the alpha byte.
  EXPECT_EQ(look.corner(1).color, 0x40FFFFFFu);
  platform::d3d9::clear_recorded_calls(device_);
  DrawAppearance(look, SDrawContext(0, 0, 1.0f, 0.0f));
  // At opacity 0 the draw stops before touching the device: not even a state change is recorded.
  EXPECT_TRUE(platform::d3d9::recorded_calls(device_).empty());
}

TEST_F(Looks, FrameCornersAndMarginsComeFromTheCornerPictureWithAZeroRecord) {
  struct case_t {
    float scale;
    float corner;
  };
  // With a zero record a corner is half the 32-pixel picture: 16 at scale 1 and 16 * 1.5 = 24 at
  // the larger one.
  for (const case_t& c : {case_t{1.0f, 16.0f}, case_t{1.5f, 24.0f}}) {
    SCOPED_TRACE(c.scale);
    CStandardFrameAppearance frame(100, 50);
    frame.SetRecord(&zero_);
    frame.corners.image = make_texture(32, 32);
    frame.SetFrameScale(c.scale);
    frame.Rebuild();
    ASSERT_EQ(frame.corners.count(), 4u);
    for (size_t q = 0; q < 4; ++q) {
      const box_t b = box(frame.corners, q);
      EXPECT_FLOAT_EQ(b[2] - b[0], c.corner);
      EXPECT_FLOAT_EQ(b[3] - b[1], c.corner);
    }
    // The scale changes the size on screen but not the cut: each corner still takes its own
    // quarter of the picture.
    EXPECT_EQ(uv(frame.corners, 0), (box_t{0, 0, 0.5f, 0.5f}));
    EXPECT_EQ(uv(frame.corners, 3), (box_t{0.5f, 0.5f, 1, 1}));
    EXPECT_FLOAT_EQ(box(frame.corners, 3)[0], 99.5f);  // at (W, H)
  }
  CStandardFrameAppearance frame(100, 50);
  frame.SetRecord(&zero_);
  frame.corners.image = make_texture(32, 32);
  frame.SetFrameScale(1.0f);
  float outer[4];
  frame.OuterBounds(outer, SDrawContext());
  // The margin is 16 - 1 = 15, so left and top are at -15. Right and bottom reach 100 + 16 and 50
  // + 16, which makes the area 131 wide.
  EXPECT_EQ((box_t{outer[0], outer[1], outer[2], outer[3]}), (box_t{-15, -15, 116, 66}));
}

TEST_F(Looks, FrameEdgesStartOnePixelInAndTheBackgroundTilesAtTheScale) {
  CStandardFrameAppearance frame(100, 50);
  frame.SetRecord(&zero_);
  frame.SetFrameScale(1.0f);
  frame.background.image = make_texture(64, 64);
  frame.sides.image = make_texture(32, 32);
  frame.top_bottom.image = make_texture(32, 32);
  frame.corners.image = make_texture(32, 32);
  frame.Rebuild();
  ASSERT_EQ(frame.sides.count(), 2u);
  // 16 thick (half the picture), from y 1; trunc(-16 + 0.5) = -15.
  EXPECT_EQ(box(frame.sides, 0), (box_t{-15.5f, 0.5f, 0.5f, 49.5f}));
  EXPECT_EQ(box(frame.sides, 1), (box_t{99.5f, 0.5f, 115.5f, 49.5f}));
  // Across, the right side takes the right half of the picture. Down, v runs to 50 / 32, past 1,
  // so the picture repeats and is not stretched.
  EXPECT_EQ(uv(frame.sides, 1), (box_t{0.5f, 0, 1, 50.0f / 32}));
  ASSERT_EQ(frame.top_bottom.count(), 2u);
  EXPECT_EQ(box(frame.top_bottom, 0), (box_t{0.5f, -15.5f, 99.5f, 0.5f}));
  EXPECT_EQ(box(frame.top_bottom, 1), (box_t{0.5f, 49.5f, 99.5f, 65.5f}));
  EXPECT_EQ(uv(frame.top_bottom, 1), (box_t{0, 0.5f, 100.0f / 32, 1}));
  ASSERT_EQ(frame.background.count(), 1u);
  const box_t bg = box(frame.background, 0);
  EXPECT_FLOAT_EQ(bg[0], -14.5f);  // trunc(-15 + 0.5)
  EXPECT_FLOAT_EQ(bg[2] - bg[0], 131.0f);
  // The background spans the 131 pixels of the outer area, and one tile is 64 pixels at scale 1.
  EXPECT_FLOAT_EQ(uv(frame.background, 0)[2], 131.0f / 64);
}

TEST_F(Looks, NarrowFramesAndOverridesChangeWhatIsBuilt) {
  CStandardFrameAppearance frame(0.4f, 30);
  frame.SetRecord(&zero_);
  frame.SetFrameScale(1.0f);
  frame.top_bottom.image = make_texture(32, 16);
  frame.corners.image = make_texture(32, 32);
  frame.Rebuild();
  EXPECT_EQ(frame.top_bottom.count(), 0u);  // width rounds to 0
  EXPECT_EQ(frame.corners.count(), 4u);

  // An override of 0 is a real zero; the record's 0 means "from the picture".
  frame.corner_width = 0;
  const frame_metrics_t m = frame.Metrics();
  EXPECT_TRUE(m.corner_x_defined);
  EXPECT_FLOAT_EQ(m.margin[0], -1.0f);
  EXPECT_FALSE(m.corner_y_defined);
  EXPECT_FLOAT_EQ(m.margin[1], 15.0f);
  SMainFrame record{};
  record.corner_width = 10;
  record.inset_left = 4;
  frame.SetRecord(&record);
  // kUnset withdraws the override and lets the record's 10 count again.
  frame.corner_width = CStandardFrameAppearance::kUnset;
  EXPECT_FLOAT_EQ(frame.Metrics().margin[0], 5.0f);  // (10 - 4) * 1 - 1
  frame.inset_left = 0;
  // An inset override of 0 replaces the record's 4: (10 - 0) * 1 - 1 = 9.
  EXPECT_FLOAT_EQ(frame.Metrics().margin[0], 9.0f);
}

TEST_F(Looks, EdgesUsePointFilteringOnlyAtAnOverallScaleOfOne) {
  CStandardFrameAppearance frame(40, 40);
  frame.SetRecord(&zero_);
  frame.sides.image = make_texture(16, 16);
  // The product of both scales decides: 2.0 * 0.5 is 1 again and goes back to point filtering,
  // although neither factor is 1.
  for (const auto& [frame_scale, context_scale, filter] :
       {std::tuple{1.0f, 1.0f, D3DTEXF_POINT}, std::tuple{1.5f, 1.0f, D3DTEXF_LINEAR},
        std::tuple{2.0f, 0.5f, D3DTEXF_POINT}}) {
    frame.SetFrameScale(frame_scale);
    platform::d3d9::clear_recorded_calls(device_);
    DrawAppearance(frame, SDrawContext(0, 0, context_scale));
    // A start value that is no filter, so a draw that sets none fails the check.
    DWORD first_min_filter = 0xFFFF;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      if (call.call == platform::d3d9::call_t::set_sampler_state && call.b == D3DSAMP_MINFILTER) {
        first_min_filter = call.c;
        break;
      }
    EXPECT_EQ(first_min_filter, static_cast<DWORD>(filter)) << frame_scale << " x " << context_scale;
  }
}

TEST_F(Looks, SerialsRestartAfterTheLastLook) {
  {
    CImageAppearance a, b;
    EXPECT_EQ(b.serial(), a.serial() + 1);
  }
  // Both looks above are gone at the end of their block, so numbering starts at 1 again. The check
  // relies on no other look being alive.
  CImageAppearance c;
  EXPECT_EQ(c.serial(), 1);
}

TEST_F(Looks, ColourHelpers) {
  // WithAlpha replaces the alpha byte and ignores the old 0x12: 0.5 * 255 rounds to 0x80. Values
  // above 1 are held at 0xFF.
  EXPECT_EQ(WithAlpha(0x12345678u, 0.5f), 0x80345678u);
  EXPECT_EQ(WithAlpha(0x12345678u, 2.0f), 0xFF345678u);
  EXPECT_EQ(OpacityColor(0.0f), 0x00FFFFFFu);
  EXPECT_EQ(OpacityColor(1.5f), 0xFFFFFFFFu);
  EXPECT_EQ(OpacityColor(0.25f), 0x40FFFFFFu);
  // ApplyOpacity multiplies the alpha that is there, 0x80 * 0.5 = 0x40, and holds a negative
  // opacity at 0. The colour bytes stay.
  EXPECT_EQ(ApplyOpacity(0x80102030u, 0.5f), 0x40102030u);
  EXPECT_EQ(ApplyOpacity(0x80102030u, -1.0f), 0x00102030u);
  // Halves go away from zero on both sides; adding 0.5 and truncating would give -1 here.
  EXPECT_EQ(RoundAway(-1.5f), -2);
  EXPECT_EQ(RoundAway(1.5f), 2);
}

class ScrollBar : public Looks {
 protected:
  // Gives a bar at x -2 with the range 0 to 1000 and no thumb ratio set. A picture size of 0
  // leaves the bar without a picture. Its margins are quarters, which come to 8 pixels for the
  // 32-pixel thumb cut from a 64-pixel picture.
  std::unique_ptr<CStandardScrollBarAppearance> bar(int orientation, float length, UINT picture = 64) {
    const float margins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    auto b = std::make_unique<CStandardScrollBarAppearance>(orientation, -2.0f, 0.0f, margins);
    b->quads.image = picture ? make_texture(picture, picture) : nullptr;
    b->SetRange(0, 1000);
    b->SetLength(length);
    return b;
  }
};

TEST_F(ScrollBar, ThumbRatioZeroDrawsOnlyTheTwoCapsAtTheOffset) {
  auto b = bar(0, 200);
  b->SetPosition(500);
  b->Rebuild();
  // With no ratio the thumb has no body, so the two caps meet at the offset: one ends at 99.5,
  // where the other begins.
  ASSERT_EQ(b->quads.count(), 2u);
  // Travel 200: offset 100. Upper cap 16 rows above, lower cap right at it.
  // x: trunc(-2 - 16 + 0.5) = -17, 32 wide.
  EXPECT_EQ(box(b->quads, 0), (box_t{-17.5f, 83.5f, 14.5f, 99.5f}));
  EXPECT_EQ(box(b->quads, 1), (box_t{-17.5f, 99.5f, 14.5f, 115.5f}));
  // The lower cap is rows 16 to 32 of 64, and both caps use the left half of the picture.
  EXPECT_EQ(uv(b->quads, 1), (box_t{0, 0.25f, 0.5f, 0.5f}));
}

TEST_F(ScrollBar, TheThumbBodyNeverStretchesMoreThanItsRowsOfThePicture) {
  for (float ratio : {0.1f, 0.5f, 1.0f}) {
    auto b = bar(0, 400);
    b->SetThumbRatio(ratio);
    b->Rebuild();
    ASSERT_EQ(b->quads.count(), 3u);
    const box_t t = uv(b->quads, 0);
    EXPECT_FLOAT_EQ(t[1], 1.0f / 64);
    EXPECT_LE(t[3], 31.0f / 64 + 1e-6f) << ratio;  // row 1 + 29 rows + 1
    // The height on screen follows the ratio, 40, 200 and 400 pixels, while the rows taken from
    // the picture stay within the limit above.
    EXPECT_FLOAT_EQ(box(b->quads, 0)[3] - box(b->quads, 0)[1], std::trunc(400 * ratio + 0.5f));
  }
}

TEST_F(ScrollBar, PositionsClampAndAnEmptyRangeOrTrackNeverDividesByZero) {
  auto b = bar(0, 100);
  b->SetPosition(5000);
  EXPECT_EQ(b->position(), 1000);
  b->SetPosition(-3);
  EXPECT_EQ(b->position(), 0);
  // Setting a range clamps the position anew: the 0 from before becomes 7. The range has no span,
  // so the offset is 0 and not 0 / 0.
  b->SetRange(7, 7);
  EXPECT_EQ(b->position(), 7);
  EXPECT_EQ(b->ThumbOffset(), 0.0f);
  b->SetRange(0, 1000);
  // The thumb fills all 100 pixels, so there is nowhere to move and position 600 still gives
  // offset 0.
  b->SetThumbRatio(1.0f);  // no travel
  b->SetPosition(600);
  EXPECT_EQ(b->ThumbOffset(), 0.0f);
  auto empty = bar(0, 0);
  empty->SetThumbRatio(0.5f);
  float r[4];
  empty->ThumbBounds(r, SDrawContext());
  EXPECT_TRUE(std::isfinite(r[0]) && std::isfinite(r[3]));
}

TEST_F(ScrollBar, AreasAndTheHorizontalTurn) {
  auto v = bar(0, 100);
  v->SetThumbRatio(0.2f);
  v->SetPosition(500);  // T 20, offset 40; margins 8 each way
  float r[4];
  v->ThumbBounds(r, SDrawContext());
  // Down, the thumb covers 40 to 60 and the margin of 8 widens it to 32 and 68.
  EXPECT_EQ((box_t{r[0], r[1], r[2], r[3]}), (box_t{-8, 32, 8, 68}));
  v->BeforeThumbBounds(r, SDrawContext(10, 0));
  // The part before the thumb runs from the start of the track less the margin, -8, to the thumb's
  // upper edge at 32; x is moved by the context's 10.
  EXPECT_EQ((box_t{r[0], r[1], r[2], r[3]}), (box_t{2, -8, 18, 32}));
  // 68 is the thumb's lower edge. It belongs to the area after it, so a point on the border hits
  // one area and not two.
  EXPECT_TRUE(v->HitAfterThumb(0, 68, SDrawContext()));
  EXPECT_FALSE(v->HitThumb(0, 68, SDrawContext()));  // half-open

  auto h = bar(1, 100);
  h->SetThumbRatio(0.2f);
  h->SetPosition(500);
  h->ThumbBounds(r, SDrawContext());
  // (x, y) -> (y, -x): x and y exchanged, y negated.
  EXPECT_EQ((box_t{r[0], r[1], r[2], r[3]}), (box_t{32, -8, 68, 8}));
}

TEST_F(ScrollBar, WithoutThePictureBoundsUseSixteenPixels) {
  auto b = bar(0, 100, 0);
  b->Rebuild();
  EXPECT_EQ(b->quads.count(), 0u);
  float r[4];
  b->BarBounds(r, SDrawContext());
  // With 16 in place of the picture's size, half of it is 8 and a quarter of that 2, so the bar
  // reaches 2 pixels past 0 and 100.
  EXPECT_EQ((box_t{r[0], r[1], r[2], r[3]}), (box_t{-2, -2, 2, 102}));
}

TEST_F(Looks, ButtonsCutTheirArrowFromTheSharedPicture) {
  auto picture = make_picture(64, 32);
  // Gives the picture the path of the "frame5" resource, so that the button made next finds this
  // texture in the cache by its path.
  ASSERT_EQ(ReplaceOwnedText(picture->path, GetResourcePath(RESOURCE_FOLDER::PICTURE, "frame5")), S_OK);
  CStandardButtonAppearance right(3);
  ASSERT_NE(right.images[0].image(), nullptr);
  // The cut runs from 33 to 63 across and from 1 to 31 down, inside the right half with a border
  // of one pixel: 30 x 30.
  EXPECT_EQ(right.images[0].source_rect()[0], 33.0f);
  EXPECT_EQ(right.images[0].source_rect()[3], 31.0f);
  EXPECT_FLOAT_EQ(right.cut_width, 30.0f);
  EXPECT_FLOAT_EQ(right.cut_height, 30.0f);
  // A centred 30-pixel cut would start at -15; this image sits one pixel to the right of that and
  // the next one two pixels higher.
  EXPECT_FLOAT_EQ(right.images[1].x(), -14.0f);
  EXPECT_FLOAT_EQ(right.images[2].y(), -17.0f);
  float r[4];
  right.Bounds(r, SDrawContext(100, 100));
  EXPECT_EQ((box_t{r[0], r[1], r[2], r[3]}), (box_t{85, 85, 115, 115}));
  EXPECT_TRUE(right.HitTest(85, 114.9f, SDrawContext(100, 100)));
  // The area is half-open: its left edge at 85 is inside, its right edge at 115 is not.
  EXPECT_FALSE(right.HitTest(115, 100, SDrawContext(100, 100)));
  // A kind without an arrow leaves the images empty but still gives a usable object.
  CStandardButtonAppearance bad(7);
  EXPECT_EQ(bad.images[0].image(), nullptr);
}

TEST_F(Looks, CursorPulsesFromInvisibleAndAddsOntoTheScene) {
  CStandardCursorAppearance cursor(40.4f, 20.6f);
  cursor.Restart();
  EXPECT_EQ(cursor.PulseColor() >> 24, 0u);
  // A quarter of pi is the peak of the pulse, with full alpha. A steady cursor shows that same
  // colour whatever its time, as the check at time 0 proves.
  cursor.time = std::numbers::pi / 4;
  EXPECT_EQ(cursor.PulseColor(), 0xFF0000A0u);
  cursor.steady = true;
  cursor.time = 0;
  EXPECT_EQ(cursor.PulseColor(), 0xFF0000A0u);
  cursor.Rebuild();
  // The point is put on whole pixels like an image look: trunc(40.4 + 0.5) - 0.5 = 39.5.
  EXPECT_FLOAT_EQ(cursor.positions[2][0], 39.5f);
  EXPECT_FLOAT_EQ(cursor.positions[2][1], 20.5f);

  // Set to something other than D3DBLEND_ONE, so that the change during the draw and the return to
  // the caller's value can both be seen.
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  platform::d3d9::clear_recorded_calls(device_);
  DrawAppearance(cursor, SDrawContext(5, 5, 1, 0.5f));
  bool drew = false, added = false;
  for (const auto& call : platform::d3d9::recorded_calls(device_)) {
    if (call.call == platform::d3d9::call_t::set_render_state && call.a == D3DRS_DESTBLEND &&
        call.b == D3DBLEND_ONE)
      added = true;
    drew |= call.call == platform::d3d9::call_t::draw_primitive_up;
  }
  EXPECT_TRUE(added);
  EXPECT_TRUE(drew);
  // The peak alpha 0xFF at opacity 0.5 is 127.5, rounded to 0x80.
  EXPECT_EQ(cursor.vertices[0].color, 0x800000A0u);
  DWORD blend = 0;
  device_->GetRenderState(D3DRS_DESTBLEND, &blend);
  EXPECT_EQ(blend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));

  // It is advanced with the other advancables.
  cursor.time = 0;
  GetAdvancables().AdvanceAll(0.25);
  // Time is counted in the seconds handed to AdvanceAll and runs on although the cursor is still
  // steady.
  EXPECT_DOUBLE_EQ(cursor.time, 0.25);
}

}  // namespace
