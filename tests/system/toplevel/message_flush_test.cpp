// The key and mouse flushes over a queue of the test's own: only the main
// window's messages of the range go, and a quit request is never lost.
#include "system/toplevel/message_flush.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/window/main_window.h"
#include "platform/win32/messages.h"

namespace message_flush_test {

HWND const kMain = reinterpret_cast<HWND>(intptr_t{0x10});
HWND const kOther = reinterpret_cast<HWND>(intptr_t{0x20});

class MessageFlush : public ::testing::Test {
 protected:
  void SetUp() override {
    FlushQueue().main_window = [] { return kMain; };
    // The first message of the window and the range; a quit request goes
    // out whatever the filter.
    FlushQueue().peek = [this](MSG* out, HWND window, UINT first, UINT last, UINT remove) -> BOOL {
      ++peeks;
      for (auto it = queue.begin(); it != queue.end(); ++it) {
        const bool quit = it->message == WM_QUIT;
        if (!quit && (it->hwnd != window || it->message < first || it->message > last)) continue;
        *out = *it;
        if (remove & PM_REMOVE) queue.erase(it);
        return TRUE;
      }
      return FALSE;
    };
    FlushQueue().post = [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> BOOL {
      queue.push_back(MSG{window, message, wparam, lparam, 0, {}});
      return TRUE;
    };
  }
  void TearDown() override { FlushQueue() = DefaultFlushQueue(); }

  void post(HWND window, UINT message, WPARAM wparam = 0) {
    queue.push_back(MSG{window, message, wparam, 0, 0, {}});
  }
  std::vector<UINT> left() const {
    std::vector<UINT> out;
    for (const MSG& m : queue) out.push_back(m.message);
    return out;
  }

  std::deque<MSG> queue;
  int peeks = 0;
};

TEST_F(MessageFlush, EachFlushTakesOnlyItsRangeOfTheMainWindow) {
  struct case_t {
    const char* what;
    void (*flush)();
    std::vector<UINT> left;
  };
  const case_t cases[] = {
      {"keys", FlushKeyMessages, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_XBUTTONDBLCLK, WM_KEYDOWN, WM_COMMAND}},
      {"mouse", FlushMouseMessages, {WM_KEYDOWN, WM_CHAR, WM_UNICHAR, WM_MOUSEMOVE, WM_KEYDOWN, WM_COMMAND}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    queue.clear();
    post(kMain, WM_KEYDOWN);
    post(kMain, WM_CHAR);
    post(kMain, WM_UNICHAR);
    post(kMain, WM_MOUSEMOVE);
    post(kMain, WM_LBUTTONDOWN);
    post(kMain, WM_XBUTTONDBLCLK);
    post(kOther, WM_KEYDOWN);  // another window keeps its own
    post(kMain, WM_COMMAND);
    c.flush();
    EXPECT_EQ(left(), c.left);
  }
}

TEST_F(MessageFlush, AQuitRequestStopsTheFlushAndIsPostedAgain) {
  post(kMain, WM_KEYDOWN);
  queue.push_back(MSG{nullptr, WM_QUIT, 3, 0, 0, {}});
  post(kMain, WM_KEYUP);
  FlushKeyMessages();
  // The key before the request went; the one after it stays for later; the
  // request is there again with its exit code.
  ASSERT_EQ(left(), (std::vector<UINT>{WM_KEYUP, WM_QUIT}));
  EXPECT_EQ(queue.back().hwnd, nullptr);
  EXPECT_EQ(queue.back().wParam, WPARAM{3});
  EXPECT_EQ(peeks, 2) << "the flush stopped at the request";
}

TEST_F(MessageFlush, AnEmptyQueueIsLeftAlone) {
  FlushMouseMessages();
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(peeks, 1);
}

// The program's own queue: the quit request PostQuitMessage made is found
// by the flush and still ends the message loop afterwards.
TEST(MessageFlushOnTheProgramsQueue, TheQuitRequestSurvivesAndOtherMessagesStay) {
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.lpszClassName = "flush test";
  RegisterClassExA(&window_class);
  const HWND window =
      CreateWindowExA(0, "flush test", "x", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const HWND saved = g_MainWindow;
  g_MainWindow = window;
  PostMessageA(window, WM_KEYDOWN, 'A', 0);
  PostMessageA(window, WM_LBUTTONDOWN, 0, 0);
  PostQuitMessage(5);
  FlushKeyMessages();
  MSG message{};
  std::vector<UINT> left;
  WPARAM quit_code = 0;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_PAINT) break;
    left.push_back(message.message);
    if (message.message == WM_QUIT) quit_code = message.wParam;
  }
  EXPECT_EQ(left, (std::vector<UINT>{WM_LBUTTONDOWN, WM_QUIT}));
  EXPECT_EQ(quit_code, WPARAM{5});
  g_MainWindow = saved;
  DestroyWindow(window);
}

}  // namespace
