/*
 * Checks balloons that carry text: how the string becomes lines and a box, how many draw calls the
 * text takes, and where its ink lands. CreateText supplies the font, and expected sizes are
 * measured with that same font, so the tests do not rely on fixed glyph metrics. Draw calls are
 * counted from a cleared record and compared with the ten calls of the bare frame or with one
 * plain pass of the text. GDI+ is started before any balloon is made and shut down after the
 * fixture has been torn down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "balloon_fixture.h"
#include "framework/graphics/font/d3d_font.h"

namespace balloon_text_test {

using namespace plovik::balloon;
using balloon_test::balloon_fixture_t;

class BalloonTextTest : public balloon_fixture_t {
 protected:
  void SetUp() override {
    balloon_fixture_t::SetUp();
    GDIPLUS::Initialize();
  }
  // Undoes SetUp in reverse: GDI+ goes after the base fixture. The app globals are reset last, so
  // that values changed by one test do not reach the next.
  void TearDown() override {
    balloon_fixture_t::TearDown();
    GDIPLUS::Shutdown();
    ResetAppGlobals();
  }

  // Measures with the balloon's own font, draw flags and icon sheet, since other settings could
  // give another size than the layout got. The text is passed as a begin and an end pointer.
  SIZE extent(CBalloon* balloon, const std::string& text) {
    SIZE size{0, 0};
    D3DFont* font = balloon->font;
    font->GetTextExtent(&size, text.data(), text.data() + text.size(), font->draw_flags, font->icon_sheet);
    return size;
  }

  // Draw calls of one Draw of the balloon.
  size_t draws_of(CBalloon* balloon) {
    platform::d3d9::clear_recorded_calls(device_);
    // Draw ignores the drawn flag, which is why the same balloon can be measured again and again
    // without clearing it.
    balloon->Draw();
    return draw_count();
  }
};

TEST_F(BalloonTextTest, LinesAndMeasuredWidthMakeTheBox) {
  open();
  install_frame(8);
  // Set before CreateText, which takes the font height from it; the check on lfHeight below relies
  // on this.
  MessageFontHeight = 20;
  struct case_t {
    const char* text;
    int32_t width_bytes, lines;
    const char* measured;
  };
  // Each row gives the text, the byte length of its longest line, its line count and the string
  // whose extent sets the box width. In "ab/cd" both lines have 2 bytes, so the box is as wide as
  // "ab" plus 16 and two line heights plus 16 tall.
  const case_t cases[] = {
      {"ab/cd", 2, 2, "ab"},
      {"a[bc]d", 2, 1, "ad"},  // bracketed parts are neither counted nor measured
      {"[FF0000]ab[]c", 3, 1, "abc"},
      {"xy/abcdef", 6, 2, "xyabcd"},  // the first (longest line) bytes of the stripped text
      {"abc\n", 3, 2, "abc"},
  };
  for (const case_t& c : cases) {
    std::unique_ptr<CBalloon> balloon(CBalloon::CreateText(400, 500, c.text));
    ASSERT_NE(balloon, nullptr) << c.text;
    ASSERT_NE(balloon->font, nullptr);
    EXPECT_EQ(balloon->content_width, c.width_bytes) << c.text;
    EXPECT_EQ(balloon->content_height, c.lines) << c.text;
    EXPECT_STREQ(balloon->text.get(), c.text);
    EXPECT_EQ(balloon->font->shared()->desc.log_font.lfHeight, 20);
    EXPECT_EQ(balloon->font->shared()->desc.log_font.lfWeight, 700);
    const SIZE measured = extent(balloon.get(), c.measured);
    ASSERT_GT(measured.cy, 0);
    // The line height is the measured height plus a fifth, cut down to a whole number: a height of
    // 21 gives 25.2 and so 25.
    EXPECT_EQ(balloon->line_height, static_cast<int32_t>(std::trunc(measured.cy * 1.2))) << c.text;
    EXPECT_EQ(balloon->box.right - balloon->box.left, 16 + measured.cx) << c.text;
    EXPECT_EQ(balloon->box.bottom - balloon->box.top, balloon->line_height * c.lines + 16) << c.text;
    EXPECT_EQ(balloon->box.bottom, 500 - 8) << "above the anchor: " << c.text;
  }
  // An empty text is one empty line and keeps no copy.
  std::unique_ptr<CBalloon> empty(CBalloon::CreateText(400, 500, ""));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->content_height, 1);
  // The text pointer may be null, so code that reads it has to check first.
  EXPECT_EQ(empty->text, nullptr);
}

TEST_F(BalloonTextTest, WithoutRoomAboveTheBoxStartsALineBelowTheAnchorAndTheTailPointsUp) {
  open();
  install_frame(8);
  // With the anchor at y = 10 two lines and the border cannot fit above it, so the box goes below.
  std::unique_ptr<CBalloon> balloon(CBalloon::CreateText(300, 10, "ab/cd"));
  ASSERT_NE(balloon, nullptr);
  EXPECT_EQ(balloon->box.top, 10 + balloon->line_height);
  // Starts as false so that the check passes only if TailPart itself reports the upward direction.
  bool up = false;
  TailPart(balloon->box, {8, 8}, balloon->anchor_x, balloon->anchor_y, balloon->flags, &up);
  EXPECT_TRUE(up);
}

TEST_F(BalloonTextTest, ATrailingLineFeedCountsALineButDrawsNothingMore) {
  open();
  install_frame(8);
  std::unique_ptr<CBalloon> plain(CBalloon::CreateText(300, 400, "ab"));
  std::unique_ptr<CBalloon> trailing(CBalloon::CreateText(300, 400, "ab\n"));
  // The extra line makes the box taller, but it has no characters and so costs no draw call. The
  // frame still takes ten calls, as its parts stretch.
  EXPECT_EQ(trailing->content_height, plain->content_height + 1);
  const size_t frame_only = 10;
  const size_t plain_draws = draws_of(plain.get());
  EXPECT_GT(plain_draws, frame_only);
  EXPECT_EQ(draws_of(trailing.get()), plain_draws);

  // Below the threshold (NaN included) the frame alone is drawn.
  plain->text_threshold = -1.0;
  EXPECT_EQ(draws_of(plain.get()), frame_only);
  plain->text_threshold = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(draws_of(plain.get()), frame_only);
}

TEST_F(BalloonTextTest, ShadowedTextPassesDependOnTheColour) {
  open();
  install_frame(8);
  std::unique_ptr<CBalloon> balloon(CBalloon::CreateText(300, 400, "ab"));
  // Counts one shadowed text on its own, without frame or title. The result is compared as a
  // multiple of a plain pass, so it does not matter how many draw calls one pass needs.
  auto draws_in = [&](D3DCOLOR color) {
    platform::d3d9::clear_recorded_calls(device_);
    balloon->DrawShadowedText(10, 10, "ab", color);
    return draw_count();
  };
  // One plain pass of the text.
  platform::d3d9::clear_recorded_calls(device_);
  D3DFont::DrawText(balloon->font, 10, 10, "ab");
  const size_t one = draw_count();
  ASSERT_GT(one, 0u);
  EXPECT_EQ(draws_in(0xFF000000u), 2 * one);  // black: no shadow, the colour and its quarter
  // The alpha here is 2, and a quarter of it is less than 1, so that pass is left out. With alpha
  // 255 in the next case a quarter is about 63 and the pass is made.
  EXPECT_EQ(draws_in(0x02FFFFFFu), 2 * one);  // shadow and colour; too faint for a quarter
  EXPECT_EQ(draws_in(0xFF40C0FFu), 3 * one);  // shadow, colour, quarter alpha
  // The colour override on the font has to be back at 0, or later text drawn with this font would
  // take it over.
  EXPECT_EQ(balloon->font->pending_color, 0u);

  // A title adds a line of three passes before the text.
  const size_t without_title = draws_of(balloon.get());
  // The title has the same letters as the text, so each of its passes costs the same number of
  // calls.
  balloon->SetTitle("ab");
  EXPECT_EQ(draws_of(balloon.get()), without_title + 3 * one);
}

// Real pixels: lines are cut at "/" unless the slash switch is set.
TEST_F(BalloonTextTest, TheSlashSwitchKeepsASlashOnItsLine) {
  open(false, 640, 360);
  install_frame(8);
  SceneRect = RECT{0, 0, 640, 360};
  std::unique_ptr<CBalloon> balloon(CBalloon::CreateText(320, 300, "ab/cd"));
  ASSERT_NE(balloon, nullptr);
  // With no frame, dark pixels come from the text alone; unclamped, the text stays where the
  // stored box says, so box.top can be used to predict its rows.
  balloon->flags |= kBalloonNoFrame | kBalloonUnclamped;
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

  // Rows of the back buffer that hold dark ink.
  auto ink_rows = [&]() {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    balloon->Draw();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = back_buffer(&width);
    std::vector<int> rows;
    for (size_t y = 0; y < pixels.size() / width; ++y) {
      for (size_t x = 0; x < width; ++x)
        if ((pixels[y * width + x] & 0xFF) < 0x80) {
          rows.push_back(static_cast<int>(y));
          break;
        }
    }
    return rows;
  };

  const std::vector<int> cut = ink_rows();
  ASSERT_FALSE(cut.empty());
  const int first_line_top = balloon->box.top + 8;
  EXPECT_GE(cut.front(), first_line_top);
  // Two lines: ink reaches into the second line's band.
  EXPECT_GE(cut.back(), first_line_top + balloon->line_height);

  // The same balloon is drawn again with the switch on: the slash is now a character, and all ink
  // stays above the second line's band.
  balloon->slash_is_text = 1;
  const std::vector<int> kept = ink_rows();
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.back(), first_line_top + balloon->line_height);
}

}  // namespace
