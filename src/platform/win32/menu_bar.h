// The menu bar the layer draws for a window with a menu: its layout, the
// keyboard and mouse handling while it is open (one bar open at a time, as
// the system's menu loop), and its picture as RGBA pixels for the graphics
// device to put over the top of the window.
//
// Opening sends WM_ENTERMENULOOP, WM_INITMENU and WM_INITMENUPOPUP for each
// popup that opens, submenus included; closing sends WM_EXITMENULOOP; a
// chosen item then posts WM_COMMAND with its id (high word 0). Every change
// of what the bar shows (an opened popup, a highlight that follows the
// pointer) marks the window for painting, so the picture is presented again
// even while the program's frames are suspended by the menu loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/win_rect.h"
#include "platform/win32/menus.h"

namespace platform::win32 {

// Opens the bar of the window with popup `popup` (0 when out of range)
// showing; false when the window has no menu or the bar is open already.
bool OpenMenuBar(HWND window, int popup, bool from_keyboard);
// Closes the open bar; `command` non-zero posts WM_COMMAND with it.
void CloseMenuBar(UINT command);
// A free-standing pop-up in place of the bar's: `menu` at `at` (window
// pixels) placed by the TPM_ alignment flags and kept inside the client
// area, handled and drawn as the bar's popups are (the bar's picture holds
// it). It sends no notification of its own; closing keeps the choice (0 when
// dismissed) for PopupMenuChoice instead of posting it. False when a bar or
// pop-up is open already.
bool OpenPopupMenu(HWND window, HMENU menu, UINT flags, POINT at);
bool PopupMenuOpen();
UINT PopupMenuChoice();
bool MenuBarActive();
HWND MenuBarWindow();
// The open popup's position in the bar, how many popups are open (the bar's
// popup and the submenus under it), and the highlighted item of the popup
// at `level` (0 the bar's popup; -1 the innermost), -1 when none.
int MenuBarOpenPopup();
int MenuBarOpenDepth();
int MenuBarHotItem(int level = -1);
// The bar title under the pointer while the bar is closed (-1 none).
int MenuBarHoverTitle();

// Keys while the bar is open: up and down move in the innermost popup;
// right opens the highlighted submenu or else the next title, left closes a
// submenu or else goes to the previous title; Enter chooses or opens a
// submenu; Escape closes the innermost popup (the bar with the last), Alt
// and F10 close the bar; a mnemonic letter chooses its item or opens its
// submenu. True when consumed (every key is while the bar is open).
bool MenuBarKey(int virtual_key, bool down);
enum class menu_mouse_t { move, down, up };
// Mouse in SDL window pixels (the strip or the slid-in bar at the top):
// a press on a title opens its popup, resting on an item with a submenu
// opens it, a release on an enabled item chooses it, a press elsewhere
// closes the bar. Moving over the closed bar highlights the title under the
// pointer. True when consumed.
bool MenuBarMouse(HWND window, menu_mouse_t kind, int x, int y);
// Height at the window's top that belongs to the bar (0 without a menu).
int MenuBarHitHeight(HWND window);
// Where the client area starts in the SDL window (the strip's height for a
// captioned window with a menu, else 0): the device draws the picture there.
int ClientTopInWindow(HWND window);

// Text for the bar: the measure gives a width in pixels, the painter draws
// CP932 text with its top at y into RGBA pixels (0xAARRGGBB). Without a
// renderer, labels are measured at 7 pixels a byte and not drawn.
using menu_text_measure_t = int (*)(const std::string& text);
using menu_text_paint_t = void (*)(const std::string& text, int x, int y, uint32_t color, uint32_t* pixels,
                                   int width, int height);
void SetMenuTextRenderer(menu_text_measure_t measure, menu_text_paint_t paint);

struct menu_layout_t {
  struct title_t {
    int left = 0, right = 0;
  };
  struct popup_t {
    RECT frame{};
    std::vector<RECT> items;  // window pixels
  };
  std::vector<title_t> titles;
  // The open popups, the bar's first and each submenu after its parent;
  // empty while the bar is closed.
  std::vector<popup_t> popups;
};
menu_layout_t MenuBarLayout(HWND window);

// The bar's picture: the bar row at the top and the open popup below it, in
// window pixels from (0, 0). False when the window shows no bar (no menu,
// or a borderless window whose bar is not open and not attached).
struct menu_picture_t {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, transparent outside bar and popup
  uint32_t version = 0;          // changes whenever the picture changes
};
bool RenderMenuBar(HWND window, menu_picture_t* picture);
// Counts changes of bars and popups, so a presenter redraws only when needed.
uint32_t MenuBarVersion();
void TouchMenuBar();
// A change the player sees at once: counted, and the bar's window (every
// window with a menu when null) is marked for painting.
void RepaintMenuBar(HWND window);

}  // namespace platform::win32
