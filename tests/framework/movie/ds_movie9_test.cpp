// The movie player over the movie layer: the fitted rectangles, the renderer
// choice, playing to the end through the window's event message, the event
// callback, volume, the display switch for full screen, and the failures
// that leave a movie which is not playing so the caller goes on.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "../../platform/dshow/movie_fixture.h"
#include "framework/movie/ds_movie9.h"
#include "platform/base/debug_output.h"
#include "platform/win32/window_class.h"

namespace ds_movie9_test {

// The picture keeps its aspect and touches the client area on at least one pair of sides. For 4:3
// in 1280x720 the width is 720 * 4 / 3 = 960, leaving 160 on each side. For 12:5 the height is
// 1280 * 5 / 12 = 533 and the top (720 - 533) / 2 = 93, both rounded down, so the bottom is 626.
TEST(FitMovieRectangles, FitsToHeightOrWidthAndCentres) {
  struct case_t {
    LONG w, h, ax, ay, client_w, client_h;
    RECT source, destination;
  };
  const case_t cases[] = {
      {640, 480, 4, 3, 1280, 720, {0, 0, 640, 480}, {160, 0, 1120, 720}},     // pillar-boxed
      {1920, 800, 12, 5, 1280, 720, {0, 0, 1920, 800}, {0, 93, 1280, 626}},   // letter-boxed
      {1280, 720, 16, 9, 1280, 720, {0, 0, 1280, 720}, {0, 0, 1280, 720}},    // exact
      {1920, 1080, 16, 9, 1280, 720, {0, 0, 1920, 1080}, {0, 0, 1280, 720}},  // same shape, larger
      {640, -360, 16, 9, 1280, 720, {0, 0, 640, 360}, {0, 0, 1280, 720}},     // height from the aspect
      {0, 0, 0, 0, 800, 600, {0, 0, 0, 0}, {0, 0, 800, 600}},                 // no picture size
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.client_w << "x" << c.client_h);
    RECT source, destination;
    // The -360 row expects a positive source height, 640 * 9 / 16 = 360. Without a picture size
    // the source is empty and the destination fills the client area, so there is no division by a
    // zero aspect.
    FitMovieRectangles(c.w, c.h, c.ax, c.ay, c.client_w, c.client_h, &source, &destination);
    EXPECT_EQ(source.left, c.source.left);
    EXPECT_EQ(source.top, c.source.top);
    EXPECT_EQ(source.right, c.source.right);
    EXPECT_EQ(source.bottom, c.source.bottom);
    EXPECT_EQ(destination.left, c.destination.left);
    EXPECT_EQ(destination.top, c.destination.top);
    EXPECT_EQ(destination.right, c.destination.right);
    EXPECT_EQ(destination.bottom, c.destination.bottom);
  }
}

// These live outside the fixture because the display hooks are lambdas without captures; SetUp
// resets them for each test.
HWND g_window = nullptr;
bool g_windowed = true;
int g_monitors = 1;
std::vector<int> g_switches;

class MoviePlayerTest : public movie_test::movie_fixture_t {
 protected:
  void SetUp() override {
    movie_fixture_t::SetUp();
    // The last argument 0 keeps a driver already set in the environment. It has to come before the
    // window is created, which starts the video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    pin_gl_driver();
    window_.reset(platform::win32::CreateGLWindow("movie player test", 160, 96));
    ASSERT_NE(window_.get(), nullptr);
    g_window = window_.get();
    g_windowed = true;
    g_monitors = 1;
    g_switches.clear();
    MovieDisplayHooks.main_window = [] { return g_window; };
    MovieDisplayHooks.windowed = [] { return g_windowed; };
    MovieDisplayHooks.monitor_count = [] { return g_monitors; };
    // Only records the requested mode and reports success with nothing changed, so the real
    // display is left alone.
    MovieDisplayHooks.switch_display_mode = [](int mode, bool* changed) {
      g_switches.push_back(mode);
      *changed = false;
      return true;
    };
    MovieEvrAllowed = true;
    platform::set_debug_output_hook([this](std::string_view text) {
      // The hook and logged share this mutex, so a line may also arrive from another thread.
      std::lock_guard lock(mutex_);
      log_.emplace_back(text);
    });
  }
  void TearDown() override {
    // The movie is stopped while the hooks are still in place, because stopping one in full screen
    // calls switch_display_mode to go back.
    StopMovie();
    MovieDisplayHooks = {};
    MovieEvrAllowed = true;
    MovieModeActive = false;
    platform::set_debug_output_hook(nullptr);
    MSG msg;
    // Empties the window's queue so that no movie message is left behind.
    while (PeekMessageA(&msg, window_.get(), 0, 0, PM_REMOVE)) {
    }
    movie_fixture_t::TearDown();
  }

  bool logged(const std::string& line) {
    std::lock_guard lock(mutex_);
    // Looks for the text anywhere in a line, so a test can leave out the rest of the message.
    for (const std::string& l : log_)
      if (l.find(line) != std::string::npos) return true;
    return false;
  }

  // Hands the window's movie messages to the player, as the window
  // procedure does; returns how many there were.
  int route_movie_messages() {
    int count = 0;
    MSG msg;
    // The same message is given as lower and upper bound, so other window messages stay in the
    // queue.
    while (PeekMessageA(&msg, window_.get(), kMovieEventMessage, kMovieEventMessage, PM_REMOVE)) {
      ++count;
      EXPECT_EQ(DSMovie9::HandleEvents(FindMovieByWindow(msg.hwnd)), S_OK);
    }
    return count;
  }

  std::mutex mutex_;
  std::vector<std::string> log_;
};

// The end is noticed only when the window's message reaches HandleEvents; advancing the clock
// alone does not clear the playing state.
TEST_F(MoviePlayerTest, PlaysToTheEndThroughTheEventMessage) {
  ASSERT_EQ(OpenMovie(write("movie.avi").c_str()), S_OK);
  DSMovie9* movie = CurrentMovie();
  ASSERT_NE(movie, nullptr);
  EXPECT_NE(movie->evr_display, nullptr) << "the EVR is tried first";
  EXPECT_EQ(movie->vmr_control, nullptr);
  EXPECT_EQ(movie->window, window_.get());
  EXPECT_EQ(FindMovieByWindow(window_.get()), movie);
  EXPECT_FALSE(IsMoviePlaying());

  ASSERT_EQ(DSMovie9::Play(), S_OK);
  EXPECT_TRUE(IsMoviePlaying());
  advance_to(0.5);
  EXPECT_EQ(route_movie_messages(), 0);
  EXPECT_TRUE(IsMoviePlaying());
  // The clip runs out between 0.5 and 1.1, and its end posts exactly one message.
  advance_to(1.1);
  EXPECT_EQ(route_movie_messages(), 1);
  EXPECT_FALSE(IsMoviePlaying());
  EXPECT_EQ(CurrentMovie(), movie) << "an ended movie stays current";

  StopMovie();
  EXPECT_EQ(CurrentMovie(), nullptr);
  EXPECT_EQ(FindMovieByWindow(window_.get()), nullptr);
}

// With the EVR switched off it is not even tried, so its name must not appear in the log.
TEST_F(MoviePlayerTest, WithoutTheEvrTheVmr9IsUsed) {
  MovieEvrAllowed = false;
  ASSERT_EQ(OpenMovie(write("movie.avi").c_str()), S_OK);
  EXPECT_NE(CurrentMovie()->vmr_control, nullptr);
  EXPECT_EQ(CurrentMovie()->evr_display, nullptr);
  EXPECT_FALSE(logged("DSMovie9::OpenEVR"));
}

// Covers a missing file, unreadable contents and a clip without sound. Each one fails in both
// renderers, so the log shows the EVR attempt and then the VMR9 attempt with the same result.
TEST_F(MoviePlayerTest, AFailedOpenIsLoggedAndPlayEndsAtOnce) {
  test_support::movie_params_t silent;
  silent.audio = false;
  struct case_t {
    std::string path;
    const char* result;
  };
  const case_t cases[] = {
      {(home_.path() / "missing.avi").string(), "VFW_E_NOT_FOUND"},
      {write_bytes("garbage.avi", std::string(3000, '\x13')), "VFW_E_UNKNOWN_FILE_TYPE"},
      {write("silent.avi", silent), "VFW_E_CANNOT_RENDER"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared for each case, or the lines of an earlier failure could satisfy the checks.
    log_.clear();
    EXPECT_TRUE(FAILED(OpenMovie(c.path.c_str())));
    EXPECT_TRUE(logged(std::string("DSMovie9::OpenEVR: ") + c.result));
    EXPECT_TRUE(logged(std::string("DSMovie9::OpenVMR9: ") + c.result));
    DSMovie9* movie = CurrentMovie();
    ASSERT_NE(movie, nullptr) << "a failed movie stays current";
    // The failed movie remains as an object without a graph and is not tied to the window, so
    // window messages cannot find it.
    EXPECT_EQ(movie->graph, nullptr);
    EXPECT_EQ(FindMovieByWindow(window_.get()), nullptr);
    // Nothing would ever end a movie without a graph: it does not start.
    EXPECT_EQ(DSMovie9::Play(), S_FALSE);
    EXPECT_FALSE(IsMoviePlaying());
  }
}

int32_t g_callback_result = 1;
std::vector<LONG> g_codes;
int32_t record_event(LONG code) {
  // Keeps the codes in order of arrival, so the test can check that nothing but the completion was
  // reported.
  g_codes.push_back(code);
  return g_callback_result;
}

TEST_F(MoviePlayerTest, TheEventCallbackSeesEachEventAndCanEndTheHandling) {
  for (int32_t result : {1, 0}) {
    SCOPED_TRACE(result);
    g_callback_result = result;
    g_codes.clear();
    // Puts the test clock back to its origin, since the first round has moved it to 1.2.
    movie_test::g_now = movie_test::kClockOrigin;
    ASSERT_EQ(OpenMovie(write("movie.avi").c_str()), S_OK);
    // Set after opening because the callback belongs to the movie object that OpenMovie has just
    // made current.
    CurrentMovie()->event_callback = record_event;
    ASSERT_EQ(DSMovie9::Play(), S_OK);
    advance_to(1.2);
    EXPECT_EQ(route_movie_messages(), 1);
    EXPECT_EQ(g_codes, std::vector<LONG>{EC_COMPLETE});
    // A callback that answers 0 keeps the completion from being handled.
    EXPECT_EQ(IsMoviePlaying(), result == 0);
  }
}

// Repaint compares the window it is given with the movie's own, and another window gets a logged
// E_FAIL.
TEST_F(MoviePlayerTest, RepaintIsForTheMovieWindowOnly) {
  ASSERT_EQ(OpenMovie(write("movie.avi").c_str()), S_OK);
  EXPECT_EQ(DSMovie9::Repaint(window_.get(), nullptr), S_OK);
  platform::win32::unique_window_t other(platform::win32::CreateGLWindow("other", 32, 32));
  ASSERT_NE(other.get(), nullptr);
  EXPECT_EQ(DSMovie9::Repaint(other.get(), nullptr), E_FAIL);
  EXPECT_TRUE(logged("DSMovie9::Repaint: E_FAIL"));
}

TEST_F(MoviePlayerTest, VolumeGoesToTheCurrentMovie) {
  EXPECT_EQ(DSMovie9::SetVolume(-500), S_OK) << "nothing to do without a movie";
  ASSERT_EQ(OpenMovie(write("movie.avi").c_str()), S_OK);
  // Volume is in hundredths of a decibel, from -10000 for silence to 0 for full. The value is read
  // back from the audio interface, and 100 is refused for being above the top.
  EXPECT_EQ(DSMovie9::SetVolume(-1234), S_OK);
  LONG volume = 0;
  ASSERT_EQ(CurrentMovie()->basic_audio->get_Volume(&volume), S_OK);
  EXPECT_EQ(volume, -1234);
  EXPECT_EQ(DSMovie9::SetVolume(100), E_INVALIDARG);
  EXPECT_TRUE(logged("DSMovie9::SetVolume: E_INVALIDARG"));
}

// A switch is made only in full screen, and then only for the EVR or with more than one monitor.
// The VMR9 on a single monitor plays without one, and a windowed program never switches.
TEST_F(MoviePlayerTest, FullScreenSwitchesToTheDesktopWindowForTheMovieAndBack) {
  struct case_t {
    bool windowed;
    bool evr;
    int monitors;
    bool switches;
  };
  const case_t cases[] = {
      {false, true, 1, true},
      {false, false, 2, true},
      {false, false, 1, false},
      {true, true, 2, false},
  };
  const std::string path = write("movie.avi");
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.windowed << c.evr << c.monitors);
    g_switches.clear();
    g_windowed = c.windowed;
    MovieEvrAllowed = c.evr;
    g_monitors = c.monitors;
    ASSERT_EQ(OpenMovie(path.c_str()), S_OK);
    EXPECT_EQ(MovieModeActive, c.switches);
    // A second movie while switched does not switch again.
    ASSERT_EQ(OpenMovie(path.c_str()), S_OK);
    StopMovie();
    EXPECT_FALSE(MovieModeActive);
    // Mode 2 is requested on opening and mode 1 on stopping. The second OpenMovie adds no entry,
    // so two opens and one stop still give just 2 and 1.
    const std::vector<int> expected = c.switches ? std::vector<int>{2, 1} : std::vector<int>{};
    EXPECT_EQ(g_switches, expected);
  }
}

}  // namespace
