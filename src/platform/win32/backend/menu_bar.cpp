/*
 * Runs and draws the menu bar, its popups and free-standing pop-up menus. One shared state holds
 * the window whose menu is open and a stack of open popups, so at most one menu is open in the
 * program at a time. Keys and mouse events change that state, and each change raises a version
 * number and marks windows for painting. Layout is worked out afresh from the state for both hit
 * testing and drawing, so the two agree. Messages sent on the way let the window procedure run in
 * the middle of a change, which is why state is checked again after some of them.
 */
#include "platform/win32/menu_bar.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/win32/backend/window_internal.h"
#include "platform/win32/virtual_keys.h"

namespace {

using item_t = HMENU__::item_t;

// Applied on both sides of a title, so a title is its text width plus 16 pixels.
constexpr int kTitlePadding = 8;
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kPopupMinWidth = 120;
// Used as the margin on both sides of a popup row. The check mark is drawn inside the left one and
// the submenu arrow inside the right one.
constexpr int kPopupTextLeft = 20;
constexpr int kKeyGap = 24;

constexpr uint32_t kBarColour = 0xFFF0F0F0;
constexpr uint32_t kHotColour = 0xFF3070D0;
constexpr uint32_t kHoverColour = 0xFFD0E0F8;
constexpr uint32_t kTextColour = 0xFF000000;
constexpr uint32_t kHotTextColour = 0xFFFFFFFF;
constexpr uint32_t kGreyTextColour = 0xFF909090;
constexpr uint32_t kEdgeColour = 0xFF808080;

// One open popup: the bar's popup at level 0, each submenu one level deeper.
struct level_t {
  HMENU menu = nullptr;
  // Index of the highlighted item, -1 for none.
  int hot = -1;
};

// open_level ignores a submenu that would be the ninth level.
constexpr size_t kMaxLevels = 8;

struct bar_state_t {
  // Non-null exactly while a menu is open, whether the bar's or a floating one; the other
  // functions use it as the open flag.
  HWND window = nullptr;
  // Index of the open bar title; -1 while closed or floating.
  int popup = -1;
  // Open popups, outermost first; kept in a fixed array so moving the
  // pointer never allocates.
  level_t levels[kMaxLevels];
  // Only levels[0] to levels[depth - 1] are valid; entries beyond that are left over from closed
  // popups.
  size_t depth = 0;
  HWND hover_window = nullptr;  // the closed bar's highlighted title
  int hover_title = -1;
  // A free-standing pop-up (TrackPopupMenu's) instead of the bar's: shown
  // at `anchor` (window pixels) as `flags` align it; its choice is kept for
  // the caller rather than posted.
  bool floating = false;
  UINT flags = 0;
  POINT anchor{};
  UINT choice = 0;
  // Raised with each change and stamped on rendered pictures, so an older picture can be
  // recognised by comparing the two numbers.
  uint32_t version = 1;
  platform::win32::menu_text_measure_t measure = nullptr;
  platform::win32::menu_text_paint_t paint = nullptr;
};

bar_state_t& state() {
  static bar_state_t s;
  return s;
}

int text_width(const std::string& text) {
  auto& s = state();
  // Without a renderer each byte counts as 7 pixels, so "File" is 28 wide and the layout still
  // works.
  return s.measure ? s.measure(text) : static_cast<int>(text.size()) * 7;
}

HMENU bar_menu(HWND window) { return platform::win32::detail::live(window) ? window->menu : nullptr; }

level_t* innermost() {
  auto& s = state();
  return s.depth ? &s.levels[s.depth - 1] : nullptr;
}

// A level's menu may have been destroyed by the procedure meanwhile.
HMENU level_menu(size_t level) {
  auto& s = state();
  if (level >= s.depth || !IsMenu(s.levels[level].menu)) return nullptr;
  return s.levels[level].menu;
}

const item_t* item_at(HMENU menu, int index) {
  if (!menu || index < 0 || static_cast<size_t>(index) >= menu->items.size()) return nullptr;
  return &menu->items[static_cast<size_t>(index)];
}

// Greyed and disabled items can be highlighted but not chosen; separators can be neither.
bool selectable(const item_t& item) { return !(item.flags & MF_SEPARATOR); }
bool enabled(const item_t& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }
bool opens_submenu(const item_t& item) { return enabled(item) && item.popup != nullptr; }

void changed() { platform::win32::RepaintMenuBar(state().window); }

void set_hover(HWND window, int title) {
  auto& s = state();
  if (s.hover_window == window && s.hover_title == title) return;
  HWND before = s.hover_window;
  // A title of -1 clears the window as well, so hover_window is set only while a title is lit.
  s.hover_window = title >= 0 ? window : nullptr;
  s.hover_title = title;
  platform::win32::RepaintMenuBar(before ? before : window);
}

// Closes the popups from `level` inwards.
void close_levels(size_t level) {
  auto& s = state();
  // Nothing lies at that level or deeper, so the version stays as it is and no repaint is asked
  // for.
  if (level >= s.depth) return;
  s.depth = level;
  changed();
}

// Opens `menu` one level under the innermost popup; `index` is its position
// in its parent (the bar or the parent popup).
void open_level(HMENU menu, int index) {
  auto& s = state();
  if (!menu || s.depth == kMaxLevels) return;
  s.levels[s.depth++] = {menu, -1};
  // Remembered before the message goes out. If the procedure closed the bar, the depth no longer
  // matches and nothing is popped; if it only destroyed this menu, the depth matches and the dead
  // level is removed.
  const size_t depth = s.depth;
  SendMessageA(s.window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
               MAKELPARAM(static_cast<WORD>(index), 0));
  // The procedure may have closed the bar or changed the popups.
  if (s.depth == depth && !IsMenu(menu)) close_levels(depth - 1);
  changed();
}

void show_popup(int index) {
  auto& s = state();
  HMENU bar = bar_menu(s.window);
  if (!bar || bar->items.empty()) return;
  const int count = static_cast<int>(bar->items.size());
  // Wraps in both directions. With 3 titles, -1 becomes 2 and 3 becomes 0; adding count is needed
  // because % keeps the sign of a negative index.
  s.popup = ((index % count) + count) % count;
  s.depth = 0;
  // A title without a popup still becomes the open title, with depth 0. The other branch needs no
  // repaint of its own, as open_level asks for one.
  if (HMENU popup = bar->items[static_cast<size_t>(s.popup)].popup)
    open_level(popup, s.popup);
  else
    changed();
}

void move_hot(int direction) {
  level_t* level = innermost();
  HMENU menu = level ? level_menu(state().depth - 1) : nullptr;
  if (!menu || menu->items.empty()) return;
  const int count = static_cast<int>(menu->items.size());
  int hot = level->hot;
  // At most one full round, so a popup made only of separators ends the loop with its highlight
  // unchanged.
  for (int step = 0; step < count; ++step) {
    // With no highlight, down starts at the first item and up at the last. Otherwise it wraps:
    // among 4 items, up from 0 gives (-1 + 4) % 4 = 3.
    hot = hot < 0 ? (direction > 0 ? 0 : count - 1) : ((hot + direction) % count + count) % count;
    if (selectable(menu->items[static_cast<size_t>(hot)])) {
      level->hot = hot;
      changed();
      return;
    }
  }
}

// Opens the submenu of the innermost popup's highlighted item; `highlight`
// lights its first item, as the keyboard does.
bool open_hot_submenu(bool highlight) {
  level_t* level = innermost();
  const item_t* item = level ? item_at(level_menu(state().depth - 1), level->hot) : nullptr;
  if (!item || !opens_submenu(*item)) return false;
  open_level(item->popup, level->hot);
  // move_hot looks up the innermost level again, because the window procedure ran inside
  // open_level and may have changed the popups.
  if (highlight) move_hot(1);
  return true;
}

void choose_hot() {
  level_t* level = innermost();
  const item_t* item = level ? item_at(level_menu(state().depth - 1), level->hot) : nullptr;
  if (!item || !enabled(*item)) return;
  // An item with a submenu has no command to give; choosing it opens the submenu instead.
  if (item->popup) {
    open_hot_submenu(true);
    return;
  }
  platform::win32::CloseMenuBar(item->id);
}

// A free-standing pop-up's corner: the anchor placed by the alignment flags,
// then moved to lie inside the client area.
void floating_origin(HWND window, int width, int height, int window_width, int window_height, int* left,
                     int* top) {
  const auto& s = state();
  *left = s.anchor.x;
  // With a width of 120 and the anchor at 300, right alignment starts the popup at 180 and
  // centring at 240. With neither flag the anchor is the left edge.
  if (s.flags & TPM_RIGHTALIGN)
    *left -= width;
  else if (s.flags & TPM_CENTERALIGN)
    *left -= width / 2;
  *top = s.anchor.y;
  if (s.flags & TPM_BOTTOMALIGN)
    *top -= height;
  else if (s.flags & TPM_VCENTERALIGN)
    *top -= height / 2;
  const int client_top = platform::win32::detail::menu_strip_height(window);
  // The upper limit is applied first, so a popup wider than the window keeps its left edge at 0.
  // In a window 640 wide, a popup of 120 at 600 moves to 520. A size of 0 means it is unknown, and
  // no clamping is done.
  if (window_width > 0) *left = std::max(0, std::min(*left, window_width - width));
  if (window_height > 0) *top = std::max(client_top, std::min(*top, window_height - height));
}

// Right and bottom edges are excluded, so a point on the border between two rows belongs to just
// one of them.
bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void fill(platform::win32::menu_picture_t* p, const RECT& r, uint32_t colour) {
  const int left = std::max<int>(0, r.left), right = std::min<int>(p->width, r.right);
  const int top = std::max<int>(0, r.top), bottom = std::min<int>(p->height, r.bottom);
  // An inverted range would send std::fill past its end. The vertical case needs no such check,
  // because its loop simply does not run.
  if (left >= right) return;  // wholly outside the picture
  for (int y = top; y < bottom; ++y)
    std::fill(p->pixels.begin() + y * p->width + left, p->pixels.begin() + y * p->width + right, colour);
}

void text(platform::win32::menu_picture_t* p, const std::string& t, int x, int y, uint32_t colour) {
  auto& s = state();
  // Without a paint function the menu is still drawn, only without text.
  if (s.paint && !t.empty()) s.paint(t, x, y, colour, p->pixels.data(), p->width, p->height);
}

}  // namespace

namespace platform::win32 {

namespace detail {

void open_menu_bar(HWND window, int key) {
  if (!key) {
    OpenMenuBar(window, 0, true);
    return;
  }
  // A key names a title by its mnemonic; a key that names none opens nothing.
  HMENU bar = bar_menu(window);
  for (size_t i = 0; bar && i < bar->items.size(); ++i) {
    // The key is raised to upper case first, so a lower-case character finds the same title.
    if (MenuMnemonic(bar->items[i].text) == std::toupper(key)) {
      OpenMenuBar(window, static_cast<int>(i), true);
      return;
    }
  }
}

}  // namespace detail

bool OpenMenuBar(HWND window, int popup, bool from_keyboard) {
  auto& s = state();
  HMENU bar = bar_menu(window);
  // Refuses while any menu is open, a floating one included.
  if (!bar || bar->items.empty() || s.window) return false;
  set_hover(nullptr, -1);
  // Set before the messages below, so that an attempt by the procedure to open a menu is refused
  // and a close by it shows up in the checks that follow each message.
  s.window = window;
  s.depth = 0;
  SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
  if (s.window != window) return false;  // the procedure closed it
  // Sent before the popup is shown, so that item changes made by the procedure appear in it.
  SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  if (s.window != window) return false;
  // An index out of range falls back to the first title.
  show_popup(popup < 0 || static_cast<size_t>(popup) >= bar->items.size() ? 0 : popup);
  if (from_keyboard) move_hot(1);
  return true;
}

void CloseMenuBar(UINT command) {
  auto& s = state();
  if (!s.window) return;
  HWND window = s.window;
  // The state is cleared before any message is sent, so the procedure already sees the menu as
  // closed and may open another.
  s.window = nullptr;
  s.popup = -1;
  s.depth = 0;
  RepaintMenuBar(window);
  // A floating menu sends no exit message and posts no command; its result waits in `choice`.
  if (s.floating) {
    s.floating = false;
    s.choice = command;
    return;
  }
  if (!detail::live(window)) return;
  SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
  // Posted rather than sent, so the command is handled after the procedure has finished with the
  // exit message. A command of 0 stands for closing without a choice, so an item with id 0 posts
  // nothing.
  if (command) PostMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

bool OpenPopupMenu(HWND window, HMENU menu, UINT flags, POINT at) {
  auto& s = state();
  if (s.window || !detail::live(window) || !IsMenu(menu)) return false;
  set_hover(nullptr, -1);
  s.window = window;
  s.floating = true;
  s.flags = flags;
  s.anchor = at;
  // Cleared here so that a menu closed without a choice reads as 0 and not as the previous menu's
  // result.
  s.choice = 0;
  s.popup = -1;
  s.levels[0] = {menu, -1};
  s.depth = 1;
  changed();
  return true;
}

bool PopupMenuOpen() { return state().window != nullptr && state().floating; }
// Keeps its value after the menu closes, until the next OpenPopupMenu resets it.
UINT PopupMenuChoice() { return state().choice; }

bool MenuBarActive() { return state().window != nullptr; }
HWND MenuBarWindow() { return state().window; }
int MenuBarOpenPopup() { return state().popup; }
int MenuBarOpenDepth() { return static_cast<int>(state().depth); }
int MenuBarHoverTitle() { return state().hover_title; }

int MenuBarHotItem(int level) {
  auto& s = state();
  // A negative level asks for the innermost popup; with nothing open it stays at -1 and the result
  // is -1.
  if (level < 0) level = static_cast<int>(s.depth) - 1;
  if (level < 0 || static_cast<size_t>(level) >= s.depth) return -1;
  return s.levels[level].hot;
}

// True means the key was consumed. While a menu is open that holds for every key, releases and
// unknown keys included, so none reaches the window.
bool MenuBarKey(int virtual_key, bool down) {
  auto& s = state();
  if (!s.window) return false;
  if (!down) return true;
  switch (virtual_key) {
    case VK_LEFT:
      // In a submenu Left goes back one level; in the bar's own popup it moves to the previous
      // title.
      if (s.depth > 1) {
        close_levels(s.depth - 1);
      } else if (!s.floating) {
        show_popup(s.popup - 1);
        move_hot(1);
      }
      break;
    case VK_RIGHT:
      // If the highlighted item opens no submenu, the next title's popup replaces all open levels,
      // even from deep inside a submenu.
      if (!open_hot_submenu(true) && !s.floating) {
        show_popup(s.popup + 1);
        move_hot(1);
      }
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
      if (s.depth > 1)
        close_levels(s.depth - 1);
      else
        CloseMenuBar(0);
      break;
    case VK_MENU:
    case VK_F10:
      CloseMenuBar(0);
      break;
    default:
      if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9')) {
        // With no popup open, level 0 is not valid either, so level_menu gives null and the search
        // goes on to the bar titles.
        if (HMENU menu = level_menu(s.depth ? s.depth - 1 : 0)) {
          for (size_t i = 0; i < menu->items.size(); ++i) {
            // Disabled items are passed over, so a later enabled item with the same mnemonic can
            // still match.
            if (MenuMnemonic(menu->items[i].text) == virtual_key && enabled(menu->items[i])) {
              innermost()->hot = static_cast<int>(i);
              // The highlight is set first because choose_hot acts on the highlighted item.
              changed();
              choose_hot();
              return true;
            }
          }
        }
        // A bar title's mnemonic opens its popup, from the bar's own popup.
        HMENU bar = s.depth <= 1 && !s.floating ? bar_menu(s.window) : nullptr;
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

int ClientTopInWindow(HWND window) { return detail::menu_strip_height(window); }

void SetMenuTextRenderer(menu_text_measure_t measure, menu_text_paint_t paint) {
  auto& s = state();
  s.measure = measure;
  s.paint = paint;
  // Text widths shape the whole layout, so pictures made with the former renderer must count as
  // outdated.
  TouchMenuBar();
}

// Gives coordinates in window pixels. Entry i of `popups` belongs to level i, which MenuBarMouse
// and RenderMenuBar rely on.
menu_layout_t MenuBarLayout(HWND window) {
  menu_layout_t layout;
  HMENU bar = bar_menu(window);
  int x = 4;
  for (size_t i = 0; bar && i < bar->items.size(); ++i) {
    // With the fallback width, "File" takes 28 + 16 = 44 pixels and spans 4 to 48 as the first
    // title.
    const int w = text_width(MenuLabel(bar->items[i].text)) + 2 * kTitlePadding;
    layout.titles.push_back({x, x + w});
    x += w;
  }
  auto& s = state();
  if (s.window != window || s.depth == 0 ||
      (!s.floating && (s.popup < 0 || static_cast<size_t>(s.popup) >= layout.titles.size())))
    return layout;
  int window_width = 0, window_height = 0;
  if (window->sdl) SDL_GetWindowSize(window->sdl, &window_width, &window_height);
  for (size_t level = 0; level < s.depth; ++level) {
    HMENU menu = level_menu(level);
    // A destroyed menu ends the chain, so the result may hold fewer popups than `depth`.
    if (!menu) break;
    int width = kPopupMinWidth;
    for (const auto& item : menu->items) {
      const std::string key = MenuKeyText(item.text);
      // A 28-pixel label with a 42-pixel key text needs 20 + 28 + 24 + 42 + 20 = 134, which is
      // more than the minimum of 120.
      const int w = kPopupTextLeft + text_width(MenuLabel(item.text)) +
                    (key.empty() ? 0 : kKeyGap + text_width(key)) + kPopupTextLeft;
      width = std::max(width, w);
    }
    // Starts with one pixel for each of the top and bottom edges. Three items and a separator make
    // 2 + 60 + 8 = 70.
    int height = 2;
    for (const auto& item : menu->items)
      height += (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    int left = 0, top = 0;
    if (level == 0 && s.floating) {
      floating_origin(window, width, height, window_width, window_height, &left, &top);
    } else if (level == 0) {
      left = layout.titles[static_cast<size_t>(s.popup)].left;
      top = kMenuBarHeight;
    } else {
      // A submenu opens beside its item, on the right unless that runs past
      // the window's edge (then on the left, or against the right edge when
      // neither side has room), and is moved up to stay inside the window.
      const menu_layout_t::popup_t& parent = layout.popups.back();
      const int index = s.levels[level - 1].hot;
      const RECT item = index >= 0 && static_cast<size_t>(index) < parent.items.size()
                            ? parent.items[static_cast<size_t>(index)]
                            : parent.frame;
      // Overlaps the parent by 2 pixels. In a window 640 wide with the parent at 400 to 520, a
      // submenu of 150 would run from 518 to 668, so it goes to the left at 400 - 150 + 2 = 252.
      left = parent.frame.right - 2;
      if (window_width > 0 && left + width > window_width) {
        left = parent.frame.left - width + 2;
        if (left < 0) left = std::max(0, window_width - width);
      }
      // Rows begin one pixel below the frame's top, so this puts the submenu's first row level
      // with the item that opened it.
      top = item.top - 1;
      if (window_height > 0 && top + height > window_height)
        top = std::max(kMenuBarHeight, window_height - height);
    }
    menu_layout_t::popup_t popup;
    int y = top + 1;
    for (const auto& item : menu->items) {
      const int h = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
      popup.items.push_back({left + 1, y, left + width - 1, y + h});
      y += h;
    }
    popup.frame = {left, top, left + width, y + 1};
    layout.popups.push_back(std::move(popup));
  }
  return layout;
}

// True means the event was consumed and the window should not get it.
bool MenuBarMouse(HWND window, menu_mouse_t kind, int x, int y) {
  auto& s = state();
  HMENU bar = bar_menu(window);
  const bool floating = s.floating && s.window == window;
  if (!bar && !floating) {
    if (s.hover_window == window) set_hover(nullptr, -1);
    return false;
  }
  if (!s.window && (y < 0 || y >= kMenuBarHeight)) {
    // Closed and below the bar, the common case: no layout needed.
    if (s.hover_window == window) set_hover(nullptr, -1);
    // Presses and releases on the strip are consumed even with the menu closed, while moves are
    // passed on.
    return kind != menu_mouse_t::move && y >= 0 && y < detail::menu_strip_height(window);
  }
  const menu_layout_t layout = MenuBarLayout(window);
  int title = -1;
  if (!floating && y >= 0 && y < kMenuBarHeight)
    for (size_t i = 0; i < layout.titles.size(); ++i)
      if (x >= layout.titles[i].left && x < layout.titles[i].right) title = static_cast<int>(i);
  if (!s.window) {
    // Closed: the title under the pointer is lit; a press on it opens it.
    set_hover(window, title);
    if (kind == menu_mouse_t::down && title >= 0) {
      OpenMenuBar(window, title, false);
      return true;
    }
    return kind != menu_mouse_t::move && y >= 0 && y < detail::menu_strip_height(window);
  }
  if (s.window != window) return false;
  if (title >= 0) {
    // Pressing the open title again closes the menu. Merely moving onto another title switches to
    // its popup.
    if (kind == menu_mouse_t::down && title == s.popup)
      CloseMenuBar(0);
    else if (title != s.popup)
      show_popup(title);
    return true;
  }
  // The innermost popup under the pointer wins: submenus lie over parents.
  for (size_t level = layout.popups.size(); level-- > 0;) {
    const menu_layout_t::popup_t& popup = layout.popups[level];
    if (!inside(popup.frame, x, y)) continue;
    for (size_t i = 0; i < popup.items.size(); ++i) {
      if (!inside(popup.items[i], x, y)) continue;
      level_t& at = s.levels[level];
      const item_t* item = item_at(level_menu(level), static_cast<int>(i));
      if (!item) return true;
      // Resting on another item closes the submenus under this popup and
      // opens the item's own.
      const bool its_submenu_open =
          item->popup && s.depth > level + 1 && s.levels[level + 1].menu == item->popup;
      // Cuts the stack back to this popup, which makes it the innermost one; open_hot_submenu and
      // choose_hot below both act on the innermost level.
      if (!its_submenu_open) close_levels(level + 1);
      // Over a separator the highlight goes out.
      const int hot = selectable(*item) ? static_cast<int>(i) : -1;
      if (at.hot != hot) {
        at.hot = hot;
        changed();
      }
      if (!its_submenu_open && opens_submenu(*item)) open_hot_submenu(false);
      // The choice is made on release, so pressing on a title, dragging to an item and letting go
      // works as well as a separate click. choose_hot ignores disabled items.
      if (kind == menu_mouse_t::up && !item->popup) choose_hot();
      return true;
    }
    return true;  // a separator edge or the frame
  }
  // The empty part of the bar beside the titles neither closes the menu nor clears a highlight.
  if (!floating && y >= 0 && y < kMenuBarHeight) return true;
  if (kind == menu_mouse_t::down) {
    // The press that closes the menu is consumed too, so it does not also act on what lies
    // beneath.
    CloseMenuBar(0);
  } else if (kind == menu_mouse_t::move && s.depth) {
    // Off every popup: the innermost one loses its highlight, unless the
    // highlight is the item whose submenu is open.
    level_t& last = s.levels[s.depth - 1];
    if (last.hot != -1) {
      last.hot = -1;
      changed();
    }
  }
  // While the bar is open, the window sees no mouse input.
  return true;
}

uint32_t MenuBarVersion() { return state().version; }
void TouchMenuBar() { ++state().version; }

void RepaintMenuBar(HWND window) {
  TouchMenuBar();
  if (window) {
    // A window that is no longer live is left alone; only the version has moved on.
    if (detail::live(window)) window->needs_paint = true;
    return;
  }
  // Without a given window, each one that has a menu is marked.
  for (HWND w : detail::windows())
    if (w->menu) w->needs_paint = true;
}

bool RenderMenuBar(HWND window, menu_picture_t* picture) {
  HMENU bar = bar_menu(window);
  const bool floating = state().floating && state().window == window;
  // On false the picture is left untouched. A true result may still carry an empty picture, when
  // the window has no area.
  if ((!bar && !floating) || !picture || !window->sdl) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window->sdl, &width, &height);
  const menu_layout_t layout = MenuBarLayout(window);
  int bottom = bar ? kMenuBarHeight : 0;
  // The picture reaches only as far down as the lowest popup and is then cut to the window's
  // height.
  for (const auto& popup : layout.popups) bottom = std::max<int>(bottom, popup.frame.bottom);
  picture->width = width;
  picture->height = std::min(height, bottom);
  // Pixels that neither the bar nor a popup covers stay 0.
  picture->pixels.assign(
      static_cast<size_t>(picture->width) * static_cast<size_t>(std::max(0, picture->height)), 0);
  picture->version = MenuBarVersion();
  if (picture->width <= 0 || picture->height <= 0) return true;
  auto& s = state();
  if (bar) fill(picture, {0, 0, width, kMenuBarHeight}, kBarColour);
  for (size_t i = 0; i < layout.titles.size(); ++i) {
    // An open title takes precedence over the hover highlight, so at most one of the two colours
    // is used.
    const bool open = s.window == window && s.popup == static_cast<int>(i);
    const bool hover = !open && s.hover_window == window && s.hover_title == static_cast<int>(i);
    const RECT r{layout.titles[i].left, 0, layout.titles[i].right, kMenuBarHeight};
    if (open) fill(picture, r, kHotColour);
    if (hover) fill(picture, r, kHoverColour);
    text(picture, MenuLabel(bar->items[i].text), r.left + kTitlePadding, 3,
         open ? kHotTextColour : (enabled(bar->items[i]) ? kTextColour : kGreyTextColour));
  }
  for (size_t level = 0; level < layout.popups.size(); ++level) {
    const menu_layout_t::popup_t& popup = layout.popups[level];
    HMENU menu = level_menu(level);
    if (!menu) break;
    const RECT& f = popup.frame;
    // The whole frame is filled with the edge colour, then all but its outermost pixel is covered,
    // which leaves a one-pixel border.
    fill(picture, f, kEdgeColour);
    fill(picture, {f.left + 1, f.top + 1, f.right - 1, f.bottom - 1}, kBarColour);
    for (size_t i = 0; i < menu->items.size() && i < popup.items.size(); ++i) {
      const item_t& item = menu->items[i];
      const RECT& r = popup.items[i];
      if (item.flags & MF_SEPARATOR) {
        // A line one pixel high in the middle of the row, 4 pixels below the top of an 8-pixel
        // separator.
        fill(picture, {r.left + 4, (r.top + r.bottom) / 2, r.right - 4, (r.top + r.bottom) / 2 + 1},
             kEdgeColour);
        continue;
      }
      const bool hot = s.levels[level].hot == static_cast<int>(i);
      if (hot) fill(picture, r, kHotColour);
      // A disabled item keeps its grey text even on the highlight colour.
      const uint32_t colour = !enabled(item) ? kGreyTextColour : (hot ? kHotTextColour : kTextColour);
      if (item.flags & MF_CHECKED) fill(picture, {r.left + 6, r.top + 7, r.left + 12, r.top + 13}, colour);
      text(picture, MenuLabel(item.text), r.left + kPopupTextLeft, r.top + 3, colour);
      if (item.popup) {
        // An arrow pointing right marks an item with a submenu.
        const int mid = (r.top + r.bottom) / 2;
        // Nine rows, from 1 pixel wide at the ends to 5 in the middle, form the triangle.
        for (int row = -4; row <= 4; ++row) {
          const int x = r.right - 12;
          fill(picture, {x, mid + row, x + 5 - std::abs(row), mid + row + 1}, colour);
        }
        continue;
      }
      const std::string key = MenuKeyText(item.text);
      // Key texts are aligned at their right ends, 20 pixels in from the row's edge.
      if (!key.empty()) text(picture, key, r.right - kPopupTextLeft - text_width(key), r.top + 3, colour);
    }
  }
  return true;
}

}  // namespace platform::win32
