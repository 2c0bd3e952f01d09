// While a window's menu is open, for a press on its menu strip, or while the
// window is disabled under a modal box, the device layer passes on none of
// the presses of keys and mouse, only releases (so nothing stays down once
// the menu or the box is gone).
#include <gtest/gtest.h>

#include <vector>

#include "../win32/window_fixture.h"
#include "platform/dinput/backend/input_events.h"
#include "platform/dinput/dinput_keys.h"
#include "platform/dinput/raw_input.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/menus.h"

namespace taken_input_test {

using namespace win32_test;

// Feeds made-up keyboard and mouse events to a window with a menu strip and checks what the input
// layer lets through. Results are read in two places: the polled key and button state, and the raw
// mouse packets, which sink appends to the list that packets holds. That list outlives a single
// test, so SetUp empties it before installing the sink, and TearDown removes the sink and releases
// what a test may have left pressed. The tests send events, pump them through, and only then read
// the results.
std::vector<HRAWINPUT>& packets() {
  static std::vector<HRAWINPUT> list;
  return list;
}
void sink(void*, HWND, uint32_t, HRAWINPUT packet) { packets().push_back(packet); }

class MenuBarInput : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(platform::input::EnsureInputLayer());
    platform::win32::RegisterMenuResource(
        930, {{MF_POPUP, 0, "&File", {{MF_STRING, 10, "&Save", {}}, {MF_STRING, 11, "&Load", {}}}}});
    menu_ = platform::win32::LoadMenuById(930);
    ASSERT_NE(menu_, nullptr);
    window_ = make_window(false, 320, 240);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(SetMenu(window_, menu_));
    client_top_ = platform::win32::ClientTopInWindow(window_);
    ASSERT_GT(client_top_, 0) << "the window draws a menu strip above its client area";
    // Events caused by creating the window and setting its menu are handled first, so they cannot
    // end up in the emptied list.
    drain();
    packets().clear();
    platform::input::SetRawInputSink(sink, nullptr);
    // Only the mouse is registered for raw input, so the packet counts in the tests leave out key
    // events.
    RAWINPUTDEVICE mouse{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, 0, nullptr};
    ASSERT_TRUE(RegisterRawInputDevices(&mouse, 1, sizeof(mouse)));
  }
  void TearDown() override {
    platform::win32::CloseMenuBar(0);
    RAWINPUTDEVICE remove{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, RIDEV_REMOVE, nullptr};
    RegisterRawInputDevices(&remove, 1, sizeof(remove));
    platform::input::SetRawInputSink(nullptr, nullptr);
    // Key and button state is kept by the input layer, not by the window, so a press left over
    // here would read as held in the next test.
    mouse_button(window_, SDL_BUTTON_LEFT, false, 5, client_top_ + 50);
    key_event(window_, SDL_SCANCODE_A, false);
    key_event(window_, SDL_SCANCODE_X, false);
    drain();
    DestroyMenu(menu_);
    WindowTest::TearDown();
  }
  // The high bit of a key's byte marks it as down, as in a DirectInput keyboard state.
  bool key_down(uint8_t dik) const { return (platform::input::KeyTable()[dik] & 0x80) != 0; }
  // Mouse positions count from the top of the window, strip included, so client_top_ is added to
  // land 100 below the strip.
  POINT client_point() const { return {150, client_top_ + 100}; }

  HMENU menu_ = nullptr;
  HWND window_ = nullptr;
  int client_top_ = 0;
};

TEST_F(MenuBarInput, APressOnTheStripOpensTheMenuAndNeverReachesTheGame) {
  const auto layout = platform::win32::MenuBarLayout(window_);
  ASSERT_EQ(layout.titles.size(), 1u);
  // The middle of the only title, at half the strip's height, hits the title without relying on
  // fixed pixel sizes.
  const int title_x = (layout.titles[0].left + layout.titles[0].right) / 2;
  mouse_button(window_, SDL_BUTTON_LEFT, true, title_x, client_top_ / 2);
  drain();
  ASSERT_TRUE(platform::win32::MenuBarActive());
  EXPECT_TRUE(packets().empty()) << "the press went to the menu strip";
  EXPECT_FALSE(platform::input::MouseButtonDown(0)) << "the game would read a held button";
}

TEST_F(MenuBarInput, WhileTheMenuIsOpenPressesGoToItAndReleasesStillCount) {
  // A key held since before the menu opened.
  key_event(window_, SDL_SCANCODE_X, true);
  drain();
  ASSERT_TRUE(key_down(DIK_X));
  // The count doubles as the index of the next change. If it is 5 here, it must be 6 afterwards,
  // with X's release at index 5 and nothing recorded for A.
  const uint32_t changes = platform::input::KeyChangeCount();

  ASSERT_TRUE(platform::win32::OpenMenuBar(window_, 0, false));
  ASSERT_TRUE(platform::win32::MenuBarActive());
  const POINT at = client_point();
  key_event(window_, SDL_SCANCODE_A, true);
  mouse_motion(window_, at.x, at.y);
  mouse_button(window_, SDL_BUTTON_RIGHT, true, at.x, at.y);
  key_event(window_, SDL_SCANCODE_X, false);
  test_input::pump();
  EXPECT_FALSE(key_down(DIK_A)) << "a key pressed over an open menu";
  EXPECT_FALSE(platform::input::MouseButtonDown(1)) << "a button pressed over an open menu";
  EXPECT_TRUE(packets().empty()) << "movement and presses over an open menu";
  EXPECT_FALSE(key_down(DIK_X)) << "a release always counts";
  ASSERT_EQ(platform::input::KeyChangeCount(), changes + 1);
  platform::input::key_change_t change{};
  ASSERT_TRUE(platform::input::KeyChangeAt(changes, &change));
  EXPECT_EQ(change.code, DIK_X);
  EXPECT_FALSE(change.down);
  mouse_button(window_, SDL_BUTTON_RIGHT, false, at.x, at.y);

  // Once the menu is closed the same presses reach the game again.
  platform::win32::CloseMenuBar(0);
  drain();
  ASSERT_FALSE(platform::win32::MenuBarActive());
  // Drops any packet the right button's release made, so that the count below covers the left
  // press alone.
  packets().clear();
  key_event(window_, SDL_SCANCODE_A, true);
  mouse_button(window_, SDL_BUTTON_LEFT, true, at.x, at.y);
  test_input::pump();
  EXPECT_TRUE(key_down(DIK_A));
  EXPECT_TRUE(platform::input::MouseButtonDown(0));
  EXPECT_EQ(packets().size(), 1u);
}

TEST_F(MenuBarInput, ADisabledWindowTakesNoPresses) {
  key_event(window_, SDL_SCANCODE_X, true);
  drain();
  ASSERT_TRUE(key_down(DIK_X));
  // X went down while the window was enabled; its release arrives while it is disabled and must
  // still clear the key.
  EnableWindow(window_, FALSE);
  const POINT at = client_point();
  key_event(window_, SDL_SCANCODE_A, true);
  mouse_motion(window_, at.x, at.y);
  mouse_button(window_, SDL_BUTTON_LEFT, true, at.x, at.y);
  key_event(window_, SDL_SCANCODE_X, false);
  test_input::pump();
  EXPECT_FALSE(key_down(DIK_A));
  EXPECT_FALSE(platform::input::MouseButtonDown(0));
  EXPECT_TRUE(packets().empty());
  EXPECT_FALSE(key_down(DIK_X)) << "a release always counts";
  EnableWindow(window_, TRUE);
}

}  // namespace taken_input_test
