// Loading the GL driver early: the window made afterwards draws, also once
// its display has been handed back and made again, and a start-up that ends
// without a window leaves nothing that stops a later window.
#include "platform/win32/early_gl_driver.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "../gl_driver_pin.h"
#include "platform/win32/window.h"

namespace early_gl_driver_test {

// Opens a GL window, clears it to a colour and reads one pixel back; the
// colour read as 0xRRGGBB, or -1 when the window or its context failed.
int64_t clear_and_read(uint8_t red, uint8_t green, uint8_t blue) {
  HWND window = platform::win32::CreateGLWindow("early driver", 32, 32);
  if (!window) return -1;
  SDL_Window* sdl = platform::win32::SdlWindow(window);
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  int64_t read = -1;
  if (context) {
    using clear_color_t = void (*)(float, float, float, float);
    using clear_t = void (*)(unsigned);
    using read_pixels_t = void (*)(int, int, int, int, unsigned, unsigned, void*);
    auto clear_color = reinterpret_cast<clear_color_t>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<clear_t>(SDL_GL_GetProcAddress("glClear"));
    auto read_pixels = reinterpret_cast<read_pixels_t>(SDL_GL_GetProcAddress("glReadPixels"));
    if (clear_color && clear && read_pixels) {
      clear_color(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
      clear(0x00004000);  // GL_COLOR_BUFFER_BIT
      uint8_t pixel[4] = {};
      read_pixels(4, 4, 1, 1, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, pixel);
      read = (int64_t{pixel[0]} << 16) | (int64_t{pixel[1]} << 8) | pixel[2];
    }
    SDL_GL_DeleteContext(context);
  }
  platform::win32::DestroyGLWindow(window);
  return read;
}

class EarlyGlDriver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    pin_gl_driver();
  }
};

TEST_F(EarlyGlDriver, TheWindowDrawsOnTheDriverLoadedEarlyAndAgainOnceItsLastWindowClosed) {
  platform::win32::load_gl_driver_early();
  EXPECT_EQ(clear_and_read(0xFF, 0x80, 0x00), 0xFF8000);
  // The display went with the last window; the next window makes it again.
  EXPECT_EQ(clear_and_read(0x00, 0x40, 0xFF), 0x0040FF);
  platform::win32::finish_gl_driver_early();
  EXPECT_EQ(clear_and_read(0x20, 0xFF, 0x20), 0x20FF20);
}

TEST_F(EarlyGlDriver, AStartUpEndedWithoutAWindowLeavesTheDriverToTheNextWindow) {
  platform::win32::load_gl_driver_early();
  // A second start while the first is pending does not start another.
  platform::win32::load_gl_driver_early();
  platform::win32::finish_gl_driver_early();
  EXPECT_EQ(clear_and_read(0x10, 0x20, 0x30), 0x102030);
  // Started again after a finish, and finished again without a window.
  platform::win32::load_gl_driver_early();
  platform::win32::finish_gl_driver_early();
  EXPECT_EQ(clear_and_read(0x30, 0x20, 0x10), 0x302010);
}

}  // namespace early_gl_driver_test
