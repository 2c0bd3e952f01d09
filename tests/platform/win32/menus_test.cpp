// Menus, their item calls, and the drawn menu bar's keyboard and mouse use.
#include "platform/win32/menus.h"

#include "platform/win32/menu_bar.h"
#include "platform/win32/virtual_keys.h"
#include "window_fixture.h"

namespace menus_test {

using namespace win32_test;
using platform::win32::menu_template_item_t;

// File: Open (10), separator, Grey (11, greyed), Sub > Deep (12); Edit: Copy (20).
void register_test_menu() {
  // Each entry is flags, command id, text and children. Popups carry id 0 because they open a list
  // instead of sending a command. The positions matter to the tests: in File, Open is 0, the
  // separator 1, Grey 2 and Sub 3.
  platform::win32::RegisterMenuResource(900, {{MF_POPUP,
                                               0,
                                               "&File",
                                               {{MF_STRING, 10, "&Open\tCtrl+O", {}},
                                                {MF_SEPARATOR, 0, "", {}},
                                                {MF_GRAYED, 11, "&Grey", {}},
                                                {MF_POPUP, 0, "&Sub", {{MF_STRING, 12, "&Deep", {}}}}}},
                                              {MF_POPUP, 0, "&Edit", {{MF_STRING, 20, "&Copy", {}}}}});
}

// The layout is asked only for a title's left and right edges; its height is that of the bar.
RECT title_rect(const platform::win32::menu_layout_t& layout, size_t i) {
  return {layout.titles[i].left, 0, layout.titles[i].right, platform::win32::kMenuBarHeight};
}
POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// Pixels lie row by row, so in a picture 320 wide the point (10, 5) is at 5 * 320 + 10 = 1610.
// Nothing is checked here: the point must lie inside the picture.
uint32_t pixel(const platform::win32::menu_picture_t& p, POINT at) {
  return p.pixels[static_cast<size_t>(at.y) * static_cast<size_t>(p.width) + static_cast<size_t>(at.x)];
}
// A point inside `r` clear of any text: the rectangle's top left corner area.
POINT corner(const RECT& r) { return {r.left + 2, r.top + 1}; }

class Menus : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    register_test_menu();
    // Every test loads its own menu, so it may rename, grey or delete items without affecting the
    // next one.
    menu_ = platform::win32::LoadMenuById(900);
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override {
    // Some tests end with the bar still open. It is closed before the menu it shows is destroyed,
    // and the window fixture is taken down last.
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
  // The count sits above the low byte of flags. With MF_POPUP as 0x10, four items give 0x0410, and
  // the shift leaves 4.
  EXPECT_EQ(GetMenuState(menu_, 0, MF_BYPOSITION) >> 8, 4u) << "popup state carries the item count";
  EXPECT_EQ(platform::win32::LoadMenuById(901), nullptr);
  EXPECT_EQ(LoadMenuA(nullptr, "named"), nullptr);
}

TEST_F(Menus, ItemsByCommandAreFoundInNestedPopups) {
  // The call returns the state from before the change. Item 12 starts enabled, so greying it
  // answers MF_ENABLED, and enabling it again answers MF_GRAYED. It lies two popups down, so the
  // search by command has to descend.
  EXPECT_EQ(EnableMenuItem(menu_, 12, MF_BYCOMMAND | MF_GRAYED), static_cast<DWORD>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(menu_, 12, MF_BYCOMMAND | MF_ENABLED), static_cast<DWORD>(MF_GRAYED));
  EXPECT_EQ(CheckMenuItem(menu_, 20, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(menu_, 20, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  // An id found nowhere in the tree gives -1, which cannot be mistaken for MF_ENABLED or
  // MF_UNCHECKED, both 0.
  EXPECT_EQ(EnableMenuItem(menu_, 99, MF_BYCOMMAND), static_cast<DWORD>(-1));
  EXPECT_EQ(CheckMenuItem(menu_, 99, MF_BYCOMMAND), static_cast<DWORD>(-1));

  ASSERT_TRUE(ModifyMenuA(menu_, 10, MF_BYCOMMAND | MF_STRING, 10, "Renamed\tAlt+Enter"));
  char text[32];
  EXPECT_GT(GetMenuStringA(menu_, 10, text, sizeof(text), MF_BYCOMMAND), 0);
  EXPECT_STREQ(text, "Renamed\tAlt+Enter");

  ASSERT_TRUE(DeleteMenu(menu_, 12, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(menu_, 12, MF_BYCOMMAND), static_cast<UINT>(-1));
  ASSERT_TRUE(RemoveMenu(menu_, 11, MF_BYCOMMAND));
  // File had four items. Deleting 12 took one from Sub, not from File, so only the removal of 11
  // counts here and three remain.
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu_, 0)), 3);
  EXPECT_FALSE(DeleteMenu(menu_, 11, MF_BYCOMMAND));
}

TEST_F(Menus, ItemInfoReadsAndWritesStateAndText) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof(info);
  // The mask picks which fields the calls read or write. The same structure serves for both the
  // get and the set, so both cover state and text.
  info.fMask = MIIM_STATE | MIIM_STRING;
  char buffer[32];
  info.dwTypeData = buffer;
  info.cch = sizeof(buffer);
  // FALSE makes 11 a command id rather than a position.
  ASSERT_TRUE(GetMenuItemInfoA(menu_, 11, FALSE, &info));
  EXPECT_EQ(info.fState & MFS_GRAYED, MF_GRAYED);
  EXPECT_STREQ(buffer, "&Grey");
  info.fState = MFS_ENABLED | MFS_CHECKED;
  info.dwTypeData = const_cast<char*>("New");
  ASSERT_TRUE(SetMenuItemInfoA(menu_, 11, FALSE, &info));
  // The whole state is compared: the new state replaces the old one, so the grey flag must be gone
  // and the check mark alone remains.
  EXPECT_EQ(GetMenuState(menu_, 11, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
}

TEST_F(Menus, LabelsKeyTextsAndMnemonics) {
  struct case_t {
    const char* text;
    const char* label;
    const char* key;
    char mnemonic;
  };
  // Text after the tab is the key text, a single & marks the mnemonic and is dropped from the
  // label, and && stands for one literal & without a mnemonic. Mnemonics come back in upper case,
  // so "Save &as" gives 'A', and 0 means there is none.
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
  // The window was made 200 high and grows by the bar, so the client area below can keep its size.
  EXPECT_EQ(outer.bottom - outer.top, 200 + platform::win32::kMenuBarHeight);
  RECT after{};
  GetClientRect(w, &after);
  EXPECT_EQ(after.bottom, client.bottom) << "the client area keeps its size";
  // The client area starts below the bar, so positions in the window and in the client area differ
  // by the bar's height.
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
  // The client area still starts at 0 here, so the bar covers its top rows. The hit height tells
  // which of them belong to the bar.
  EXPECT_EQ(platform::win32::MenuBarHitHeight(w), platform::win32::kMenuBarHeight);
  SetMenu(w, nullptr);
}

TEST_F(Menus, KeyboardOpensNavigatesAndChoosesSkippingSeparators) {
  HWND w = make_window();
  SetMenu(w, menu_);
  received().clear();
  // With true as the last argument the popup opens for keyboard use and its first item is lit at
  // once.
  ASSERT_TRUE(platform::win32::OpenMenuBar(w, 0, true));
  EXPECT_EQ(messages_of(w, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP}),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP}));
  // WM_INITMENUPOPUP comes last and names the popup about to be shown, which gives a program the
  // chance to update its items first.
  EXPECT_EQ(received().back().wparam, reinterpret_cast<WPARAM>(GetSubMenu(menu_, 0)));
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 0);
  platform::win32::MenuBarKey(VK_DOWN, true);
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 2) << "the separator is skipped";
  platform::win32::MenuBarKey(VK_RETURN, true);
  EXPECT_TRUE(platform::win32::MenuBarActive()) << "a greyed item is not chosen";
  // Grey has no submenu to open, so Right moves on to the next title instead.
  platform::win32::MenuBarKey(VK_RIGHT, true);
  EXPECT_EQ(platform::win32::MenuBarOpenPopup(), 1);
  platform::win32::MenuBarKey(VK_RIGHT, true);
  EXPECT_EQ(platform::win32::MenuBarOpenPopup(), 0) << "wraps round";
  // Reopening File lit item 0 again. Up wraps from there to 3 and then reaches 2; the next Up
  // passes the separator at 1 and lands on 0.
  platform::win32::MenuBarKey(VK_UP, true);
  platform::win32::MenuBarKey(VK_UP, true);
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 2);
  platform::win32::MenuBarKey(VK_UP, true);
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 0);
  received().clear();
  platform::win32::MenuBarKey(VK_RETURN, true);
  EXPECT_FALSE(platform::win32::MenuBarActive());
  // The command is looked for after the queue has been drained, and it must follow
  // WM_EXITMENULOOP, so the program handles it with the menu loop already over.
  drain();
  EXPECT_EQ(messages_of(w, {WM_EXITMENULOOP, WM_COMMAND}), (std::vector<UINT>{WM_EXITMENULOOP, WM_COMMAND}));
  // The low word is the command id; the high word of 0 marks a menu choice, where an accelerator
  // would put 1.
  EXPECT_EQ(last_of(WM_COMMAND).wparam, MAKEWPARAM(10, 0));
}

TEST_F(Menus, MnemonicsChooseAndEscapeClosesWithoutCommand) {
  HWND w = make_window();
  SetMenu(w, menu_);
  ASSERT_TRUE(platform::win32::OpenMenuBar(w, 0, true));
  // File is open and its items answer to O, G and S. As none of them is E, the key falls through
  // to the titles.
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
  // Only the end of the loop is reported. With no submenu open, one Escape closes the whole bar.
  EXPECT_EQ(messages_of(w, {WM_EXITMENULOOP, WM_COMMAND}), (std::vector<UINT>{WM_EXITMENULOOP}));
}

TEST_F(Menus, AltAloneAndF10OpenTheBarThroughTheDefaultProcedure) {
  HWND w = make_window();
  SetMenu(w, menu_);
  // SDL reports Alt's own release without the Alt modifier.
  key_event(w, SDL_SCANCODE_LALT, true, KMOD_LALT);
  key_event(w, SDL_SCANCODE_LALT, false);
  drain();
  EXPECT_TRUE(platform::win32::MenuBarActive());
  // Keys go to the bar while it is open, not to the window.
  received().clear();
  // This Escape must close the bar without a WM_KEYDOWN reaching the window, or a program would
  // act on the same key as well.
  key_event(w, SDL_SCANCODE_ESCAPE, true);
  drain();
  EXPECT_FALSE(platform::win32::MenuBarActive());
  EXPECT_TRUE(messages_of(w, {WM_KEYDOWN}).empty());

  // F10 opens the bar on its press, whereas Alt has to wait for its release to show that it was
  // used alone.
  key_event(w, SDL_SCANCODE_F10, true);
  drain();
  EXPECT_TRUE(platform::win32::MenuBarActive());
  platform::win32::CloseMenuBar(0);

  // Alt with another key in between is a combination, not a menu request.
  key_event(w, SDL_SCANCODE_LALT, true, KMOD_LALT);
  // X is no title's mnemonic, so nothing opens now, and it also keeps the coming Alt release from
  // counting as Alt alone.
  key_event(w, SDL_SCANCODE_X, true, KMOD_LALT);
  key_event(w, SDL_SCANCODE_LALT, false);
  drain();
  EXPECT_FALSE(platform::win32::MenuBarActive());

  // Alt with a title's mnemonic opens that title.
  key_event(w, SDL_SCANCODE_LALT, true, KMOD_LALT);
  key_event(w, SDL_SCANCODE_E, true, KMOD_LALT);
  key_event(w, SDL_SCANCODE_E, false, KMOD_LALT);
  // The bar is already open through E. Letting go of Alt afterwards must neither close it nor move
  // it to another title.
  key_event(w, SDL_SCANCODE_LALT, false);
  drain();
  ASSERT_TRUE(platform::win32::MenuBarActive());
  EXPECT_EQ(platform::win32::MenuBarOpenPopup(), 1);
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 0);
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
  // The layout is a snapshot and has to be fetched again, since popups appear in it only while
  // they are open.
  layout = platform::win32::MenuBarLayout(w);
  ASSERT_EQ(layout.popups.size(), 1u);
  ASSERT_EQ(layout.popups[0].items.size(), 1u);
  const RECT item = layout.popups[0].items[0];
  received().clear();
  mouse_button(w, SDL_BUTTON_LEFT, false, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  drain();
  EXPECT_FALSE(platform::win32::MenuBarActive());
  // The release is used up by the menu. If WM_LBUTTONUP reached the window too, the program would
  // see a click it never saw begin.
  EXPECT_EQ(messages_of(w, {WM_COMMAND, WM_LBUTTONUP}), (std::vector<UINT>{WM_COMMAND}));

  // A press outside bar and popup closes without a command.
  platform::win32::OpenMenuBar(w, 0, false);
  received().clear();
  // This point lies below the bar and to the right of the File popup.
  mouse_button(w, SDL_BUTTON_LEFT, true, 300, 150);
  drain();
  EXPECT_FALSE(platform::win32::MenuBarActive());
  // The press that dismisses the menu is swallowed, so it does not also act on whatever lies
  // beneath.
  EXPECT_TRUE(messages_of(w, {WM_COMMAND, WM_LBUTTONDOWN}).empty());
}

TEST_F(Menus, ThePictureShowsTheBarAndTheOpenPopup) {
  HWND w = make_window(false, 320, 200);
  platform::win32::menu_picture_t picture;
  EXPECT_FALSE(platform::win32::RenderMenuBar(w, &picture)) << "no menu, no bar";
  SetMenu(w, menu_);
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &picture));
  EXPECT_EQ(picture.height, platform::win32::kMenuBarHeight);
  // Alpha is the top byte of a pixel: 0xFF is opaque and 0 is transparent.
  EXPECT_EQ(picture.pixels[0] >> 24, 0xFFu) << "the bar is opaque";
  const uint32_t closed = picture.version;
  platform::win32::OpenMenuBar(w, 0, true);
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &picture));
  // The version changes with the picture's content, so a holder of an older picture can tell that
  // it is out of date.
  EXPECT_NE(picture.version, closed);
  const auto layout = platform::win32::MenuBarLayout(w);
  ASSERT_EQ(layout.popups.size(), 1u);
  const RECT popup = layout.popups[0].frame;
  // With a popup open the picture reaches down to the popup's lower edge instead of ending with
  // the bar.
  EXPECT_EQ(picture.height, popup.bottom);
  // Inside the popup opaque, beside it transparent.
  const int y = popup.top + 2;
  EXPECT_EQ(picture.pixels[y * picture.width + popup.left + 2] >> 24, 0xFFu);
  EXPECT_EQ(picture.pixels[y * picture.width + picture.width - 1] >> 24, 0u);
}

TEST_F(Menus, PointerOpensASubmenuBesideItsItemAndChoosesInIt) {
  HWND w = make_window(false, 320, 200);
  SetMenu(w, menu_);
  auto layout = platform::win32::MenuBarLayout(w);
  const POINT file = centre(title_rect(layout, 0));
  mouse_button(w, SDL_BUTTON_LEFT, true, file.x, file.y);
  // Letting go on the title itself chooses nothing and leaves the popup open, so a plain click
  // works as well as press, drag and release.
  mouse_button(w, SDL_BUTTON_LEFT, false, file.x, file.y);
  drain();
  ASSERT_TRUE(platform::win32::MenuBarActive());
  EXPECT_EQ(platform::win32::MenuBarOpenDepth(), 1);

  layout = platform::win32::MenuBarLayout(w);
  // Separators have a rectangle too, so layout indexes match menu positions and 3 is Sub.
  const RECT sub_item = layout.popups[0].items[3];
  received().clear();
  mouse_motion(w, centre(sub_item).x, centre(sub_item).y);
  drain();
  ASSERT_EQ(platform::win32::MenuBarOpenDepth(), 2) << "resting on the item opens its submenu";
  HMENU sub = GetSubMenu(GetSubMenu(menu_, 0), 3);
  // Opening the submenu by hovering announces it just as opening a title does, with the submenu's
  // own handle.
  const received_t init = last_of(WM_INITMENUPOPUP);
  EXPECT_EQ(init.wparam, reinterpret_cast<WPARAM>(sub));
  EXPECT_EQ(LOWORD(init.lparam), 3) << "its position in the parent";
  layout = platform::win32::MenuBarLayout(w);
  ASSERT_EQ(layout.popups.size(), 2u);
  const RECT parent = layout.popups[0].frame, child = layout.popups[1].frame;
  // The submenu may overlap its parent's edge by up to 4 pixels.
  EXPECT_GE(child.left, parent.right - 4) << "beside its parent, on the right";
  EXPECT_EQ(child.top, sub_item.top - 1) << "level with its item";

  // What is drawn: the submenu's frame is opaque where the bar was empty.
  platform::win32::menu_picture_t picture;
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &picture));
  // The picture must be tall enough for the lowest popup, which here can be the submenu rather
  // than its parent.
  EXPECT_GE(picture.height, child.bottom);
  EXPECT_EQ(pixel(picture, {child.right - 3, child.top + 2}) >> 24, 0xFFu);

  // Leaving for another item of the parent closes it; coming back opens it.
  const RECT open_item = layout.popups[0].items[0];
  mouse_motion(w, centre(open_item).x, centre(open_item).y);
  drain();
  EXPECT_EQ(platform::win32::MenuBarOpenDepth(), 1);
  mouse_motion(w, centre(sub_item).x, centre(sub_item).y);
  drain();
  ASSERT_EQ(platform::win32::MenuBarOpenDepth(), 2);

  // A release on the submenu's item sends its command and closes the bar.
  const RECT deep = platform::win32::MenuBarLayout(w).popups[1].items[0];
  mouse_motion(w, centre(deep).x, centre(deep).y);
  drain();
  // The argument is the depth: 0 is the popup under the title, 1 the submenu opened from it.
  EXPECT_EQ(platform::win32::MenuBarHotItem(1), 0);
  EXPECT_EQ(platform::win32::MenuBarHotItem(0), 3) << "the parent keeps its item lit";
  received().clear();
  mouse_button(w, SDL_BUTTON_LEFT, true, centre(deep).x, centre(deep).y);
  mouse_button(w, SDL_BUTTON_LEFT, false, centre(deep).x, centre(deep).y);
  drain();
  EXPECT_FALSE(platform::win32::MenuBarActive());
  // One command and neither button message: both halves of the click belong to the menu.
  EXPECT_EQ(messages_of(w, {WM_COMMAND, WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_COMMAND}));
  EXPECT_EQ(last_of(WM_COMMAND).wparam, MAKEWPARAM(12, 0));
}

TEST_F(Menus, ASubmenuStaysInsideTheWindow) {
  // A long first title puts the second popup far enough right that its
  // submenu has no room on the right of a narrow window.
  platform::win32::RegisterMenuResource(
      902, {{MF_POPUP, 0, "&Abcdefghijklmnopq", {{MF_STRING, 30, "&X", {}}}},
            {MF_POPUP, 0, "&More", {{MF_POPUP, 0, "&Sub", {{MF_STRING, 31, "&Deep", {}}}}}}});
  HMENU wide = platform::win32::LoadMenuById(902);
  ASSERT_NE(wide, nullptr);
  struct case_t {
    HMENU menu;
    int popup;
    int width;
    // Whether the submenu must be on its parent's left. The 200 wide case leaves the side open and
    // asks only that it stay within the window.
    bool left_of_parent;
  };
  const case_t cases[] = {{wide, 1, 300, true}, {menu_, 0, 200, false}};
  for (const auto& c : cases) {
    HWND w = make_window(false, c.width, 200);
    SetMenu(w, c.menu);
    ASSERT_TRUE(platform::win32::OpenMenuBar(w, c.popup, true));
    // The submenu's place depends on the window's width, so the case opens it by key and needs no
    // pointer position worked out beforehand.
    platform::win32::MenuBarKey('S', true);  // the Sub item's mnemonic opens it
    ASSERT_EQ(platform::win32::MenuBarOpenDepth(), 2) << c.width;
    const auto layout = platform::win32::MenuBarLayout(w);
    ASSERT_EQ(layout.popups.size(), 2u);
    const RECT parent = layout.popups[0].frame, child = layout.popups[1].frame;
    EXPECT_GE(child.left, 0) << c.width;
    EXPECT_LE(child.right, c.width) << c.width;
    if (c.left_of_parent) {
      // The same 4 pixels of overlap are allowed as on the right side.
      EXPECT_LE(child.right, parent.left + 4);
    }
    // The bar is closed and the menu detached before the window goes, since both menus are still
    // needed: `wide` is destroyed after the loop and menu_ in TearDown.
    platform::win32::CloseMenuBar(0);
    SetMenu(w, nullptr);
    DestroyWindow(w);
  }
  DestroyMenu(wide);
}

TEST_F(Menus, KeysWalkIntoSubmenusAndBackOut) {
  HWND w = make_window();
  SetMenu(w, menu_);
  key_event(w, SDL_SCANCODE_F10, true);
  key_event(w, SDL_SCANCODE_F10, false);
  drain();
  ASSERT_TRUE(platform::win32::MenuBarActive());
  // Sends a full press and release and drains after it, so that each key has taken effect before
  // the next is sent or a check is made.
  auto press = [w](SDL_Scancode code) {
    key_event(w, code, true);
    key_event(w, code, false);
    drain();
  };
  press(SDL_SCANCODE_DOWN);
  // Two steps from item 0: the first passes the separator and lights Grey at 2, the second lights
  // Sub at 3.
  press(SDL_SCANCODE_DOWN);
  ASSERT_EQ(platform::win32::MenuBarHotItem(), 3) << "Sub, past the separator and the greyed item";
  press(SDL_SCANCODE_RIGHT);
  ASSERT_EQ(platform::win32::MenuBarOpenDepth(), 2) << "right opens the submenu";
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 0) << "with its first item lit";
  // Left inside a submenu goes back one level and lights the item it came from. It does not change
  // the title.
  press(SDL_SCANCODE_LEFT);
  EXPECT_EQ(platform::win32::MenuBarOpenDepth(), 1) << "left closes it";
  EXPECT_EQ(platform::win32::MenuBarOpenPopup(), 0) << "and stays under the same title";
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 3);
  // Sub has a popup instead of a command, so Enter opens it and the bar stays active.
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(platform::win32::MenuBarOpenDepth(), 2) << "Enter opens it too";
  press(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(platform::win32::MenuBarActive()) << "Escape closes only the submenu";
  EXPECT_EQ(platform::win32::MenuBarOpenDepth(), 1);
  press(SDL_SCANCODE_RIGHT);
  received().clear();
  press(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(platform::win32::MenuBarActive());
  // None of the keys reached the window as WM_KEYDOWN, though they came in as ordinary key events.
  EXPECT_EQ(messages_of(w, {WM_COMMAND, WM_KEYDOWN}), (std::vector<UINT>{WM_COMMAND}));
  EXPECT_EQ(last_of(WM_COMMAND).wparam, MAKEWPARAM(12, 0));

  // Mnemonics reach into submenus: S opens Sub, D chooses Deep.
  ASSERT_TRUE(platform::win32::OpenMenuBar(w, 0, true));
  received().clear();
  press(SDL_SCANCODE_S);
  EXPECT_EQ(platform::win32::MenuBarOpenDepth(), 2);
  // The list was cleared before S was pressed, so the command found below can only come from this
  // D.
  press(SDL_SCANCODE_D);
  EXPECT_EQ(last_of(WM_COMMAND).wparam, MAKEWPARAM(12, 0));
  // Right on an item without a submenu still moves to the next title.
  ASSERT_TRUE(platform::win32::OpenMenuBar(w, 0, true));
  press(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(platform::win32::MenuBarOpenPopup(), 1);
  EXPECT_EQ(platform::win32::MenuBarOpenDepth(), 1);
}

TEST_F(Menus, HoverChangesRepaintTheWindowAndLightWhatIsUnderThePointer) {
  HWND w = make_window(false, 320, 200);
  SetMenu(w, menu_);
  // Attaching the menu may have asked for a paint. Draining here keeps it out of the counts below.
  drain();
  const auto closed = platform::win32::MenuBarLayout(w);
  const RECT file = title_rect(closed, 0), edit = title_rect(closed, 1);
  platform::win32::menu_picture_t before, after;
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &before));

  // The closed bar lights the title under the pointer, and only a change
  // asks for a paint.
  received().clear();
  mouse_motion(w, centre(edit).x, centre(edit).y);
  drain();
  EXPECT_EQ(platform::win32::MenuBarHoverTitle(), 1);
  // Exactly one paint: none would leave the old picture on screen, and more would repaint without
  // need.
  EXPECT_EQ(messages_of(w, {WM_PAINT}).size(), 1u);
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &after));
  // The corner is clear of text, so a different colour there means that the title's background is
  // lit. File's corner must stay as it was.
  EXPECT_NE(pixel(after, corner(edit)), pixel(before, corner(edit)));
  EXPECT_EQ(pixel(after, corner(file)), pixel(before, corner(file)));
  received().clear();
  // One pixel further is still the same title.
  mouse_motion(w, centre(edit).x + 1, centre(edit).y);
  drain();
  EXPECT_TRUE(messages_of(w, {WM_PAINT}).empty()) << "nothing changed";
  mouse_motion(w, 150, 150);
  drain();
  // -1 stands for no title under the pointer. Losing the light is a change too and asks for its
  // own paint.
  EXPECT_EQ(platform::win32::MenuBarHoverTitle(), -1);
  EXPECT_EQ(messages_of(w, {WM_PAINT}).size(), 1u);
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &after));
  EXPECT_EQ(pixel(after, corner(edit)), pixel(before, corner(edit)));

  // Open, the item under the pointer is lit and repainted at once, also
  // while the program's frames are suspended by the menu loop.
  ASSERT_TRUE(platform::win32::OpenMenuBar(w, 0, false));
  // Takes up the paint caused by opening, so that the next count covers the pointer's move alone.
  drain();
  const auto open = platform::win32::MenuBarLayout(w);
  const RECT first = open.popups[0].items[0], grey = open.popups[0].items[2];
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &before));
  received().clear();
  mouse_motion(w, centre(first).x, centre(first).y);
  drain();
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 0);
  EXPECT_EQ(messages_of(w, {WM_PAINT}).size(), 1u);
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &after));
  EXPECT_NE(after.version, before.version);
  // Opened with false, the popup starts with no item lit, so the first item changes colour once
  // the pointer is on it.
  EXPECT_NE(pixel(after, corner(first)), pixel(before, corner(first)));
  EXPECT_EQ(pixel(after, corner(grey)), pixel(before, corner(grey)));
  received().clear();
  mouse_motion(w, centre(grey).x, centre(grey).y);
  drain();
  // A greyed item is lit like any other, although it cannot be chosen.
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 2);
  EXPECT_EQ(messages_of(w, {WM_PAINT}).size(), 1u);
  // `before` is reused for the newer picture: it now shows Grey lit, while `after` still shows
  // Open lit. The two checks below therefore compare crosswise.
  ASSERT_TRUE(platform::win32::RenderMenuBar(w, &before));
  EXPECT_EQ(pixel(before, corner(grey)), pixel(after, corner(first))) << "the light moved";
  EXPECT_EQ(pixel(before, corner(first)), pixel(after, corner(grey)));
}

}  // namespace

namespace menus_test {

// Pop-ups answered by a driver, as a program without a display runs them.
class PopupMenus : public Menus {
 protected:
  // The driver holds a pointer to this fixture, so it is removed before the fixture goes away. A
  // later popup would otherwise call into a destroyed object.
  void TearDown() override {
    platform::win32::SetPopupMenuDriver(nullptr);
    Menus::TearDown();
  }
  // The driver answers `command` and remembers what it was asked.
  void answer(UINT command) {
    // Replaces the driver set before, and `command` is captured by value because it is gone once
    // answer returns.
    platform::win32::SetPopupMenuDriver([this, command](const platform::win32::popup_request_t& request) {
      asked_.push_back(request);
      return command;
    });
  }
  std::vector<platform::win32::popup_request_t> asked_;
};

TEST_F(PopupMenus, TheChosenCommandIsReturnedOrPostedWithTheNotificationsAround) {
  HWND w = make_window();
  HMENU file = GetSubMenu(menu_, 0);
  answer(12);  // "Deep", in a submenu of the pop-up
  received().clear();
  // With TPM_RETURNCMD the result is the command id itself. Item 12 counts although it lies in
  // Sub, since the popup's submenus belong to it.
  EXPECT_EQ(TrackPopupMenu(file, TPM_CENTERALIGN | TPM_RETURNCMD, 300, 200, 0, w, nullptr), 12);
  drain();
  EXPECT_EQ(messages_of(w, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}))
      << "a returned command is not posted";
  EXPECT_EQ(last_of(WM_ENTERMENULOOP).wparam, static_cast<WPARAM>(TRUE)) << "a pop-up's own loop";
  EXPECT_EQ(last_of(WM_INITMENUPOPUP).wparam, reinterpret_cast<WPARAM>(file));
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].menu, file);
  EXPECT_EQ(asked_[0].flags, TPM_CENTERALIGN | TPM_RETURNCMD);
  EXPECT_EQ(asked_[0].at.x, 300);
  EXPECT_EQ(asked_[0].at.y, 200);
  EXPECT_EQ(asked_[0].owner, w);

  received().clear();
  // Without TPM_RETURNCMD the result only says that the popup ran. The command arrives as
  // WM_COMMAND, after the loop's end.
  EXPECT_EQ(TrackPopupMenu(file, TPM_LEFTALIGN, 0, 0, 0, w, nullptr), TRUE);
  drain();
  EXPECT_EQ(messages_of(w, {WM_EXITMENULOOP, WM_COMMAND}), (std::vector<UINT>{WM_EXITMENULOOP, WM_COMMAND}));
  EXPECT_EQ(last_of(WM_COMMAND).wparam, MAKEWPARAM(12, 0));

  received().clear();
  // TPM_NONOTIFY silences the messages around the popup but leaves the returned command as it was.
  EXPECT_EQ(TrackPopupMenu(file, TPM_NONOTIFY | TPM_RETURNCMD, 0, 0, 0, w, nullptr), 12);
  drain();
  EXPECT_TRUE(messages_of(w, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}).empty());
}

TEST_F(PopupMenus, OnlyAnEnabledCommandOfThePopupCounts) {
  HWND w = make_window();
  HMENU file = GetSubMenu(menu_, 0);
  // Greyed, of another pop-up, unknown, nothing.
  for (UINT command : {11u, 20u, 99u, 0u}) {
    answer(command);
    received().clear();
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, w, nullptr), 0) << command;
    // TRUE even though nothing was chosen: a refused answer counts as a dismissed popup, not as a
    // failed call.
    EXPECT_EQ(TrackPopupMenu(file, 0, 0, 0, 0, w, nullptr), TRUE) << command;
    drain();
    EXPECT_TRUE(messages_of(w, {WM_COMMAND}).empty()) << command;
  }
  // Without a driver a window off the display dismisses it, never waited on.
  platform::win32::SetPopupMenuDriver(nullptr);
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, make_window(true), nullptr), 0);
  // No such menu or window.
  EXPECT_EQ(TrackPopupMenu(nullptr, 0, 0, 0, 0, w, nullptr), FALSE);
  // FALSE is kept for calls that could not run at all, here for want of an owner window.
  EXPECT_EQ(TrackPopupMenu(file, 0, 0, 0, 0, nullptr, nullptr), FALSE);
}

}  // namespace
