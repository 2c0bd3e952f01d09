// A full-screen picture scaled into a display of another size: positions in
// the window are told in the picture's pixels, and back.
#include "platform/win32/presented_picture.h"

#include <gtest/gtest.h>

#include "platform/win32/system_cursor.h"
#include "platform/win32/window.h"
#include "window_fixture.h"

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

// Every reader of the pointer agrees with the window's mouse messages, in a
// window and over a scaled full-screen picture: the client position read as
// GetCursorPos then ScreenToClient (the title, the menus, the message
// window), the screen position a full-screen program takes as its client
// position (the drawn pointer). The pointer is known from the events the window heard, even when the display's
// own idea of it did not follow (a warp by another program; pushed events).
class PointerReaders : public win32_test::WindowTest {};

TEST_F(PointerReaders, AgreeWithTheMouseMessages) {
  HWND w = make_window(false, 1280, 800);
  ASSERT_NE(w, nullptr);
  SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));  // full-screen style: no strip
  SetWindowPos(w, nullptr, 0, 0, 1280, 800, SWP_NOZORDER);
  drain();
  struct case_t {
    const char* what;
    RECT shown;       // the picture in the window
    SIZE picture;     // its own size
    POINT in_window;  // the pointer in the window's pixels
    POINT client;     // what every reader reads
  };
  const case_t cases[] = {
      {"own size", {0, 0, 1280, 800}, {1280, 800}, {640, 480}, {640, 480}},
      {"centred between bars", {0, 40, 1280, 760}, {1280, 720}, {640, 480}, {640, 440}},
      {"scaled up", {0, 60, 1920, 1140}, {1280, 720}, {960, 600}, {640, 360}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    SetPresentedPicture(w, c.shown, c.picture.cx, c.picture.cy);
    win32_test::received().clear();
    win32_test::mouse_motion(w, c.in_window.x, c.in_window.y);
    drain();
    const win32_test::received_t move = win32_test::last_of(WM_MOUSEMOVE);
    ASSERT_EQ(move.window, w);
    EXPECT_EQ(GET_X_LPARAM(move.lparam), c.client.x);
    EXPECT_EQ(GET_Y_LPARAM(move.lparam), c.client.y);

    POINT screen{};
    ASSERT_TRUE(GetCursorPos(&screen));
    POINT client = screen;
    ASSERT_TRUE(ScreenToClient(w, &client));
    EXPECT_EQ(client.x, c.client.x);
    EXPECT_EQ(client.y, c.client.y);
    // The window sits at the screen's origin: screen and client agree.
    EXPECT_EQ(screen.x, c.client.x);
    EXPECT_EQ(screen.y, c.client.y);
  }
  SetPresentedPicture(nullptr, {}, 0, 0);
}

}  // namespace presented_picture_test
