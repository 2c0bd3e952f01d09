// The title's load pop-up: the window menu's "ロード(&L)" shown at the pointer,
// answered by the pop-up driver as a program without a display runs it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/frame/main_loop.h"
#include "app/hooks/save_game_hooks.h"
#include "app/window/main_window.h"
#include "platform/win32/menus.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/window_class.h"
#include "system/title_menu_services.h"

namespace title_load_popup_test {

// Checks what ShowLoadPopup makes of a given answer, using a small window menu and a message-only
// window placed in the program's globals. The pop-up driver takes the part of the player: it notes
// the request in one vector and returns the command a test chose, while the refresh hook notes its
// menu in another. Results are read from these vectors and from the window's message queue. The
// vectors live outside the fixture, so SetUp empties them for each test.
constexpr UINT kLoad0 = 40000, kLoad1 = 40001, kSave0 = 40400;

// ファイル(&F) > ロード(&L) with two load items, the second greyed until the
// saved slots are read; セーブ(&S) beside it.
void register_window_menu() {
  using item_t = platform::win32::menu_template_item_t;
  platform::win32::RegisterMenuResource(
      990, {{MF_POPUP,
             0,
             "&File",
             {item_t{MF_POPUP, 0, "&Load", {{MF_STRING, kLoad0, "00", {}}, {MF_GRAYED, kLoad1, "01", {}}}},
              item_t{MF_POPUP, 0, "&Save", {{MF_STRING, kSave0, "00", {}}}}}}});
}

// FrameSuspended is copied at the moment of asking, since it is back at 0 once ShowLoadPopup
// returns.
struct asked_t {
  platform::win32::popup_request_t request;
  int32_t frames_suspended = 0;
};
std::vector<asked_t> asked;
std::vector<HMENU> refreshed;

class TitleLoadPopup : public ::testing::Test {
 protected:
  // The order counts: menu 990 has to be registered before it is loaded, and the hooks copied
  // before one is replaced.
  void SetUp() override {
    // The final 0 keeps a video driver the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "title popup test";
    ASSERT_NE(RegisterClassExA(&c), 0);
    window_ = CreateWindowExA(0, "title popup test", "", 0, 0, 0, 100, 100, HWND_MESSAGE, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    register_window_menu();
    saved_hooks_ = SaveGameHooks();
    g_MainMenu = platform::win32::LoadMenuById(990);
    g_MainWindow = window_;
    asked.clear();
    refreshed.clear();
    // The save system's slot refresh: the second slot turns out saved.
    SaveGameHooks().refresh_save_item_texts = [](HMENU menu) {
      refreshed.push_back(menu);
      EnableMenuItem(menu, kLoad1, MF_BYCOMMAND | MF_ENABLED);
    };
  }
  // Puts the hooks and globals back for the next test. The menu may already be null here, as the
  // last test leaves it.
  void TearDown() override {
    platform::win32::SetPopupMenuDriver(nullptr);
    SaveGameHooks() = saved_hooks_;
    DestroyMenu(g_MainMenu);
    g_MainMenu = nullptr;
    g_MainWindow = nullptr;
    platform::win32::ResetWindowSystem();
  }
  // The command is captured by value because the driver runs after this function has returned.
  static void answer(UINT command) {
    platform::win32::SetPopupMenuDriver([command](const platform::win32::popup_request_t& request) {
      asked.push_back({request, FrameSuspended});
      return command;
    });
  }
  // The WM_COMMAND ids waiting for the window.
  std::vector<WPARAM> commands() {
    // PM_REMOVE empties the queue of these messages, so a later call sees just the newer ones.
    std::vector<WPARAM> found;
    MSG m;
    while (PeekMessageA(&m, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) found.push_back(m.wParam);
    return found;
  }
  HWND window_ = nullptr;
  save_game_hooks_t saved_hooks_{};
  title_menu_services_t services_;
};

TEST_F(TitleLoadPopup, TheRefreshedLoadItemsAreShownAtThePointerAndTheChoiceGoesToTheWindow) {
  answer(kLoad1);
  services_.ShowLoadPopup(window_);
  ASSERT_EQ(refreshed, std::vector<HMENU>{g_MainMenu}) << "the whole window menu is refreshed";
  ASSERT_EQ(asked.size(), 1u);
  // Position 0 of the bar is File, and position 0 of File is Load.
  EXPECT_EQ(asked[0].request.menu, GetSubMenu(GetSubMenu(g_MainMenu, 0), 0));
  EXPECT_EQ(asked[0].request.owner, window_);
  EXPECT_EQ(asked[0].request.flags & (TPM_CENTERALIGN | TPM_VCENTERALIGN),
            TPM_CENTERALIGN | TPM_VCENTERALIGN);
  // Without TPM_RETURNCMD the choice arrives as a WM_COMMAND message, which is what commands()
  // collects below.
  EXPECT_FALSE(asked[0].request.flags & TPM_RETURNCMD);
  POINT pointer{};
  GetCursorPos(&pointer);
  EXPECT_EQ(asked[0].request.at.x, pointer.x);
  EXPECT_EQ(asked[0].request.at.y, pointer.y);
  EXPECT_EQ(asked[0].frames_suspended, 1) << "frames wait while the pop-up is up";
  EXPECT_EQ(FrameSuspended, 0);
  EXPECT_EQ(DialogBoxDepth, 0);
  EXPECT_EQ(commands(), std::vector<WPARAM>{MAKEWPARAM(kLoad1, 0)});
}

TEST_F(TitleLoadPopup, DismissedOrAskingForASaveItemSendsNothing) {
  // 0 stands for a dismissed pop-up; kSave0 is a real item of the window menu but lies outside the
  // Load submenu.
  for (UINT command : {0u, kSave0}) {
    answer(command);
    services_.ShowLoadPopup(nullptr);  // the main window
    EXPECT_TRUE(commands().empty()) << command;
    EXPECT_EQ(FrameSuspended, 0);
  }
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked.back().request.owner, window_);
}

TEST_F(TitleLoadPopup, WithoutAWindowMenuNothingIsShown) {
  answer(kLoad0);
  DestroyMenu(g_MainMenu);
  g_MainMenu = nullptr;
  services_.ShowLoadPopup(window_);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(refreshed.empty());
  EXPECT_EQ(FrameSuspended, 0);
  EXPECT_TRUE(commands().empty());
}

}  // namespace title_load_popup_test
