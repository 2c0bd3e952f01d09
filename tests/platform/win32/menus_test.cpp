// Menus, their item calls, and the drawn menu bar's keyboard and mouse use.
#include "platform/win32/menu_bar.h"
#include "platform/win32/menus.h"
#include "platform/win32/virtual_keys.h"
#include "window_fixture.h"

namespace {

using namespace win32_test;
using platform::win32::menu_template_item_t;

// File: Open (10), separator, Grey (11, greyed), Sub > Deep (12); Edit: Copy (20).
void register_test_menu() {
  platform::win32::RegisterMenuResource(900, {{MF_POPUP,
                                               0,
                                               "&File",
                                               {{MF_STRING, 10, "&Open\tCtrl+O", {}},
                                                {MF_SEPARATOR, 0, "", {}},
                                                {MF_GRAYED, 11, "&Grey", {}},
                                                {MF_POPUP, 0, "&Sub", {{MF_STRING, 12, "&Deep", {}}}}}},
                                              {MF_POPUP, 0, "&Edit", {{MF_STRING, 20, "&Copy", {}}}}});
}

class Menus : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    register_test_menu();
    menu_ = platform::win32::LoadMenuById(900);
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override {
    platform::win32::CloseMenuBar(0);
    DestroyMenu(menu_);
    WindowTest::TearDown();
  }
  HMENU menu_ = nullptr;
};

TEST_F(Menus, ResourcesBuildNestedPopupsAndUnknownIdsFail) {
  ASSERT_EQ(GetMenuItemCount(menu_), 2);
  HMENU file = GetSubMenu(menu_, 0);
  ASSERT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 10u);
  EXPECT_EQ(GetMenuItemID(file, 3), static_cast<UINT>(-1)) << "a popup item has no id";
  EXPECT_EQ(GetMenuState(menu_, 0, MF_BYPOSITION) >> 8, 4u) << "popup state carries the item count";
  EXPECT_EQ(platform::win32::LoadMenuById(901), nullptr);
  EXPECT_EQ(LoadMenuA(nullptr, "named"), nullptr);
}

TEST_F(Menus, ItemsByCommandAreFoundInNestedPopups) {
  EXPECT_EQ(EnableMenuItem(menu_, 12, MF_BYCOMMAND | MF_GRAYED), static_cast<DWORD>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(menu_, 12, MF_BYCOMMAND | MF_ENABLED), static_cast<DWORD>(MF_GRAYED));
  EXPECT_EQ(CheckMenuItem(menu_, 20, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(menu_, 20, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(menu_, 99, MF_BYCOMMAND), static_cast<DWORD>(-1));
  EXPECT_EQ(CheckMenuItem(menu_, 99, MF_BYCOMMAND), static_cast<DWORD>(-1));

  ASSERT_TRUE(ModifyMenuA(menu_, 10, MF_BYCOMMAND | MF_STRING, 10, "Renamed\tAlt+Enter"));
  char text[32];
  EXPECT_GT(GetMenuStringA(menu_, 10, text, sizeof(text), MF_BYCOMMAND), 0);
  EXPECT_STREQ(text, "Renamed\tAlt+Enter");

  ASSERT_TRUE(DeleteMenu(menu_, 12, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(menu_, 12, MF_BYCOMMAND), static_cast<UINT>(-1));
  ASSERT_TRUE(RemoveMenu(menu_, 11, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu_, 0)), 3);
  EXPECT_FALSE(DeleteMenu(menu_, 11, MF_BYCOMMAND));
}

TEST_F(Menus, ItemInfoReadsAndWritesStateAndText) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STATE | MIIM_STRING;
  char buffer[32];
  info.dwTypeData = buffer;
  info.cch = sizeof(buffer);
  ASSERT_TRUE(GetMenuItemInfoA(menu_, 11, FALSE, &info));
  EXPECT_EQ(info.fState & MFS_GRAYED, MF_GRAYED);
  EXPECT_STREQ(buffer, "&Grey");
  info.fState = MFS_ENABLED | MFS_CHECKED;
  info.dwTypeData = const_cast<char*>("New");
  ASSERT_TRUE(SetMenuItemInfoA(menu_, 11, FALSE, &info));
  EXPECT_EQ(GetMenuState(menu_, 11, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
}

TEST_F(Menus, LabelsKeyTextsAndMnemonics) {
  struct case_t {
    const char* text;
    const char* label;
    const char* key;
    char mnemonic;
  };
  const case_t cases[] = {
      {"&Open\tCtrl+O", "Open", "Ctrl+O", 'O'},
      {"Save &as", "Save as", "", 'A'},
      {"Fish && Chips", "Fish & Chips", "", 0},
      // A trail byte equal to '&' (0x26 cannot be one, but 0x5C and 0x81 can)
      // is kept whole: "表" is 0x95 0x5C.
      {"\x95\x5C(&T)", "\x95\x5C(T)", "", 'T'},
      {"", "", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::win32::MenuLabel(c.text), c.label) << c.text;
    EXPECT_EQ(platform::win32::MenuKeyText(c.text), c.key) << c.text;
    EXPECT_EQ(platform::win32::MenuMnemonic(c.text), c.mnemonic) << c.text;
  }
}

TEST_F(Menus, AttachingABarGrowsACaptionedWindowByItsHeight) {
  HWND w = make_window(false, 320, 200);
  RECT client{}, outer{};
  GetClientRect(w, &client);
  ASSERT_TRUE(SetMenu(w, menu_));
  EXPECT_EQ(GetMenu(w), menu_);
  GetWindowRect(w, &outer);
  EXPECT_EQ(outer.bottom - outer.top, 200 + platform::win32::kMenuBarHeight);
  RECT after{};
  GetClientRect(w, &after);
  EXPECT_EQ(after.bottom, client.bottom) << "the client area keeps its size";
  EXPECT_EQ(platform::win32::ClientTopInWindow(w), platform::win32::kMenuBarHeight);
  ASSERT_TRUE(SetMenu(w, nullptr));
  GetWindowRect(w, &outer);
  EXPECT_EQ(outer.bottom - outer.top, 200);

  // A borderless window keeps its size; the bar lies over its top edge.
  SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP));
  SetMenu(w, menu_);
  GetWindowRect(w, &outer);
  EXPECT_EQ(outer.bottom - outer.top, 200);
  EXPECT_EQ(platform::win32::ClientTopInWindow(w), 0);
  EXPECT_EQ(platform::win32::MenuBarHitHeight(w), platform::win32::kMenuBarHeight);
  SetMenu(w, nullptr);
}

TEST_F(Menus, KeyboardOpensNavigatesAndChoosesSkippingSeparators) {
  HWND w = make_window();
  SetMenu(w, menu_);
  received().clear();
  ASSERT_TRUE(platform::win32::OpenMenuBar(w, 0, true));
  EXPECT_EQ(messages_of(w, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP}),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP}));
  EXPECT_EQ(received().back().wparam, reinterpret_cast<WPARAM>(GetSubMenu(menu_, 0)));
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 0);
  platform::win32::MenuBarKey(VK_DOWN, true);
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 2) << "the separator is skipped";
  platform::win32::MenuBarKey(VK_RETURN, true);
  EXPECT_TRUE(platform::win32::MenuBarActive()) << "a greyed item is not chosen";
  platform::win32::MenuBarKey(VK_RIGHT, true);
  EXPECT_EQ(platform::win32::MenuBarOpenPopup(), 1);
  platform::win32::MenuBarKey(VK_RIGHT, true);
  EXPECT_EQ(platform::win32::MenuBarOpenPopup(), 0) << "wraps round";
  platform::win32::MenuBarKey(VK_UP, true);
  platform::win32::MenuBarKey(VK_UP, true);
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 2);
  platform::win32::MenuBarKey(VK_UP, true);
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 0);
  received().clear();
  platform::win32::MenuBarKey(VK_RETURN, true);
  EXPECT_FALSE(platform::win32::MenuBarActive());
  drain();
  EXPECT_EQ(messages_of(w, {WM_EXITMENULOOP, WM_COMMAND}), (std::vector<UINT>{WM_EXITMENULOOP, WM_COMMAND}));
  EXPECT_EQ(last_of(WM_COMMAND).wparam, MAKEWPARAM(10, 0));
}

TEST_F(Menus, MnemonicsChooseAndEscapeClosesWithoutCommand) {
  HWND w = make_window();
  SetMenu(w, menu_);
  ASSERT_TRUE(platform::win32::OpenMenuBar(w, 0, true));
  platform::win32::MenuBarKey('E', true);  // the Edit title
  EXPECT_EQ(platform::win32::MenuBarOpenPopup(), 1);
  received().clear();
  platform::win32::MenuBarKey('C', true);
  drain();
  EXPECT_EQ(messages_of(w, {WM_COMMAND}).size(), 1u);
  EXPECT_EQ(last_of(WM_COMMAND).wparam, MAKEWPARAM(20, 0));

  ASSERT_TRUE(platform::win32::OpenMenuBar(w, 1, true));
  received().clear();
  platform::win32::MenuBarKey(VK_ESCAPE, true);
  drain();
  EXPECT_EQ(messages_of(w, {WM_EXITMENULOOP, WM_COMMAND}), (std::vector<UINT>{WM_EXITMENULOOP}));
}

TEST_F(Menus, AltAloneAndF10OpenTheBarThroughTheDefaultProcedure) {
  HWND w = make_window();
  SetMenu(w, menu_);
  key_event(w, SDL_SCANCODE_LALT, true);
  key_event(w, SDL_SCANCODE_LALT, false, KMOD_LALT);
  drain();
  EXPECT_TRUE(platform::win32::MenuBarActive());
  // Keys go to the bar while it is open, not to the window.
  received().clear();
  key_event(w, SDL_SCANCODE_ESCAPE, true);
  drain();
  EXPECT_FALSE(platform::win32::MenuBarActive());
  EXPECT_TRUE(messages_of(w, {WM_KEYDOWN}).empty());

  key_event(w, SDL_SCANCODE_F10, true);
  drain();
  EXPECT_TRUE(platform::win32::MenuBarActive());
  platform::win32::CloseMenuBar(0);

  // Alt with another key in between is a combination, not a menu request.
  key_event(w, SDL_SCANCODE_LALT, true);
  key_event(w, SDL_SCANCODE_X, true, KMOD_LALT);
  key_event(w, SDL_SCANCODE_LALT, false, KMOD_LALT);
  drain();
  EXPECT_FALSE(platform::win32::MenuBarActive());
}

TEST_F(Menus, MouseOpensATitleAndReleaseOnAnItemChoosesIt) {
  HWND w = make_window();
  SetMenu(w, menu_);
  auto layout = platform::win32::MenuBarLayout(w);
  ASSERT_EQ(layout.titles.size(), 2u);
  const int edit_x = (layout.titles[1].left + layout.titles[1].right) / 2;
  mouse_button(w, SDL_BUTTON_LEFT, true, edit_x, 5);
  drain();
  ASSERT_TRUE(platform::win32::MenuBarActive());
  EXPECT_EQ(platform::win32::MenuBarOpenPopup(), 1);
  layout = platform::win32::MenuBarLayout(w);
  ASSERT_EQ(layout.items.size(), 1u);
  const RECT item = layout.items[0];
  received().clear();
  mouse_button(w, SDL_BUTTON_LEFT, false, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  drain();
  EXPECT_FALSE(platform::win32::MenuBarActive());
  EXPECT_EQ(messages_of(w, {WM_COMMAND, WM_LBUTTONUP}), (std::vector<UINT>{WM_COMMAND}));

  // A press outside bar and popup closes without a command.
  platform::win32::OpenMenuBar(w, 0, false);
  received().clear();
  mouse_button(w, SDL_BUTTON_LEFT, true, 300, 150);
  drain();
  EXPECT_FALSE(platform::win32::MenuBarActive());
  EXPECT_TRUE(messages_of(w, {WM_COMMAND, WM_LBUTTONDOWN}).empty());
}

TEST_F(Menus, ThePictureShowsTheBarAndTheOpenPopup) {
  HWND w = make_window(false, 320, 200);
  platform::win32::menu_picture_t picture;
  EXPECT_FALSE(platform::win32::RenderMenuBar(w, &picture)) << "no menu, no bar";
  SetMenu(w, menu_);
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &picture));
  EXPECT_EQ(picture.height, platform::win32::kMenuBarHeight);
  EXPECT_EQ(picture.pixels[0] >> 24, 0xFFu) << "the bar is opaque";
  const uint32_t closed = picture.version;
  platform::win32::OpenMenuBar(w, 0, true);
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &picture));
  EXPECT_NE(picture.version, closed);
  const auto layout = platform::win32::MenuBarLayout(w);
  EXPECT_EQ(picture.height, layout.popup.bottom);
  // Inside the popup opaque, beside it transparent.
  const int y = layout.popup.top + 2;
  EXPECT_EQ(picture.pixels[y * picture.width + layout.popup.left + 2] >> 24, 0xFFu);
  EXPECT_EQ(picture.pixels[y * picture.width + picture.width - 1] >> 24, 0u);
}

}  // namespace
