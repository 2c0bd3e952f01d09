/*
 * Creates windows on SDL's offscreen driver and checks what the window calls report about size,
 * visibility and handle validity. The driver is set once before the first test, because SDL reads
 * it when video starts, and a driver already named in the environment is kept. Windows are held by
 * unique_window_t, except where a test destroys one itself to ask about the stale handle.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "../gl_driver_pin.h"
#include "platform/win32/window.h"

namespace window_test {

class Win32Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    pin_gl_driver();
  }
};

TEST_F(Win32Window, ClientAreaHasTheRequestedSize) {
  platform::win32::unique_window_t window(platform::win32::CreateGLWindow("test", 320, 200));
  ASSERT_NE(window.get(), nullptr);
  // Starting at -1 shows that the call wrote the zeros for left and top.
  RECT client{-1, -1, -1, -1};
  ASSERT_TRUE(GetClientRect(window.get(), &client));
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_NE(platform::win32::SdlWindow(window.get()), nullptr);
  EXPECT_EQ(platform::win32::WindowFromSdlId(window->sdl_id), window.get());
}

TEST_F(Win32Window, ShowWindowReportsThePreviousVisibility) {
  platform::win32::unique_window_t window(platform::win32::CreateGLWindow("test", 64, 64));
  ASSERT_NE(window.get(), nullptr);
  EXPECT_FALSE(IsWindowVisible(window.get()));
  // The result tells whether the window was visible before the call, not whether showing it
  // worked.
  EXPECT_FALSE(ShowWindow(window.get(), SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(window.get()));
  EXPECT_TRUE(ShowWindow(window.get(), SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(window.get()));
}

TEST_F(Win32Window, ClosedOrNullHandlesAreRefused) {
  HWND window = platform::win32::CreateGLWindow("test", 64, 64);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  platform::win32::DestroyGLWindow(window);
  RECT client;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(GetClientRect(window, &client));
  EXPECT_FALSE(GetClientRect(nullptr, &client));
  EXPECT_EQ(platform::win32::CreateGLWindow("test", 0, 64), nullptr);
}

}  // namespace
