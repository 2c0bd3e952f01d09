/*
 * Implements the Win32 menu calls on plain heap objects, with no system menu behind them. A handle
 * is the address of a menu object, and a shared list of live addresses tells a valid handle from a
 * stale one. Items hold their popups by handle, so a menu is a tree; most calls that address an
 * item resolve it through FindMenuItem to an owning menu and an index, then read or edit it there.
 * Edits end by calling TouchMenuBar. Menu resources are stored as templates under integer ids and
 * must be registered before a load can turn them into menus.
 */
#include "platform/win32/menus.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include "platform/base/last_error.h"
#include "platform/win32/backend/window_internal.h"
#include "platform/win32/menu_bar.h"

namespace {

using item_t = HMENU__::item_t;

// Live menus, so stale handles are refused instead of dereferenced.
std::vector<HMENU>& menus() {
  static std::vector<HMENU> list;
  return list;
}

bool live(HMENU menu) {
  auto& list = menus();
  return menu && std::find(list.begin(), list.end(), menu) != list.end();
}

// The address goes on the live list while the unique_ptr still owns the object, so a throwing
// push_back leaks nothing. From then on the object is freed by destroy_tree.
HMENU make_menu(bool bar) {
  auto menu = std::make_unique<HMENU__>();
  menu->bar = bar;
  menus().push_back(menu.get());
  return menu.release();
}

// The menu must be on the live list, since erasing the end iterator is undefined. A popup may
// already have been destroyed through its own handle, hence the live test before descending.
void destroy_tree(HMENU menu) {
  for (auto& item : menu->items)
    if (item.popup && live(item.popup)) destroy_tree(item.popup);
  auto& list = menus();
  // Searched for only after the children are gone, because their own erasures invalidate earlier
  // iterators.
  list.erase(std::find(list.begin(), list.end(), menu));
  delete menu;
}

// Depth-first search in item order, so the first match wins when ids repeat. The menu stored in
// found is the one that directly holds the item, which can be a nested popup and not the menu
// passed in. Popups and separators never match by id.
bool find_by_command(HMENU menu, UINT id, platform::win32::menu_item_ref_t* found) {
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const item_t& item = menu->items[i];
    if (!(item.flags & MF_POPUP) && !(item.flags & MF_SEPARATOR) && item.id == id) {
      *found = {menu, i};
      return true;
    }
    if (item.popup && find_by_command(item.popup, id, found)) return true;
  }
  return false;
}

// The meaning of id depends on flags: with MF_POPUP it is a menu handle cast to an integer,
// otherwise a command id.
item_t make_item(UINT flags, UINT_PTR id, LPCSTR text) {
  item_t item;
  // Lookup bits such as MF_BYPOSITION arrive in the same word and are dropped here, so they never
  // become part of the item's state.
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_DEFAULT |
                        MF_MENUBREAK | MF_MENUBARBREAK);
  if (flags & MF_POPUP) {
    item.popup = reinterpret_cast<HMENU>(id);
    item.id = static_cast<UINT>(-1);
  } else {
    // Command ids are kept to 16 bits: 0x12345 is stored as 0x2345.
    item.id = static_cast<UINT>(id & 0xFFFF);
  }
  if (!(flags & MF_SEPARATOR) && text) item.text = text;
  return item;
}

struct resource_table_t {
  std::map<int, std::vector<platform::win32::menu_template_item_t>> menus;
};

resource_table_t& resources() {
  static resource_table_t table;
  return table;
}

void build(HMENU menu, const std::vector<platform::win32::menu_template_item_t>& items) {
  for (const auto& t : items) {
    // Children make an entry a popup even without MF_POPUP, and the flag without children gives an
    // empty popup.
    if (!t.children.empty() || (t.flags & MF_POPUP)) {
      HMENU popup = CreatePopupMenu();
      build(popup, t.children);
      // MF_SEPARATOR is cleared because make_item drops the text of a separator, which would leave
      // the popup without a title.
      AppendMenuA(menu, (t.flags | MF_POPUP) & ~MF_SEPARATOR, reinterpret_cast<UINT_PTR>(popup),
                  t.text.c_str());
    } else {
      AppendMenuA(menu, t.flags, t.id, t.text.c_str());
    }
  }
}

}  // namespace

namespace platform::win32 {

// With MF_BYPOSITION only the given menu is looked at; otherwise item is a command id searched
// through its popups too. The result is an index, so it holds only until that menu's items are
// inserted or erased. On failure found is left as it was.
bool FindMenuItem(HMENU menu, UINT item, UINT flags, menu_item_ref_t* found) {
  if (!live(menu) || !found) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return false;
    *found = {menu, item};
    return true;
  }
  return find_by_command(menu, item, found);
}

// Text for display: stops at the tab, drops single ampersands and turns a doubled one into one.
// "&Save && E&xit\tCtrl+Q" gives "Save & Exit".
std::string MenuLabel(const std::string& text) {
  std::string label;
  for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') label += '&';
      if (i + 1 < text.size() && text[i + 1] == '&') ++i;
      continue;
    }
    label += text[i];
    // Keep a double-byte character's trail byte whatever it is.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < text.size())
      label += text[++i];
  }
  return label;
}

// Everything after the first tab: "Open\tCtrl+O" gives "Ctrl+O". Without a tab the result is
// empty.
std::string MenuKeyText(const std::string& text) {
  const size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// Returns the character after the first single ampersand, in upper case, or 0 if there is none or
// it is not ASCII. In "&&A &b" the doubled pair is skipped and the result is 'B'. An ampersand at
// the very end marks nothing, as the loop stops one short.
char MenuMnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      // Steps over the trail byte, so it is never examined as a character of its own.
      ++i;
      continue;
    }
    if (c == '&') {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next == '&') {
        ++i;
        continue;
      }
      return next < 0x80 ? static_cast<char>(std::toupper(next)) : 0;
    }
  }
  return 0;
}

// Registering an id again replaces its template. Menus already loaded from it are separate objects
// and do not change.
void RegisterMenuResource(int id, std::vector<menu_template_item_t> items) {
  resources().menus[id] = std::move(items);
}

// Each call builds a new, independent tree, which the caller has to destroy.
HMENU LoadMenuById(int id) {
  auto it = resources().menus.find(id);
  if (it == resources().menus.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HMENU menu = CreateMenu();
  build(menu, it->second);
  return menu;
}

}  // namespace platform::win32

HMENU CreateMenu() { return make_menu(true); }
HMENU CreatePopupMenu() { return make_menu(false); }

BOOL DestroyMenu(HMENU menu) {
  if (!live(menu)) return FALSE;
  // Windows showing this menu let go of it before the memory is freed, so none keeps a dangling
  // handle.
  for (HWND window : platform::win32::detail::windows())
    if (window->menu == menu) window->menu = nullptr;
  destroy_tree(menu);
  platform::win32::TouchMenuBar();
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return live(menu) ? TRUE : FALSE; }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  // The largest UINT is past any real position, which InsertMenuA treats as the end. MF_BYPOSITION
  // is forced so that the value is not searched for as a command id.
  return InsertMenuA(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, id, text);
}

// Inserts before the item named by position. With three items, position 1 puts the new one second,
// while position 7 appends it.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  if (!live(menu) || ((flags & MF_POPUP) && !live(reinterpret_cast<HMENU>(id)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HMENU target = menu;
  size_t index = menu->items.size();
  if (flags & MF_BYPOSITION) {
    if (position < menu->items.size()) index = position;
  } else {
    platform::win32::menu_item_ref_t found;
    // The command may sit in a nested popup, and the new item then goes into that popup. An
    // unknown command leaves the defaults, so the item is appended to the given menu.
    if (platform::win32::FindMenuItem(menu, position, MF_BYCOMMAND, &found)) {
      target = found.menu;
      index = found.index;
    }
  }
  target->items.insert(target->items.begin() + static_cast<ptrdiff_t>(index), make_item(flags, id, text));
  platform::win32::TouchMenuBar();
  return TRUE;
}

// The item is rebuilt from the arguments, so old state such as a check mark is lost unless flags
// repeats it.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  platform::win32::menu_item_ref_t found;
  if (!platform::win32::FindMenuItem(menu, position, flags, &found)) return FALSE;
  item_t& item = found.menu->items[found.index];
  // A replaced popup is destroyed with its subtree, but passing the same handle again keeps it.
  if (item.popup && item.popup != reinterpret_cast<HMENU>(id) && live(item.popup)) destroy_tree(item.popup);
  item = make_item(flags, id, text);
  platform::win32::TouchMenuBar();
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  platform::win32::menu_item_ref_t found;
  if (!platform::win32::FindMenuItem(menu, position, flags, &found)) return FALSE;
  // Copied out first, as the erase below destroys the item that holds the handle.
  HMENU popup = found.menu->items[found.index].popup;
  found.menu->items.erase(found.menu->items.begin() + static_cast<ptrdiff_t>(found.index));
  if (popup && live(popup)) destroy_tree(popup);
  platform::win32::TouchMenuBar();
  return TRUE;
}

// Unlike DeleteMenu, this leaves a detached popup alive, and the caller becomes responsible for
// it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  platform::win32::menu_item_ref_t found;
  if (!platform::win32::FindMenuItem(menu, position, flags, &found)) return FALSE;
  found.menu->items.erase(found.menu->items.begin() + static_cast<ptrdiff_t>(found.index));
  platform::win32::TouchMenuBar();
  return TRUE;
}

// The enable argument carries both the lookup mode and the new state. Returns the earlier grayed
// and disabled bits, or -1 if the item is not found; the bar is touched only on a real change.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  platform::win32::menu_item_ref_t found;
  if (!platform::win32::FindMenuItem(menu, item, enable, &found)) return static_cast<DWORD>(-1);
  item_t& it = found.menu->items[found.index];
  const DWORD previous = it.flags & (MF_GRAYED | MF_DISABLED);
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  if (previous != (it.flags & (MF_GRAYED | MF_DISABLED))) platform::win32::TouchMenuBar();
  return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  platform::win32::menu_item_ref_t found;
  if (!platform::win32::FindMenuItem(menu, item, check, &found)) return static_cast<DWORD>(-1);
  item_t& it = found.menu->items[found.index];
  const DWORD previous = it.flags & MF_CHECKED;
  it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  if (previous != (it.flags & MF_CHECKED)) platform::win32::TouchMenuBar();
  return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  platform::win32::menu_item_ref_t found;
  if (!platform::win32::FindMenuItem(menu, item, flags, &found)) return static_cast<UINT>(-1);
  const item_t& it = found.menu->items[found.index];
  // A popup reports its item count above the low eight flag bits: five items with only MF_POPUP
  // (0x10) set give 0x510.
  if (it.popup) return (static_cast<UINT>(it.popup->items.size()) << 8) | (it.flags & 0xFF);
  return it.flags;
}

int GetMenuItemCount(HMENU menu) { return live(menu) ? static_cast<int>(menu->items.size()) : -1; }

// Returns -1 for a popup as well as for a bad handle or position.
UINT GetMenuItemID(HMENU menu, int position) {
  if (!live(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size())
    return static_cast<UINT>(-1);
  const item_t& item = menu->items[static_cast<size_t>(position)];
  return item.popup ? static_cast<UINT>(-1) : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!live(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
  return menu->items[static_cast<size_t>(position)].popup;
}

// Copies the raw text, with ampersands and key text. Without a buffer it returns the full length,
// excluding the terminator. A size of 5 for "Options" stores "Opti" and returns 4.
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags) {
  platform::win32::menu_item_ref_t found;
  if (!platform::win32::FindMenuItem(menu, item, flags, &found)) return 0;
  const std::string& s = found.menu->items[found.index].text;
  if (!text || size <= 0) return static_cast<int>(s.size());
  const size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
  std::memcpy(text, s.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOA* info) {
  platform::win32::menu_item_ref_t found;
  if (!info || !platform::win32::FindMenuItem(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND, &found))
    return FALSE;
  const item_t& it = found.menu->items[found.index];
  // Items store MF_ flags, so this relies on the MFS_ constants using the same bits.
  if (info->fMask & MIIM_STATE) info->fState = it.flags & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT);
  if (info->fMask & MIIM_ID) info->wID = it.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.popup;
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = it.flags & MFT_SEPARATOR;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    // On input cch is the buffer size including the terminator; on output it is the number of
    // characters copied, or the full text length when there is no buffer.
    if (info->dwTypeData && info->cch > 0) {
      const size_t n = std::min(it.text.size(), static_cast<size_t>(info->cch - 1));
      std::memcpy(info->dwTypeData, it.text.data(), n);
      info->dwTypeData[n] = '\0';
      info->cch = static_cast<UINT>(n);
    } else {
      info->cch = static_cast<UINT>(it.text.size());
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOA* info) {
  platform::win32::menu_item_ref_t found;
  if (!info || !platform::win32::FindMenuItem(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND, &found))
    return FALSE;
  item_t& it = found.menu->items[found.index];
  // The three states are replaced together: passing only MFS_CHECKED also clears grayed and
  // default.
  if (info->fMask & MIIM_STATE)
    it.flags = (it.flags & ~(MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT)) |
               (info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT));
  if (info->fMask & MIIM_ID) it.id = info->wID;
  if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && info->dwTypeData) it.text = info->dwTypeData;
  platform::win32::TouchMenuBar();
  return TRUE;
}

HMENU GetMenu(HWND window) { return platform::win32::detail::live(window) ? window->menu : nullptr; }

// A null menu removes the bar. The previous menu is only detached, not destroyed.
BOOL SetMenu(HWND window, HMENU menu) {
  if (!platform::win32::detail::live(window) || (menu && !live(menu))) return FALSE;
  if (window->menu == menu) return TRUE;
  if (platform::win32::MenuBarWindow() == window) platform::win32::CloseMenuBar(0);
  // The strip height is measured on both sides of the assignment, since it can depend on the
  // attached menu.
  const int before = platform::win32::detail::menu_strip_height(window);
  window->menu = menu;
  const int after = platform::win32::detail::menu_strip_height(window);
  if (before != after) {
    // The client area keeps its size: the window grows by the bar.
    RECT outer{};
    GetWindowRect(window, &outer);
    // A 640 by 480 window whose strip goes from 0 to 20 becomes 640 by 500, and shrinks back when
    // the menu is removed.
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + after - before,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  platform::win32::TouchMenuBar();
  return TRUE;
}

BOOL DrawMenuBar(HWND window) {
  if (!platform::win32::detail::live(window)) return FALSE;
  // The bar reaches the screen with the next present.
  platform::win32::RepaintMenuBar(window);
  return TRUE;
}

HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
  const auto value = reinterpret_cast<uintptr_t>(name);
  // Only integer resource names are accepted, meaning pointer values from 1 to 0xFFFF; a real
  // string address fails as not found.
  if (!name || (value >> 16) != 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return platform::win32::LoadMenuById(static_cast<int>(value));
}
