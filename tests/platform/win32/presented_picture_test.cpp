// A full-screen picture scaled into a display of another size: positions in
// the window are told in the picture's pixels, and back.
#include "platform/win32/presented_picture.h"

#include <gtest/gtest.h>

#include "platform/win32/window.h"

namespace presented_picture_test {

using platform::win32::PictureFromWindow;
using platform::win32::SetPresentedPicture;
using platform::win32::WindowFromPicture;

TEST(PresentedPicture, PositionsFollowTheScaledPicture) {
  HWND__ shown_window, other_window;
  HWND w = &shown_window;
  // 1280 x 720 centred on a 1280 x 800 display.
  SetPresentedPicture(w, {0, 40, 1280, 760}, 1280, 720);
  EXPECT_EQ(platform::win32::ScaledPictureWindow(), w);
  const POINT inside = PictureFromWindow(w, {640, 440});
  EXPECT_EQ(inside.x, 640);
  EXPECT_EQ(inside.y, 400);
  const POINT back = WindowFromPicture(w, {640, 400});
  EXPECT_EQ(back.x, 640);
  EXPECT_EQ(back.y, 440);
  const POINT band = PictureFromWindow(w, {10, 20});  // in the bar above the picture
  EXPECT_EQ(band.y, -20);
  // Another window is not affected.
  const POINT other = PictureFromWindow(&other_window, {640, 440});
  EXPECT_EQ(other.y, 440);

  // 1280 x 720 scaled up into 1920 x 1200: half as many picture pixels again.
  SetPresentedPicture(w, {0, 60, 1920, 1140}, 1280, 720);
  const POINT scaled = PictureFromWindow(w, {960, 600});
  EXPECT_EQ(scaled.x, 640);
  EXPECT_EQ(scaled.y, 360);
  const POINT warped = WindowFromPicture(w, {640, 360});
  EXPECT_EQ(warped.x, 960);
  EXPECT_EQ(warped.y, 600);

  // A picture shown at its own size is no scaling at all.
  SetPresentedPicture(w, {0, 0, 1280, 720}, 1280, 720);
  EXPECT_EQ(platform::win32::ScaledPictureWindow(), nullptr);
  EXPECT_EQ(PictureFromWindow(w, {640, 440}).y, 440);
  SetPresentedPicture(nullptr, {}, 0, 0);
}

}  // namespace presented_picture_test
