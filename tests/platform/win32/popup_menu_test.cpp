// The drawn pop-up of TrackPopupMenu: its own message loop driven by input
// events, where it lies, and what its picture shows.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/menu_bar.h"
#include "platform/win32/menus.h"
#include "platform/win32/messages.h"
#include "platform/win32/virtual_keys.h"
#include "window_fixture.h"

namespace popup_menu_test {

using namespace win32_test;

constexpr UINT kOpen = 10, kGrey = 11, kDeep = 12;
// The colour expected for a normal label that is not lit. Greyed and lit labels are checked only
// for being different from it.
constexpr uint32_t kInk = 0xFF000000;

// Labels are painted as solid blocks of their colour, 7 pixels a byte wide
// and 10 high, so a label's colour can be read back from the picture.
int block_width(const std::string& text) { return static_cast<int>(text.size()) * 7; }
// Pixels outside the picture are skipped on all four sides, so a label that runs over an edge is
// cut off instead of being written past the buffer.
void block_paint(const std::string& text, int x, int y, uint32_t colour, uint32_t* pixels, int width,
                 int height) {
  for (int row = y; row < y + 10 && row < height; ++row)
    for (int col = x; col < x + block_width(text) && col < width; ++col)
      if (row >= 0 && col >= 0) pixels[row * width + col] = colour;
}

// Open (10), separator, Grey (11, greyed), Sub > Deep (12).
HMENU make_popup() {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, kDeep, "&Deep");
  AppendMenuA(menu, MF_STRING, kOpen, "&Open");
  // The separator takes up an index of its own, so the tests below see Open as 0, Grey as 2 and
  // Sub as 3.
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_GRAYED, kGrey, "&Grey");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Sub");
  return menu;
}

POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// The picture is stored row by row without padding. The point is not checked, so it has to lie
// inside the picture.
uint32_t pixel(const platform::win32::menu_picture_t& p, POINT at) {
  return p.pixels[static_cast<size_t>(at.y) * static_cast<size_t>(p.width) + static_cast<size_t>(at.x)];
}

// TrackPopupMenu returns only when the pop-up has closed, so a test cannot act between its call
// and its result. Tests put their actions into steps_ instead, and the hook set here runs one of
// them each time the pop-up's loop goes idle.
class DrawnPopup : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    platform::win32::SetMenuTextRenderer(block_width, block_paint);
    menu_ = make_popup();
    window_ = make_window();
    ASSERT_NE(window_, nullptr);
    // Messages left from creating the window are used up before the hook is in place, so they do
    // not reach the script.
    drain();
    // Each time the pop-up's loop waits, the next step of the script runs.
    answer() = [this](HWND, UINT message, WPARAM wparam, LPARAM, LRESULT*) {
      if (message != WM_ENTERIDLE) return false;
      EXPECT_EQ(wparam, MSGF_MENU);
      if (step_ < steps_.size()) {
        // The index moves on before the step runs. step_ equal to steps_.size() after tracking
        // therefore shows that the whole script was started.
        steps_[step_++]();
      } else if (++idle_after_script_ > 50) {
        // Guards against a hang: on the 51st idle message after the script has run out, the test
        // is marked failed and Escape is sent, so that tracking can end.
        ADD_FAILURE() << "the pop-up did not close";
        key(SDL_SCANCODE_ESCAPE);
      }
      return true;
    };
  }
  void TearDown() override {
    // An open pop-up is closed before the menu it shows is destroyed.
    platform::win32::CloseMenuBar(0);
    DestroyMenu(menu_);
    platform::win32::SetMenuTextRenderer(nullptr, nullptr);
    WindowTest::TearDown();
  }
  // This only queues the press and release. The pop-up handles them after the current step
  // returns, so their effect is checked in the next step.
  void key(SDL_Scancode code) {
    key_event(window_, code, true);
    key_event(window_, code, false);
  }
  void click(POINT at) {
    mouse_motion(window_, at.x, at.y);
    mouse_button(window_, SDL_BUTTON_LEFT, true, at.x, at.y);
    mouse_button(window_, SDL_BUTTON_LEFT, false, at.x, at.y);
  }
  // The screen point of a point in the window's pixels.
  POINT screen(int x, int y) {
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    // ClientToScreen gives the corner of the client area. Taking off the client area's top within
    // the window moves the origin up to the window's first pixel row.
    return {origin.x + x, origin.y + y - platform::win32::ClientTopInWindow(window_)};
  }
  // Level 0 is the pop-up itself, level 1 its open submenu. A missing level is reported with
  // ADD_FAILURE because the fatal ASSERT macros can be used only in functions returning void.
  platform::win32::menu_layout_t::popup_t popup(size_t level = 0) {
    const auto layout = platform::win32::MenuBarLayout(window_);
    if (layout.popups.size() <= level) {
      ADD_FAILURE() << "no pop-up at level " << level;
      return {};
    }
    return layout.popups[level];
  }
  UINT track(UINT flags, POINT at) { return TrackPopupMenu(menu_, flags, at.x, at.y, 0, window_, nullptr); }

  HMENU menu_ = nullptr;
  HWND window_ = nullptr;
  std::vector<std::function<void()>> steps_;
  size_t step_ = 0;
  int idle_after_script_ = 0;
};

TEST_F(DrawnPopup, KeysMoveTheHighlightSkipGreyedItemsAndEnterChooses) {
  // The highlight goes from none to 0, then over the separator to 2, and Up takes it back to 0.
  // Return is tried on the greyed item and on Open, and only the second closes the pop-up.
  steps_ = {
      [&] {
        EXPECT_TRUE(platform::win32::PopupMenuOpen());
        EXPECT_EQ(platform::win32::MenuBarHotItem(), -1) << "opened by the pointer: nothing lit";
        key(SDL_SCANCODE_DOWN);
        key(SDL_SCANCODE_DOWN);
      },
      [&] {
        EXPECT_EQ(platform::win32::MenuBarHotItem(), 2) << "the separator is skipped";
        key(SDL_SCANCODE_RETURN);
      },
      [&] {
        EXPECT_TRUE(platform::win32::PopupMenuOpen()) << "a greyed item is not chosen";
        key(SDL_SCANCODE_LEFT);  // nothing to go back to: stays open
        key(SDL_SCANCODE_UP);
      },
      [&] {
        EXPECT_TRUE(platform::win32::PopupMenuOpen());
        EXPECT_EQ(platform::win32::MenuBarHotItem(), 0);
        key(SDL_SCANCODE_RETURN);
      },
  };
  received().clear();
  EXPECT_EQ(track(TPM_RETURNCMD, screen(40, 40)), kOpen);
  EXPECT_EQ(step_, steps_.size());
  EXPECT_FALSE(platform::win32::MenuBarActive());
  drain();
  // WM_COMMAND and WM_KEYDOWN are in the filter to show that neither arrives: the choice is the
  // return value, and the keys did not reach the window.
  EXPECT_EQ(messages_of(window_, {WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_COMMAND, WM_KEYDOWN}),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_EXITMENULOOP}))
      << "the keys went to the pop-up; a returned command is not posted";
}

TEST_F(DrawnPopup, TheSubmenuOpensByKeyAndEscapeClosesOneLevelAtATime) {
  steps_ = {
      [&] { key(SDL_SCANCODE_UP); },  // from nothing lit, up lights the last item
      [&] {
        EXPECT_EQ(platform::win32::MenuBarHotItem(), 3);
        key(SDL_SCANCODE_RIGHT);
      },
      [&] {
        EXPECT_EQ(platform::win32::MenuBarOpenDepth(), 2);
        EXPECT_EQ(platform::win32::MenuBarHotItem(), 0) << "the submenu's first item is lit";
        // With two levels open the first Escape closes only the submenu. It takes the second one
        // to end tracking, which then returns 0 for no choice.
        key(SDL_SCANCODE_ESCAPE);
      },
      [&] {
        EXPECT_EQ(platform::win32::MenuBarOpenDepth(), 1);
        EXPECT_TRUE(platform::win32::PopupMenuOpen());
        key(SDL_SCANCODE_ESCAPE);
      },
  };
  EXPECT_EQ(track(TPM_RETURNCMD, screen(40, 40)), 0u);
  EXPECT_EQ(step_, steps_.size());
}

TEST_F(DrawnPopup, ClickingAnItemPostsItsCommandAndClickingOutsideDismisses) {
  struct case_t {
    const char* name;
    bool inside;
    UINT posted;
  };
  // Both cases open the submenu first, so the outside click has to dismiss two levels at once.
  for (const case_t& c : {case_t{"the submenu's item", true, kDeep}, case_t{"outside", false, 0}}) {
    SCOPED_TRACE(c.name);
    // The fixture's script index is still at the end of the previous case, so it has to be rewound
    // along with the new steps.
    step_ = 0;
    steps_ = {
        [&] {
          // Resting on "Sub" opens its submenu.
          const POINT sub = centre(popup().items[3]);
          mouse_motion(window_, sub.x, sub.y);
        },
        [&] {
          // A failed ASSERT leaves only this step, not the test. No click is queued then, and the
          // idle guard closes the pop-up.
          ASSERT_EQ(platform::win32::MenuBarOpenDepth(), 2);
          if (c.inside)
            click(centre(popup(1).items[0]));
          else
            click({2, 150});
        },
    };
    received().clear();
    // Without TPM_RETURNCMD the result says only that tracking worked, so it is TRUE for the
    // dismissal too. The choice shows up as a WM_COMMAND posted after WM_EXITMENULOOP.
    EXPECT_EQ(track(TPM_LEFTALIGN, screen(20, 20)), TRUE);
    EXPECT_EQ(step_, steps_.size());
    drain();
    const std::vector<UINT> wanted =
        c.posted ? std::vector<UINT>{WM_EXITMENULOOP, WM_COMMAND} : std::vector<UINT>{WM_EXITMENULOOP};
    EXPECT_EQ(messages_of(window_, {WM_EXITMENULOOP, WM_COMMAND, WM_LBUTTONDOWN}), wanted)
        << "the press went to the pop-up";
    if (c.posted) {
      EXPECT_EQ(last_of(WM_COMMAND).wparam, MAKEWPARAM(c.posted, 0));
    }
  }
}

TEST_F(DrawnPopup, TheAlignmentFlagsPlaceThePopupInsideTheWindow) {
  int width = 0, height = 0;
  // The fixed points below, such as 250, 150, assume a window of at least this size.
  SDL_GetWindowSize(platform::win32::SdlWindow(window_), &width, &height);
  ASSERT_GE(width, 300);
  ASSERT_GE(height, 180);
  struct case_t {
    UINT flags;
    POINT at;  // window pixels
    // Expected frame edges; -1 where the case does not fix one.
    int left, top, right, bottom;
  };
  // The last two rows would overflow without correction. Opening 10 pixels from the lower right
  // corner must end flush with width and height, and hanging up and left from 5, 5 must start at
  // 0, 0.
  const case_t cases[] = {
      {TPM_LEFTALIGN | TPM_TOPALIGN, {30, 40}, 30, 40, -1, -1},
      {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {250, 150}, -1, -1, 250, 150},
      {TPM_LEFTALIGN, {width - 10, height - 10}, -1, -1, width, height},  // kept inside
      {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {5, 5}, 0, 0, -1, -1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " at " << c.at.x << "," << c.at.y);
    RECT frame{};
    step_ = 0;
    steps_ = {[&] {
      // The frame exists only while the pop-up is open, so it is copied out before Escape closes
      // it. It is in window pixels, whereas tracking takes a screen point.
      frame = popup().frame;
      key(SDL_SCANCODE_ESCAPE);
    }};
    EXPECT_EQ(track(c.flags | TPM_RETURNCMD, screen(c.at.x, c.at.y)), 0u);
    if (c.left >= 0) {
      EXPECT_EQ(frame.left, c.left);
    }
    if (c.top >= 0) {
      EXPECT_EQ(frame.top, c.top);
    }
    if (c.right >= 0) {
      EXPECT_EQ(frame.right, c.right);
    }
    if (c.bottom >= 0) {
      EXPECT_EQ(frame.bottom, c.bottom);
    }
  }
  // Centred on the point.
  RECT frame{};
  step_ = 0;
  steps_ = {[&] {
    frame = popup().frame;
    key(SDL_SCANCODE_ESCAPE);
  }};
  track(TPM_CENTERALIGN | TPM_VCENTERALIGN, screen(width / 2, height / 2));
  // A frame with an odd size has no exact middle in whole pixels, so the halving may be off by
  // one.
  EXPECT_LE(std::abs((frame.left + frame.right) / 2 - width / 2), 1);
  EXPECT_LE(std::abs((frame.top + frame.bottom) / 2 - height / 2), 1);
}

TEST_F(DrawnPopup, ThePictureShowsTheItemsTheHighlightAndGreyedLabels) {
  platform::win32::menu_picture_t before, lit;
  platform::win32::menu_layout_t::popup_t shown;
  steps_ = {
      [&] {
        // The layout and the first picture are taken while nothing is lit. The Down queued
        // afterwards changes the picture only for the next step.
        shown = popup();
        EXPECT_TRUE(platform::win32::RenderMenuBar(window_, &before))
            << "a window without a menu shows the pop-up";
        key(SDL_SCANCODE_DOWN);
      },
      [&] {
        platform::win32::RenderMenuBar(window_, &lit);
        key(SDL_SCANCODE_ESCAPE);
      },
  };
  track(TPM_RETURNCMD, screen(40, 40));
  ASSERT_EQ(shown.items.size(), 4u);
  ASSERT_GT(before.height, 0);
  // Outside the pop-up nothing is drawn.
  EXPECT_EQ(pixel(before, {5, 5}), 0u);
  // Labels sit 20 pixels into their item, 3 below its top.
  auto label = [&](size_t i) { return POINT{shown.items[i].left + 22, shown.items[i].top + 5}; };
  // Two pixels in is well left of the text, which starts at 20, so this samples the item's own
  // background. The label point above lies 2 pixels inside the painted block both ways.
  auto clear_of_text = [&](size_t i) { return POINT{shown.items[i].left + 2, shown.items[i].top + 1}; };
  const uint32_t background = pixel(before, clear_of_text(0));
  EXPECT_NE(background, 0u);
  EXPECT_EQ(pixel(before, label(0)), kInk) << "Open";
  // A greyed label has to differ from the normal ink and from the background too, or it would be
  // invisible.
  const uint32_t grey = pixel(before, label(2));
  EXPECT_NE(grey, kInk) << "Grey is greyed";
  EXPECT_NE(grey, background);
  EXPECT_EQ(pixel(before, label(3)), kInk) << "Sub";
  // Lit: the item's background and label change, the others stay.
  EXPECT_NE(pixel(lit, clear_of_text(0)), background);
  EXPECT_NE(pixel(lit, label(0)), kInk);
  EXPECT_EQ(pixel(lit, clear_of_text(3)), background);
  // The version must change with the content, so two pictures can be told apart without comparing
  // pixels.
  EXPECT_NE(lit.version, before.version);
}

TEST_F(DrawnPopup, AQuitRequestDismissesItAndIsKeptForTheProgramLoop) {
  // The quit is requested from inside the pop-up's own loop. That loop must end without swallowing
  // it, so the loop below can still find WM_QUIT with the code 3.
  steps_ = {[&] { PostQuitMessage(3); }};
  EXPECT_EQ(track(TPM_RETURNCMD, screen(40, 40)), 0u);
  EXPECT_FALSE(platform::win32::MenuBarActive());
  MSG m{};
  bool quit = false;
  // Unlike GetMessageA, PeekMessageA returns true for WM_QUIT as well, so the loop needs its own
  // flag to stop there. It also ends on an empty queue, and the check after it then fails.
  while (!quit && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(m.wParam, 3u);
    }
    DispatchMessageA(&m);
  }
  EXPECT_TRUE(quit);
}

TEST_F(DrawnPopup, AWindowOffTheDisplayDismissesAtOnce) {
  // Two windows that are not on the display are tried: a message-only one and the fixture's own
  // after hiding. The absence of WM_ENTERIDLE shows that the pop-up's loop never waited for input.
  HWND message_only = make_window(true);
  received().clear();
  EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 0, 0, 0, message_only, nullptr), 0);
  EXPECT_TRUE(messages_of(message_only, {WM_ENTERIDLE}).empty());
  ShowWindow(window_, SW_HIDE);
  EXPECT_EQ(track(TPM_RETURNCMD, screen(10, 10)), 0u);
  EXPECT_TRUE(messages_of(window_, {WM_ENTERIDLE}).empty());
}

}  // namespace
