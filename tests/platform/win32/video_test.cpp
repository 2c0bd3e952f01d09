// The display: a driver without one is used only when asked for by name, and
// a display that does not open is a clear failure, not an invisible window.
#include "platform/win32/video.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/window.h"

namespace video_test {

TEST(Video, OnlyADriverAskedForByNameMayShowNothing) {
  struct case_t {
    const char* chosen;
    const char* requested;
    bool allowed;
  };
  const case_t cases[] = {
      {"x11", nullptr, true},
      {"wayland", "", true},
      {"offscreen", nullptr, false},  // SDL's fallback when the display failed
      {"offscreen", "", false},
      {"offscreen", "offscreen", true},
      {"offscreen", "OFFSCREEN", true},
      {"offscreen", "x11, offscreen", true},
      {"offscreen", "x11,wayland", false},
      {"offscreen", "offscreenx", false},
      {"dummy", nullptr, false},
      {"dummy", "dummy", true},
      {nullptr, "offscreen", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::win32::VideoDriverAllowed(c.chosen, c.requested), c.allowed)
        << (c.chosen ? c.chosen : "null") << " / " << (c.requested ? c.requested : "unset");
}

// In a process of its own: SDL's video must not have started yet, and the
// environment is changed for it.
TEST(VideoDeathTest, AnUnreachableDisplayFailsClearlyInsteadOfFallingBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        setenv("DISPLAY", ":179", 1);  // nothing listens there
        HWND window = platform::win32::CreateGLWindow("test", 64, 64);
        const bool refused =
            window == nullptr && !platform::win32::VideoFailure().empty() && SDL_WasInit(SDL_INIT_VIDEO) == 0;
        std::exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "No display could be opened");
}

}  // namespace
