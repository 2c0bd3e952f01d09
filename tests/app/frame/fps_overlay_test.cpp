/*
 * Checks the frame-rate overlay at three levels: the formatted text, the counter behind the rate,
 * and the drawing on a device. The first two work on plain values and need no device. The drawing
 * tests open the graphics fixture, set FpsOverlayEnabled and look either at the recorded device
 * calls or at the pixels of the back buffer; GDI+ is started before text is drawn. The flag, the
 * overlay's font and the app globals outlive a test, so the teardown puts them back.
 */
#include "app/frame/fps_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../framework/graphics/graphics_fixture.h"
#include "app/app_globals.h"
#include "framework/graphics/font/d3d_font.h"
#include "platform/d3d9/device_extras.h"
#include "support/back_buffer.h"

namespace fps_overlay_test {

// The returned length must leave out the terminator, and this is checked for each text formatted
// here.
std::string overlay_text(const fps_overlay_info_t& info) {
  char text[256];
  const int length = FormatFpsOverlay(text, sizeof text, info);
  EXPECT_EQ(static_cast<size_t>(length), std::string(text).size());
  return text;
}

TEST(FpsOverlay, ThreeLinesOfRateSizeModeAndFormats) {
  EXPECT_EQ(overlay_text({59.996, false, 1280, 720, true, 60, "X8R8G8B8", "D16"}),
            "FPS=60.00\r\n1280x720(Win:60Hz)\r\nX8R8G8B8(D16)");
  EXPECT_EQ(overlay_text({12.5, true, 1920, 1080, false, 144, "A8R8G8B8", "D24S8"}),
            "FPS=12.50 REC\r\n1920x1080(Full:144Hz)\r\nA8R8G8B8(D24S8)");
  // A small buffer is cut and terminated.
  char small[8];
  // "FPS=1.00" alone has eight characters; seven fit beside the terminator, so the last 0 goes.
  // The result is the length kept, not the length wanted.
  EXPECT_EQ(FormatFpsOverlay(small, sizeof small, {1.0, false, 1, 1, true, 1, "a", "b"}), 7);
  EXPECT_STREQ(small, "FPS=1.0");
}

TEST(FpsOverlay, TheRateChangesOnlyWhenAWindowOfOverASecondCloses) {
  frame_rate_counter_t counter;
  EXPECT_DOUBLE_EQ(counter.Rate(), 10.0);  // one frame over the 0.1 s floor
  counter.Begin(100.0);
  counter.Begin(100.5);  // a started window is kept
  EXPECT_EQ(counter.window_start, 100.0);
  // These 73 frames end at 100.72. With the one at 101.0 they make 74, and the count starts at
  // one, hence 75.
  for (int i = 0; i < 73; ++i) counter.Count(100.0 + 0.01 * i);
  counter.Count(101.0);  // exactly one second is not past it
  EXPECT_EQ(counter.frames, 75);
  EXPECT_DOUBLE_EQ(counter.Rate(), 10.0);

  // 1.25 s is past the limit, so the window closes with 75 / 1.25 = 60. The closing frame is not
  // among the 75: it opens the next window, whose count is 1 at once.
  counter.Count(101.25);
  EXPECT_EQ(counter.last_frames, 75);
  EXPECT_DOUBLE_EQ(counter.window_length, 1.25);
  EXPECT_EQ(counter.window_start, 101.25);
  EXPECT_EQ(counter.frames, 1);
  EXPECT_DOUBLE_EQ(counter.Rate(), 60.0);
  char text[64];
  FormatFpsOverlay(text, sizeof text, {counter.Rate(), false, 0, 0, true, 0, "", ""});
  EXPECT_EQ(std::string(text).substr(0, 9), "FPS=60.00");
}

class FpsOverlayDeviceTest : public graphics_test::app_fixture_t {
 protected:
  // The font is released before GDI+ is shut down and before the base fixture's teardown. Shutdown
  // also runs after the test that never called Initialize.
  void TearDown() override {
    FpsOverlayEnabled = 0;
    ReleaseFpsOverlayFont();
    GDIPLUS::Shutdown();
    ResetAppGlobals();
    graphics_test::app_fixture_t::TearDown();
  }
  size_t draws() {
    size_t count = 0;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      count += call.call == platform::d3d9::call_t::draw_primitive_up ||
               call.call == platform::d3d9::call_t::draw_indexed_primitive_up;
    return count;
  }
};

TEST_F(FpsOverlayDeviceTest, NothingIsDrawnWhileTheOverlayIsOff) {
  open();
  FpsOverlayEnabled = 0;
  // Drops what open() recorded, so the check concerns DrawFpsOverlay alone.
  platform::d3d9::clear_recorded_calls(device_);
  DrawFpsOverlay();
  EXPECT_TRUE(platform::d3d9::recorded_calls(device_).empty());
  EXPECT_TRUE(D3DFontList().empty());  // the font is made on the first shown overlay only
}

TEST_F(FpsOverlayDeviceTest, TheTextIsDrawnTwiceWithBlendingAndTheFontSurvivesReleaseAll) {
  open();
  ASSERT_TRUE(GDIPLUS::Initialize());
  FpsOverlayEnabled = 1;
  // Blending is off beforehand, so the TRUE read back below can only come from the overlay.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  platform::d3d9::clear_recorded_calls(device_);
  DrawFpsOverlay();
  const size_t first = draws();
  EXPECT_GT(first, 0u);
  EXPECT_EQ(first % 2, 0u);  // the shadow pass and the green pass
  DWORD blend = 0;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(blend, DWORD{TRUE});
  EXPECT_EQ(D3DFontList().size(), 1u);

  // The teardown's release of every font: the overlay makes its font again.
  D3DFont::ReleaseAll();
  platform::d3d9::clear_recorded_calls(device_);
  DrawFpsOverlay();
  EXPECT_EQ(draws(), first);
  ReleaseFpsOverlayFont();
  EXPECT_TRUE(D3DFontList().empty());
}

TEST_F(FpsOverlayDeviceTest, GreenTextAtTheSceneCornerOverItsBlackShadow) {
  open(false, 1280, 960);  // scene rectangle (0, 120) - (1280, 840)
  // A scene that starts below the screen's top edge lets the test tell the scene's corner from the
  // screen's.
  ASSERT_EQ(SceneRect.top, 120);
  ScreenWidth = 1280;
  ScreenHeight = 960;
  GDIPLUS::Initialize();
  FpsOverlayEnabled = 1;
  // Mid grey differs from both the green and the black, so neither ink is lost in the background.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  DrawFpsOverlay();
  ASSERT_EQ(device_->EndScene(), D3D_OK);

  const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(device_);
  ASSERT_EQ(pixels.size(), size_t{1280} * 960);
  struct ink_t {
    // The minimums start beyond the largest coordinate and the maximum below the smallest, so the
    // first pixel replaces them.
    int count = 0, min_x = 1 << 20, min_y = 1 << 20, max_y = -1;
    void add(int x, int y) {
      ++count;
      min_x = std::min(min_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  } green, black;
  int outside = 0;
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 1280; ++x) {
      // Alpha is masked off. Pixels of another colour, such as blended edges, count as neither
      // ink.
      const D3DCOLOR c = pixels[static_cast<size_t>(y) * 1280 + x] & 0xFFFFFFu;
      if (c == 0x808080u) continue;
      if (y < 120) ++outside;
      if (c == 0x00FF00u) green.add(x, y);
      if (c == 0u) black.add(x, y);
    }
  }
  // Ink only inside the scene, the green text at its corner and the black
  // copy two pixels right and down; three lines of a 13-pixel font.
  EXPECT_EQ(outside, 0);
  ASSERT_GT(green.count, 50);
  ASSERT_GT(black.count, 0);
  EXPECT_GE(green.min_y, 120);
  EXPECT_LT(green.min_y, 120 + 13);
  EXPECT_LT(green.min_x, 6);
  EXPECT_GE(black.min_x, green.min_x + 2);
  EXPECT_GE(black.min_y, green.min_y + 2);
  // 120 + 2 * 13 = 146: green at or below this row needs the third line of text.
  EXPECT_GE(green.max_y, 120 + 2 * 13);
}

}  // namespace
