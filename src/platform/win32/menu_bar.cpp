/*
 * Keeps one process-wide record of the open menu bar, its open popup and its highlighted item, and
 * turns keys and mouse input into changes of that record. MenuBarKey and MenuBarMouse both go
 * through show_popup, move_hot and choose_hot, and a chosen command leaves through CloseMenuBar as
 * a posted message. MenuBarLayout computes the rectangles afresh on each call for both hit testing
 * and RenderMenuBar, so what is clicked matches what is drawn. Messages sent on the way run the
 * window's procedure, which may close the bar or change the menu, so the helpers look the menu up
 * again.
 */
#include "platform/win32/menu_bar.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/win32/virtual_keys.h"
#include "platform/win32/window_internal.h"

namespace {

using item_t = HMENU__::item_t;

// Added on both sides of a title: a four-byte label measured without a renderer takes 4 * 7 + 2 *
// 8 = 44 pixels.
constexpr int kTitlePadding = 8;
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kPopupMinWidth = 120;
constexpr int kPopupTextLeft = 20;
constexpr int kKeyGap = 24;

// The colours are 0xAARRGGBB with full alpha, so what is filled covers the window, while pixels
// left at 0 stay transparent.
constexpr uint32_t kBarColour = 0xFFF0F0F0;
constexpr uint32_t kHotColour = 0xFF3070D0;
constexpr uint32_t kTextColour = 0xFF000000;
constexpr uint32_t kHotTextColour = 0xFFFFFFFF;
constexpr uint32_t kGreyTextColour = 0xFF909090;
constexpr uint32_t kEdgeColour = 0xFF808080;

// A non-null window is what marks a bar as open. The popup and hot values are indices, -1 for
// none, and may outlive a change of the menu, so they are checked against the item counts before
// use.
struct bar_state_t {
  HWND window = nullptr;
  int popup = -1;
  int hot = -1;
  // Starts at 1 because a fresh menu_picture_t holds version 0 and so compares as out of date.
  uint32_t version = 1;
  platform::win32::menu_text_measure_t measure = nullptr;
  platform::win32::menu_text_paint_t paint = nullptr;
};

bar_state_t& state() {
  static bar_state_t s;
  return s;
}

// The fallback counts bytes, so a two-byte CP932 character measures 14 pixels.
int text_width(const std::string& text) {
  auto& s = state();
  return s.measure ? s.measure(text) : static_cast<int>(text.size()) * 7;
}

// The live check has to come before the handle is followed, since the stored window may have been
// destroyed while its bar was open.
HMENU bar_menu(HWND window) { return platform::win32::detail::live(window) ? window->menu : nullptr; }

HMENU open_popup_menu() {
  auto& s = state();
  HMENU bar = bar_menu(s.window);
  if (!bar || s.popup < 0 || static_cast<size_t>(s.popup) >= bar->items.size()) return nullptr;
  return bar->items[static_cast<size_t>(s.popup)].popup;
}

bool selectable(const item_t& item) { return !(item.flags & MF_SEPARATOR); }
// Stricter than selectable: a greyed item can carry the highlight but cannot be chosen.
bool enabled(const item_t& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }

void show_popup(int index) {
  auto& s = state();
  HMENU bar = bar_menu(s.window);
  if (!bar || bar->items.empty()) return;
  const int count = static_cast<int>(bar->items.size());
  // Wraps in both directions: with three titles, index -1 gives (-1 + 3) % 3 = 2 and index 3 gives
  // 0.
  s.popup = ((index % count) + count) % count;
  s.hot = -1;
  // Sent before the popup is next laid out, so the procedure can still grey, check or change its
  // items. The version is raised afterwards and so covers those changes too.
  if (HMENU popup = bar->items[static_cast<size_t>(s.popup)].popup)
    SendMessageA(s.window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                 MAKELPARAM(static_cast<WORD>(s.popup), 0));
  platform::win32::TouchMenuBar();
}

void move_hot(int direction) {
  auto& s = state();
  HMENU popup = open_popup_menu();
  if (!popup || popup->items.empty()) return;
  const int count = static_cast<int>(popup->items.size());
  int hot = s.hot;
  // At most one full round, so a popup holding nothing but separators ends the loop with the
  // highlight unchanged.
  for (int step = 0; step < count; ++step) {
    // With no highlight yet, moving down starts at the first item and moving up at the last;
    // otherwise the index wraps as in show_popup.
    hot = hot < 0 ? (direction > 0 ? 0 : count - 1) : ((hot + direction) % count + count) % count;
    if (selectable(popup->items[static_cast<size_t>(hot)])) {
      s.hot = hot;
      platform::win32::TouchMenuBar();
      return;
    }
  }
}

void choose_hot() {
  auto& s = state();
  HMENU popup = open_popup_menu();
  if (!popup || s.hot < 0 || static_cast<size_t>(s.hot) >= popup->items.size()) return;
  const item_t& item = popup->items[static_cast<size_t>(s.hot)];
  // An item that leads to a submenu is not a command and leaves the bar open. An item with id 0
  // closes the bar without posting anything.
  if (enabled(item) && !item.popup) platform::win32::CloseMenuBar(item.id);
}

bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void fill(platform::win32::menu_picture_t* p, const RECT& r, uint32_t colour) {
  const int left = std::max<int>(0, r.left), right = std::min<int>(p->width, r.right);
  const int top = std::max<int>(0, r.top), bottom = std::min<int>(p->height, r.bottom);
  for (int y = top; y < bottom; ++y)
    std::fill(p->pixels.begin() + y * p->width + left, p->pixels.begin() + y * p->width + right, colour);
}

void text(platform::win32::menu_picture_t* p, const std::string& t, int x, int y, uint32_t colour) {
  auto& s = state();
  if (s.paint && !t.empty()) s.paint(t, x, y, colour, p->pixels.data(), p->width, p->height);
}

}  // namespace

namespace platform::win32 {

namespace detail {

// Opens the first popup and then handles the key as if it had been pressed in the open bar; a key
// of 0 just opens it.
void open_menu_bar(HWND window, int key) {
  if (!OpenMenuBar(window, 0, true)) return;
  if (key) MenuBarKey(key, true);
}

}  // namespace detail

bool OpenMenuBar(HWND window, int popup, bool from_keyboard) {
  auto& s = state();
  HMENU bar = bar_menu(window);
  if (!bar || bar->items.empty() || s.window) return false;
  // Recorded before any message goes out, so a procedure that tries to open a bar from within one
  // of them is refused.
  s.window = window;
  SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
  if (s.window != window) return false;  // the procedure closed it
  SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  // The range is checked after WM_INITMENU, because the procedure may have added or removed titles
  // while handling it.
  show_popup(popup < 0 || static_cast<size_t>(popup) >= bar->items.size() ? 0 : popup);
  // Opening by keyboard highlights the first selectable item; opening by mouse leaves the
  // highlight to the pointer.
  if (from_keyboard) move_hot(1);
  return true;
}

// The state is cleared before the messages, so a procedure handling WM_EXITMENULOOP already sees
// the bar closed. The command is posted rather than sent, and the menu loop's end therefore
// reaches the procedure first. For a window that is gone, the state is still cleared but nothing
// is sent.
void CloseMenuBar(UINT command) {
  auto& s = state();
  if (!s.window) return;
  HWND window = s.window;
  s.window = nullptr;
  s.popup = s.hot = -1;
  TouchMenuBar();
  if (!detail::live(window)) return;
  SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
  if (command) PostMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

bool MenuBarActive() { return state().window != nullptr; }
HWND MenuBarWindow() { return state().window; }
int MenuBarOpenPopup() { return state().popup; }
int MenuBarHotItem() { return state().hot; }

bool MenuBarKey(int virtual_key, bool down) {
  auto& s = state();
  if (!s.window) return false;
  // Releases are swallowed as well, so the window gets no key-up for a press the bar consumed.
  if (!down) return true;
  switch (virtual_key) {
    case VK_LEFT:
      show_popup(s.popup - 1);
      move_hot(1);
      break;
    case VK_RIGHT:
      show_popup(s.popup + 1);
      move_hot(1);
      break;
    case VK_UP:
      move_hot(-1);
      break;
    case VK_DOWN:
      move_hot(1);
      break;
    case VK_RETURN:
    case VK_SPACE:
      choose_hot();
      break;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10:
      CloseMenuBar(0);
      break;
    default:
      // Virtual key codes of letters and digits equal their upper-case ASCII codes, so they
      // compare directly with MenuMnemonic. The open popup's items are tried before the bar's
      // titles, and disabled items are passed over.
      if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9')) {
        if (HMENU popup = open_popup_menu()) {
          for (size_t i = 0; i < popup->items.size(); ++i) {
            if (MenuMnemonic(popup->items[i].text) == virtual_key && enabled(popup->items[i])) {
              s.hot = static_cast<int>(i);
              choose_hot();
              return true;
            }
          }
        }
        // A bar title's mnemonic opens its popup.
        HMENU bar = bar_menu(s.window);
        for (size_t i = 0; bar && i < bar->items.size(); ++i) {
          if (MenuMnemonic(bar->items[i].text) == virtual_key) {
            show_popup(static_cast<int>(i));
            move_hot(1);
            break;
          }
        }
      }
      break;
  }
  return true;
}

int MenuBarHitHeight(HWND window) { return bar_menu(window) ? kMenuBarHeight : 0; }

// Unlike MenuBarHitHeight, this is 0 for a borderless window, where the bar lies over the client
// area instead of above it.
int ClientTopInWindow(HWND window) { return detail::menu_strip_height(window); }

void SetMenuTextRenderer(menu_text_measure_t measure, menu_text_paint_t paint) {
  auto& s = state();
  s.measure = measure;
  s.paint = paint;
  // A new renderer changes label widths as well as glyphs, so pictures made earlier are out of
  // date.
  TouchMenuBar();
}

menu_layout_t MenuBarLayout(HWND window) {
  menu_layout_t layout;
  HMENU bar = bar_menu(window);
  if (!bar) return layout;
  // Titles lie side by side without gaps: two four-byte labels at the fallback width span 4 to 48
  // and 48 to 92.
  int x = 4;
  for (const auto& item : bar->items) {
    const int w = text_width(MenuLabel(item.text)) + 2 * kTitlePadding;
    layout.titles.push_back({x, x + w});
    x += w;
  }
  auto& s = state();
  HMENU popup = s.window == window ? open_popup_menu() : nullptr;
  if (!popup) return layout;
  int width = kPopupMinWidth;
  for (const auto& item : popup->items) {
    const std::string key = MenuKeyText(item.text);
    // The widest item sets the popup's width. At the fallback width, a four-byte label with a
    // six-byte key text needs 20 + 28 + 24 + 42 + 20 = 134 pixels, more than the minimum of 120.
    const int w = kPopupTextLeft + text_width(MenuLabel(item.text)) +
                  (key.empty() ? 0 : kKeyGap + text_width(key)) + kPopupTextLeft;
    width = std::max(width, w);
  }
  // open_popup_menu returned a popup, so the index lies within the bar's items, and there is one
  // title for each of them.
  const int left = layout.titles[static_cast<size_t>(s.popup)].left;
  // Items start one pixel inside the popup's edge. Two commands around a separator take 20 + 8 +
  // 20 = 48 pixels, which puts the popup's bottom at kMenuBarHeight + 50.
  int y = kMenuBarHeight + 1;
  for (const auto& item : popup->items) {
    const int h = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    layout.items.push_back({left + 1, y, left + width - 1, y + h});
    y += h;
  }
  layout.popup = {left, kMenuBarHeight, left + width, y + 1};
  return layout;
}

bool MenuBarMouse(HWND window, menu_mouse_t kind, int x, int y) {
  auto& s = state();
  HMENU bar = bar_menu(window);
  if (!bar) return false;
  const menu_layout_t layout = MenuBarLayout(window);
  int title = -1;
  if (y >= 0 && y < kMenuBarHeight)
    for (size_t i = 0; i < layout.titles.size(); ++i)
      if (x >= layout.titles[i].left && x < layout.titles[i].right) title = static_cast<int>(i);
  if (!s.window) {
    // Closed: only a press on a title matters.
    if (kind == menu_mouse_t::down && title >= 0) {
      OpenMenuBar(window, title, false);
      return true;
    }
    // Presses and releases on the strip are kept from the window even when they miss a title;
    // moves pass through.
    return kind != menu_mouse_t::move && y >= 0 && y < detail::menu_strip_height(window);
  }
  if (s.window != window) return false;
  if (title >= 0) {
    // A second press on the open title closes the bar, while reaching another title switches to
    // its popup without a press.
    if (kind == menu_mouse_t::down && title == s.popup)
      CloseMenuBar(0);
    else if (title != s.popup)
      show_popup(title);
    return true;
  }
  for (size_t i = 0; i < layout.items.size(); ++i) {
    if (!inside(layout.items[i], x, y)) continue;
    // The version rises only when the highlight moves to another item, so motion within one item
    // causes no redraw.
    if (s.hot != static_cast<int>(i)) {
      s.hot = static_cast<int>(i);
      TouchMenuBar();
    }
    // Choosing on release lets the player press a title, drag to an item and let go.
    if (kind == menu_mouse_t::up) choose_hot();
    return true;
  }
  // The popup's edge and the empty part of the bar row count as inside, so a press there does not
  // close the bar.
  if (inside(layout.popup, x, y) || (y >= 0 && y < kMenuBarHeight)) return true;
  if (kind == menu_mouse_t::down) CloseMenuBar(0);
  if (s.hot != -1 && kind == menu_mouse_t::move) {
    s.hot = -1;
    TouchMenuBar();
  }
  // While the bar is open, the window sees no mouse input.
  return true;
}

uint32_t MenuBarVersion() { return state().version; }
void TouchMenuBar() { ++state().version; }

bool RenderMenuBar(HWND window, menu_picture_t* picture) {
  HMENU bar = bar_menu(window);
  if (!bar || !picture || !window->sdl) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window->sdl, &width, &height);
  const menu_layout_t layout = MenuBarLayout(window);
  const int bottom = std::max<int>(kMenuBarHeight, layout.popup.bottom);
  picture->width = width;
  picture->height = std::min(height, bottom);
  // Starts fully transparent, so the window shows through beside the popup.
  picture->pixels.assign(
      static_cast<size_t>(picture->width) * static_cast<size_t>(std::max(0, picture->height)), 0);
  picture->version = MenuBarVersion();
  // A window without area still counts as having a bar, and the caller gets true with an empty
  // picture.
  if (picture->width <= 0 || picture->height <= 0) return true;
  auto& s = state();
  fill(picture, {0, 0, width, kMenuBarHeight}, kBarColour);
  for (size_t i = 0; i < layout.titles.size(); ++i) {
    const bool open = s.window == window && s.popup == static_cast<int>(i);
    const RECT r{layout.titles[i].left, 0, layout.titles[i].right, kMenuBarHeight};
    if (open) fill(picture, r, kHotColour);
    text(picture, MenuLabel(bar->items[i].text), r.left + kTitlePadding, 3,
         open ? kHotTextColour : (enabled(bar->items[i]) ? kTextColour : kGreyTextColour));
  }
  HMENU popup = s.window == window ? open_popup_menu() : nullptr;
  if (!popup) return true;
  // Filling the whole frame and then its inside, one pixel smaller on each side, leaves a
  // one-pixel edge.
  fill(picture, layout.popup, kEdgeColour);
  fill(picture,
       {layout.popup.left + 1, layout.popup.top + 1, layout.popup.right - 1, layout.popup.bottom - 1},
       kBarColour);
  for (size_t i = 0; i < popup->items.size(); ++i) {
    const item_t& item = popup->items[i];
    const RECT& r = layout.items[i];
    if (item.flags & MF_SEPARATOR) {
      // A one-pixel line at mid-height: a separator from 30 to 38 gets it at row 34.
      fill(picture, {r.left + 4, (r.top + r.bottom) / 2, r.right - 4, (r.top + r.bottom) / 2 + 1},
           kEdgeColour);
      continue;
    }
    const bool hot = s.hot == static_cast<int>(i);
    if (hot) fill(picture, r, kHotColour);
    // Grey wins over the highlight's text colour, so a highlighted disabled item still reads as
    // disabled.
    const uint32_t colour = !enabled(item) ? kGreyTextColour : (hot ? kHotTextColour : kTextColour);
    if (item.flags & MF_CHECKED) fill(picture, {r.left + 6, r.top + 7, r.left + 12, r.top + 13}, colour);
    text(picture, MenuLabel(item.text), r.left + kPopupTextLeft, r.top + 3, colour);
    const std::string key = MenuKeyText(item.text);
    // Key texts are right-aligned, each ending kPopupTextLeft pixels before the item's right side.
    if (!key.empty()) text(picture, key, r.right - kPopupTextLeft - text_width(key), r.top + 3, colour);
  }
  return true;
}

}  // namespace platform::win32
