// Windows with procedures, the message queue and SDL events as messages.
#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/text_codec.h"
#include "platform/win32/menus.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/timers.h"
#include "platform/win32/virtual_keys.h"
#include "window_fixture.h"

namespace message_queue_test {

using namespace win32_test;

using MessageQueue = WindowTest;

// Both ways a creation can fail are covered here: the window procedure refuses WM_CREATE, or the
// class name is unknown. Each must return a null handle.
TEST_F(MessageQueue, CreationSendsCreateMessagesAndAFailedCreateGivesNoWindow) {
  HWND w = make_window(true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(messages_of(w, {WM_NCCREATE, WM_CREATE}), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));

  // The hook runs inside the window procedure. Returning true makes *r the message's result, and
  // returning false leaves the message to its usual handling. WM_NCCREATE therefore still
  // succeeds, and creation gets as far as the WM_CREATE that answers -1.
  answer() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  // The first window has already filled the log. Without this clear, the check on the last entry
  // could read a message that does not belong to the refused creation, which leaves no handle to
  // filter by.
  received().clear();
  EXPECT_EQ(CreateWindowExA(0, "test window", "x", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr),
            nullptr);
  ASSERT_FALSE(received().empty());
  EXPECT_EQ(received().back().message, WM_NCDESTROY);
  EXPECT_EQ(
      CreateWindowExA(0, "no such class", "x", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr),
      nullptr);
}

// The fixture's class "test window" is already registered when the body starts, so registering the
// same name in capitals must fail. Unregistering is refused as long as w exists and works once it
// is destroyed.
TEST_F(MessageQueue, ClassesRegisterOnceAndStayWhileWindowsUseThem) {
  WNDCLASSEXA c{};
  c.cbSize = sizeof(c);
  c.lpfnWndProc = recording_procedure;
  c.lpszClassName = "TEST WINDOW";  // names compare without case
  EXPECT_EQ(RegisterClassExA(&c), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  HWND w = make_window(true);
  EXPECT_FALSE(UnregisterClassA("test window", nullptr));
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(UnregisterClassA("test window", nullptr));
}

// Four messages and a quit go in as +1, +2, sent +3, quit, +4. The sent one reaches the procedure
// during SendMessageA itself, and the loop then yields +1, +2, +4 and last the quit.
TEST_F(MessageQueue, PostedMessagesComeInOrderAndSentOnesRunAtOnce) {
  HWND w = make_window(true);
  received().clear();
  PostMessageA(w, WM_USER + 1, 1, 0);
  PostMessageA(w, WM_USER + 2, 2, 0);
  EXPECT_EQ(SendMessageA(w, WM_USER + 3, 0, 0), 0);
  ASSERT_EQ(received().size(), 1u);  // the sent one only, before any posted one
  EXPECT_EQ(received()[0].message, WM_USER + 3);
  PostQuitMessage(7);
  PostMessageA(w, WM_USER + 4, 4, 0);  // posted after the quit, still before it
  std::vector<UINT> order;
  MSG m;
  // GetMessageA returns zero only for WM_QUIT, which ends the loop and leaves that message in m.
  // The checks below can therefore still read the exit code 7 from its wParam.
  while (GetMessageA(&m, nullptr, 0, 0)) {
    order.push_back(m.message);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 4}));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
  // Retrieving WM_QUIT also uses it up, so nothing is left over in the queue.
  EXPECT_EQ(platform::win32::QueuedMessageCount(), 0u);
}

TEST_F(MessageQueue, FiltersByWindowAndRangeAndNoRemoveLeavesTheMessage) {
  HWND a = make_window(true);
  HWND b = make_window(true);
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(nullptr, WM_USER + 3, 0, 0);
  MSG m;
  // The filter on b passes over the older message of a. PM_NOREMOVE only copies, which is why the
  // removing peek on b further down finds WM_USER + 2 a second time.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  // A null window filter accepts messages of any window and those posted to none. With equal lower
  // and upper bounds, only WM_USER + 3 can match, although WM_USER + 1 is older.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  EXPECT_FALSE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  // Destroying a window drops what was queued for it.
  DestroyWindow(a);
  // WM_USER + 1 was never taken out, so it would still match here if the destruction had not
  // dropped it. The range keeps unrelated messages out of the check.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
  EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));
  // A window that no longer exists gives -1, which is neither a message nor the zero of a quit. A
  // loop that only tests for nonzero would take it for a message.
  EXPECT_EQ(GetMessageA(&m, a, 0, 0), -1);
}

TEST_F(MessageQueue, TimersWithoutProcedurePostOneTimerMessageToTheirWindow) {
  HWND w = make_window(true);
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // installs the timer sink
  // With a window given, the timer keeps the caller's identifier, and the same 5 comes back as
  // wParam of WM_TIMER.
  ASSERT_EQ(SetTimer(w, 5, 10, nullptr), 5u);
  // The pump is told the time, so the test need not sleep. With a period of 10 ms, now + 20 is
  // past the first due time and now + 40 past the next, yet only one WM_TIMER may be waiting.
  const uint64_t now = platform::timer_clock_ms();
  platform::pump_timers(now + 20);
  platform::pump_timers(now + 40);  // a second firing before the loop ran
  ASSERT_TRUE(PeekMessageA(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_FALSE(PeekMessageA(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE)) << "timer messages are coalesced";
  KillTimer(w, 5);
}

TEST_F(MessageQueue, PaintComesWhenNothingElseIsQueuedAndStaysUntilPainted) {
  HWND w = make_window(true);
  // The window is invalidated before the post, yet WM_USER has to come out first: WM_PAINT is made
  // from the invalid area only when no other message waits. PM_REMOVE does not clear that area, so
  // the paint message repeats until the dispatch validates it.
  InvalidateRect(w, nullptr, FALSE);
  PostMessageA(w, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  ASSERT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE)) << "unpainted windows keep asking";
  DispatchMessageA(&m);  // DefWindowProcA paints
  EXPECT_FALSE(PeekMessageA(&m, w, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, KeysBecomeKeyMessagesWithTheirVirtualKeysAndAltMakesSystemKeys) {
  HWND w = make_window();
  ASSERT_NE(w->sdl, nullptr);
  key_event(w, SDL_SCANCODE_A, true);
  key_event(w, SDL_SCANCODE_A, false);
  // F10 counts as a system key even without Alt, whereas Return becomes one only through the Alt
  // modifier passed with it.
  key_event(w, SDL_SCANCODE_F10, true);
  key_event(w, SDL_SCANCODE_RETURN, true, KMOD_LALT);
  received().clear();
  answer() = [](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    *r = 0;
    return true;  // keep DefWindowProcA from opening menus
  };
  drain();
  std::vector<received_t> keys;
  // WM_CHAR lies numerically between WM_KEYUP and WM_SYSKEYDOWN, so the range alone would let
  // characters in and upset the count of four.
  for (const auto& r : received())
    if (r.message >= WM_KEYDOWN && r.message <= WM_SYSKEYUP && r.message != WM_CHAR) keys.push_back(r);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].message, WM_KEYDOWN);
  EXPECT_EQ(keys[0].wparam, static_cast<WPARAM>('A'));
  // The low 16 bits of lparam hold the repeat count, 1 for a single press.
  EXPECT_EQ(keys[0].lparam & 0xFFFF, 1);
  EXPECT_EQ(keys[1].message, WM_KEYUP);
  // Bit 31 is the sign bit of an int, so the mask is built as a long long to stay positive and
  // test that one bit only.
  EXPECT_NE(keys[1].lparam & (1LL << 31), 0) << "transition bit of a release";
  EXPECT_EQ(keys[2].message, WM_SYSKEYDOWN);
  EXPECT_EQ(keys[2].wparam, static_cast<WPARAM>(VK_F10));
  EXPECT_EQ(keys[3].message, WM_SYSKEYDOWN);
  EXPECT_EQ(keys[3].wparam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_NE(keys[3].lparam & (1 << 29), 0) << "context bit: Alt held";
  // Let go, so no modifier stays held for the next test.
  key_event(w, SDL_SCANCODE_RETURN, false);
  key_event(w, SDL_SCANCODE_F10, false);
  // The releases are drained while the hook still answers, so DefWindowProcA does not see the F10
  // release either. The hook is removed only afterwards.
  drain();
  answer() = nullptr;
}

TEST_F(MessageQueue, TextArrivesAsCodePageBytesAndControlKeysAsCharacters) {
  HWND w = make_window();
  // The three UTF-8 bytes E3 81 82 become the two code page 932 bytes 82 A0, and each byte arrives
  // as its own WM_CHAR, lead byte first. The "a" stays one byte. Backspace brings no text event,
  // so its character comes from the key press.
  text_event(w, "a\xE3\x81\x82");  // "a" and HIRAGANA A
  key_event(w, SDL_SCANCODE_BACKSPACE, true);
  received().clear();
  drain();
  std::vector<WPARAM> chars;
  for (const auto& r : received())
    if (r.message == WM_CHAR) chars.push_back(r.wparam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0x82, 0xA0, VK_BACK}));
}

TEST_F(MessageQueue, MouseCoordinatesAreClientCoordinatesBelowTheMenuStrip) {
  HWND w = make_window();
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 100, "&Item");
  // With MF_POPUP the identifier argument carries the submenu's handle.
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&File");
  ASSERT_TRUE(SetMenu(w, bar));
  const int strip = platform::win32::kMenuBarHeight;
  // Events count from the top of the window's surface, client coordinates from below the strip. A
  // y of strip + 40 must therefore arrive as 40, while x stays 30.
  mouse_motion(w, 30, strip + 40);
  mouse_motion(w, 500, 5);  // over the strip but past every title
  // The last argument is the click count. A count of 2 turns the press into WM_LBUTTONDBLCLK, and
  // WM_LBUTTONDOWN is in the filter below to show that it does not come as well.
  mouse_button(w, SDL_BUTTON_LEFT, true, 30, strip + 40, 2);
  received().clear();
  drain();
  auto mouse = messages_of(w, {WM_MOUSEMOVE, WM_NCMOUSEMOVE, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN});
  ASSERT_EQ(mouse, (std::vector<UINT>{WM_MOUSEMOVE, WM_NCMOUSEMOVE, WM_LBUTTONDBLCLK}));
  for (const auto& r : received()) {
    if (r.message == WM_MOUSEMOVE || r.message == WM_LBUTTONDBLCLK) {
      EXPECT_EQ(GET_X_LPARAM(r.lparam), 30);
      EXPECT_EQ(GET_Y_LPARAM(r.lparam), 40);
    }
    if (r.message == WM_NCMOUSEMOVE) {
      // A point over the strip is outside the client area, so the move carries the hit-test code
      // in wparam instead of button flags.
      EXPECT_EQ(r.wparam, static_cast<WPARAM>(HTMENU));
    }
  }
}

// The pointer as the events place it, pushed ones too: GetCursorPos, each
// message's position and the button state of the mouse messages follow the
// events in order.
TEST_F(MessageQueue, ThePointerIsWhereTheEventsPutIt) {
  HWND w = make_window();
  received().clear();
  mouse_motion(w, 30, 40);
  mouse_button(w, SDL_BUTTON_LEFT, true, 50, 60);
  mouse_button(w, SDL_BUTTON_LEFT, false, 70, 80);
  std::vector<POINT> positions;
  std::vector<WPARAM> keys;
  answer() = [&](HWND, UINT message, WPARAM wparam, LPARAM, LRESULT*) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
      // The position is read inside the procedure because it belongs to the message last
      // retrieved. After the loop it would give the final point for all three.
      const DWORD at = GetMessagePos();
      // x is in the low word and y in the high one. The 16-bit casts restore the sign, so points
      // left of or above the primary display stay negative.
      positions.push_back({static_cast<int16_t>(at & 0xFFFF), static_cast<int16_t>(at >> 16)});
      keys.push_back(wparam & MK_LBUTTON);
    }
    return false;
  };
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // The hook refers to local vectors of this test, so it must be gone before they are.
  answer() = nullptr;
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  ASSERT_EQ(positions.size(), 3u);
  const POINT expected[3] = {{30, 40}, {50, 60}, {70, 80}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(positions[i].x, origin.x + expected[i].x) << i;
    EXPECT_EQ(positions[i].y, origin.y + expected[i].y) << i;
  }
  // The button flag follows each event in turn: clear on the move, set on the press, clear again
  // on the release, even though all three events were queued before the first was handled.
  EXPECT_EQ(keys, (std::vector<WPARAM>{0, MK_LBUTTON, 0}));
  POINT now{};
  ASSERT_TRUE(GetCursorPos(&now));
  EXPECT_EQ(now.x, origin.x + 70);
  EXPECT_EQ(now.y, origin.y + 80);
  ASSERT_TRUE(ScreenToClient(w, &now));
  EXPECT_EQ(now.x, 70);
  EXPECT_EQ(now.y, 80);
}

TEST_F(MessageQueue, FocusAndCloseEventsBecomeActivationAndTheCloseCommand) {
  HWND w = make_window();
  window_event(w, SDL_WINDOWEVENT_FOCUS_GAINED);
  window_event(w, SDL_WINDOWEVENT_FOCUS_LOST);
  window_event(w, SDL_WINDOWEVENT_MINIMIZED);
  received().clear();
  drain();
  // Gaining focus reports the application first and then the window, and losing it goes the other
  // way round. That gives the mirrored four entries before the WM_SIZE of the minimizing.
  EXPECT_EQ(messages_of(w, {WM_ACTIVATEAPP, WM_ACTIVATE, WM_SIZE}),
            (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_SIZE}));
  // nth counts from zero and drops only on a matching message, since the comparison comes first.
  // find(WM_ACTIVATE, 1) thus skips the gain and returns the loss.
  auto find = [](UINT message, size_t nth) {
    for (const auto& r : received())
      if (r.message == message && nth-- == 0) return r;
    return received_t{};
  };
  EXPECT_EQ(find(WM_ACTIVATEAPP, 0).wparam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(LOWORD(find(WM_ACTIVATE, 1).wparam), WA_INACTIVE);
  EXPECT_EQ(find(WM_SIZE, 0).wparam, SIZE_MINIMIZED);

  // The close button: SC_CLOSE, then DefWindowProcA's WM_CLOSE destroys.
  window_event(w, SDL_WINDOWEVENT_CLOSE);
  received().clear();
  drain();
  EXPECT_EQ(messages_of(w, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
            (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(MessageQueue, WindowDataStylesAndGeometry) {
  HWND w = make_window(false, 300, 200);
  SetWindowLongPtrA(w, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 1234);
  EXPECT_NE(GetWindowLongA(w, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0);
  // This replaces the whole style word, so the caption bits given at creation must be gone
  // afterwards.
  SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & WS_CAPTION, 0u);
  // With both SWP flags the four zeros are ignored. Only the topmost state changes, and the size
  // checked below is still 300 by 200.
  EXPECT_TRUE(SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_NE(GetWindowLongA(w, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST), 0);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(w, &r));
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  // Only the menu adds height here: the TRUE argument asks for it, and the caption style
  // contributes nothing to the result.
  RECT adjusted{0, 0, 1280, 720};
  AdjustWindowRectEx(&adjusted, WS_CAPTION, TRUE, 0);
  EXPECT_EQ(adjusted.bottom - adjusted.top, 720 + platform::win32::kMenuBarHeight);
  char title[8];
  // The returned length leaves out the terminating null, so "title" gives 5 and takes 6 of the 8
  // bytes.
  EXPECT_EQ(GetWindowTextA(w, title, sizeof(title)), 5);
  EXPECT_STREQ(title, "title");
  EXPECT_EQ(FindWindowA("TEST WINDOW", "title"), w);
  EXPECT_EQ(FindWindowA("test window", "other"), nullptr);
}

TEST_F(MessageQueue, TitlesReachTheWindowSystemAsUtf8) {
  // The program's titles are code page 932; the window manager reads UTF-8.
  const std::string name = "\xE3\x82\xAA\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xA9 9";  // "オストラ 9"
  const std::string cp932 = platform::utf8_to_cp932(name);
  // If both encodings were equal, the checks below could not tell a converted title from an
  // unconverted one. Here 14 bytes of UTF-8 become 10 in the code page.
  ASSERT_NE(cp932, name);
  HWND w = CreateWindowExA(0, "test window", cp932.c_str(), WS_CAPTION, 0, 0, 100, 80, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::string(SDL_GetWindowTitle(w->sdl)), name) << "from creation on";
  char back[32];
  GetWindowTextA(w, back, sizeof(back));
  EXPECT_EQ(std::string(back), cp932) << "the program reads its own bytes back";
  const std::string other = "\xE8\xA8\xAD\xE5\xAE\x9A";  // "設定"
  ASSERT_TRUE(SetWindowTextA(w, platform::utf8_to_cp932(other).c_str()));
  EXPECT_EQ(std::string(SDL_GetWindowTitle(w->sdl)), other);
}

// A window manager's frame: the rectangle is the frame's, so what is saved
// from GetWindowRect and given back to SetWindowPos or CreateWindowExA puts
// the window where it was, however wide the frame.
class FramedWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const POINT frame{3, 27};
    platform::win32::SetFrameOffsetForTesting(&frame);
  }
  // The frame override is taken back before the base fixture is torn down, so tests that use
  // WindowTest directly do not inherit the 3 and 27 pixel offsets.
  void TearDown() override {
    platform::win32::SetFrameOffsetForTesting(nullptr);
    WindowTest::TearDown();
  }
};

TEST_F(FramedWindow, TheSavedRectangleComesBackWhereItWas) {
  HWND w = CreateWindowExA(0, "test window", "t", WS_CAPTION, 200, 120, 320, 200, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  RECT saved{};
  ASSERT_TRUE(GetWindowRect(w, &saved));
  EXPECT_EQ(saved.left, 200);
  EXPECT_EQ(saved.top, 120);
  EXPECT_EQ(saved.right - saved.left, 320);
  int x = 0, y = 0;
  // SDL reports where the surface lies, not the frame: 200 + 3 = 203 across and 120 + 27 = 147
  // down.
  SDL_GetWindowPosition(w->sdl, &x, &y);
  EXPECT_EQ(x, 203) << "the surface lies inside the frame";
  EXPECT_EQ(y, 147);
  // Client coordinates are the surface's.
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  EXPECT_EQ(origin.x, 203);
  EXPECT_EQ(origin.y, 147);
  ScreenToClient(w, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);

  // Start after start: restore the saved rectangle, save it again.
  for (int start = 0; start < 3; ++start) {
    // The size is left alone, and the position goes in as the frame's corner, just as
    // GetWindowRect gave it out.
    ASSERT_TRUE(SetWindowPos(w, nullptr, saved.left, saved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    RECT again{};
    GetWindowRect(w, &again);
    EXPECT_EQ(again.left, saved.left) << start;
    EXPECT_EQ(again.top, saved.top) << start << ": no creep";
    // Each round starts from what the last one read. If reading and placing disagreed about the
    // frame, the error would add up, for instance to 9 and 81 pixels after three rounds.
    saved = again;
  }
}

}  // namespace message_queue_test
