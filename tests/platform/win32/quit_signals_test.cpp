// Ctrl+C and SIGTERM: a window that can close gets the close command (or the
// message its program named); with none the process ends as it would without
// a handler; a second signal ends it too, taken or not. Each case runs in a process of its own,
// since signal handlers belong to the whole process.
#include "platform/win32/quit_signals.h"

#include <csignal>
#include <cstdlib>

#include "window_fixture.h"

namespace quit_signals_test {

using namespace win32_test;

class QuitSignalsDeathTest : public WindowTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WindowTest::SetUp();
  }
};

TEST_F(QuitSignalsDeathTest, BeforeAnyWindowTheSignalEndsTheProcess) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          platform::win32::InstallQuitSignals();
          std::raise(signal_number);
          std::exit(0);
        },
        ::testing::KilledBySignal(signal_number), "")
        << signal_number;
  }
}

TEST_F(QuitSignalsDeathTest, AWindowGetsTheCloseCommandThroughTheLoop) {
  EXPECT_EXIT(
      {
        platform::win32::InstallQuitSignals();
        HWND w = make_window();
        drain();
        received().clear();
        std::raise(SIGINT);
        drain();
        const auto got = messages_of(w, {WM_SYSCOMMAND, WM_CLOSE});
        const bool closed = got.size() >= 2 && got[0] == WM_SYSCOMMAND && got[1] == WM_CLOSE &&
                            (last_of(WM_SYSCOMMAND).wparam & 0xFFF0) == SC_CLOSE && !IsWindow(w);
        std::exit(closed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(QuitSignalsDeathTest, ASecondSignalBeforeTheLoopTookTheFirstEndsTheProcess) {
  EXPECT_EXIT(
      {
        platform::win32::InstallQuitSignals();
        make_window();
        std::raise(SIGTERM);  // waits for the loop
        std::raise(SIGTERM);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

// A program whose close box asks a question names the message that ends it
// at once; the signal is remembered for the exit status.
TEST_F(QuitSignalsDeathTest, AWindowGetsTheMessageItsProgramNamed) {
  EXPECT_EXIT(
      {
        constexpr UINT kCloseAtOnce = 1034;
        platform::win32::InstallQuitSignals();
        platform::win32::SetQuitSignalMessage(kCloseAtOnce, 7);
        HWND w = make_window();
        drain();
        received().clear();
        const bool none_before = platform::win32::QuitSignalReceived() == 0;
        std::raise(SIGTERM);
        drain();
        const bool got = messages_of(w, {kCloseAtOnce}).size() == 1 && last_of(kCloseAtOnce).wparam == 7 &&
                         messages_of(w, {WM_SYSCOMMAND, WM_CLOSE}).empty();
        std::exit(none_before && got && platform::win32::QuitSignalReceived() == SIGTERM ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The loop took the first signal, but the window's program did not end (it
// may be stuck): the second signal ends the process at once.
TEST_F(QuitSignalsDeathTest, ASecondSignalAfterTheLoopTookTheFirstEndsTheProcess) {
  EXPECT_EXIT(
      {
        platform::win32::InstallQuitSignals();
        platform::win32::SetQuitSignalMessage(WM_USER + 1, 0);
        make_window();
        std::raise(SIGINT);
        drain();  // taken and delivered; nobody acts on it
        std::raise(SIGINT);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

TEST_F(QuitSignalsDeathTest, AfterTheLastWindowTheSignalEndsTheProcessAgain) {
  EXPECT_EXIT(
      {
        platform::win32::InstallQuitSignals();
        HWND w = make_window();
        DestroyWindow(w);
        std::raise(SIGINT);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
