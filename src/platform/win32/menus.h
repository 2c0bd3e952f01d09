// Menus: menu bars and popups as records behind HMENU, with the system's
// item calls (by command id, searching submenus, or by position), and menu
// resources registered by id. A window's menu bar is drawn by the layer
// itself (see menu_bar.h): above the client area of a captioned window, over
// the top edge of a borderless one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/win32/window_class.h"

// Item flags of AppendMenuA/InsertMenuA/ModifyMenuA and the item calls.
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_MENUBARBREAK = 0x00000020;
constexpr UINT MF_MENUBREAK = 0x00000040;
constexpr UINT MF_HILITE = 0x00000080;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_DEFAULT = 0x00001000;

// MENUITEMINFOA.
constexpr UINT MIIM_STATE = 0x00000001;
constexpr UINT MIIM_ID = 0x00000002;
constexpr UINT MIIM_SUBMENU = 0x00000004;
constexpr UINT MIIM_TYPE = 0x00000010;
constexpr UINT MIIM_STRING = 0x00000040;
constexpr UINT MIIM_FTYPE = 0x00000100;
constexpr UINT MFT_STRING = 0x00000000;
constexpr UINT MFT_SEPARATOR = 0x00000800;
constexpr UINT MFS_ENABLED = 0x00000000;
constexpr UINT MFS_GRAYED = 0x00000003;
constexpr UINT MFS_DISABLED = 0x00000003;
constexpr UINT MFS_CHECKED = 0x00000008;
constexpr UINT MFS_DEFAULT = 0x00001000;

struct MENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  void* hbmpChecked;
  void* hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;
  UINT cch;
  void* hbmpItem;
};

// TrackPopupMenu.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// The record behind an HMENU.
struct HMENU__ {
  struct item_t {
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP, MF_DEFAULT
    UINT id = 0;
    HMENU__* popup = nullptr;
    std::string text;  // code page 932; "&" marks the mnemonic, "\t" starts the key text
  };
  std::vector<item_t> items;
  bool bar = false;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its popups.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// With MF_POPUP, `id` is the popup's HMENU, which the menu then owns.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
// DeleteMenu destroys a popup item's menu; RemoveMenu keeps it.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Previous state (MF_GRAYED | MF_DISABLED bits), or (DWORD)-1 when absent.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable);
// Previous MF_CHECKED bit, or (DWORD)-1 when absent.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// The item's flags; for a popup the item count in the high byte. (UINT)-1
// when absent.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
// (UINT)-1 for a popup item or a bad position.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOA* info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOA* info);

HMENU GetMenu(HWND window);
// Attaches the bar (null detaches it); a captioned window grows or shrinks
// by the bar's height so the client area keeps its size, as with a system
// menu bar. Sends no message.
BOOL SetMenu(HWND window, HMENU menu);
// Marks the bar for redrawing.
BOOL DrawMenuBar(HWND window);

// Shows `menu` as a pop-up at the screen point (x, y), placed by the TPM_
// alignment flags, for `window`, and returns once an item is chosen or the
// menu is dismissed. The window gets WM_ENTERMENULOOP (TRUE), WM_INITMENUPOPUP
// and WM_EXITMENULOOP (TRUE) unless TPM_NONOTIFY. With TPM_RETURNCMD the chosen
// command is returned (0 when none) and nothing is posted; otherwise a chosen
// command is posted as WM_COMMAND and the result is TRUE. FALSE for a menu or
// window that does not exist. Who chooses is the pop-up driver when one is
// set; else a shown window on the display gets the pop-up drawn over it and
// the call runs its own message loop (sending WM_ENTERIDLE with MSGF_MENU
// whenever it waits) until the player chooses or dismisses it; a window off
// the display dismisses it at once. A WM_QUIT met meanwhile dismisses it and
// is posted again.
constexpr WPARAM MSGF_MENU = 2;
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect);

// Menus from resources: the menu registered for the id (MAKEINTRESOURCEA),
// built anew for each load. Null with ERROR_RESOURCE_NAME_NOT_FOUND.
constexpr LONG ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);

namespace platform::win32 {

// A menu resource as data: popups nest through `children`.
struct menu_template_item_t {
  UINT flags = MF_STRING;
  UINT id = 0;
  std::string text;
  std::vector<menu_template_item_t> children;  // non-empty or MF_POPUP: a popup
};

void RegisterMenuResource(int id, std::vector<menu_template_item_t> items);
HMENU LoadMenuById(int id);

// Who answers a pop-up menu: the driver gets the menu, the TPM_ flags, the
// screen point and the owner, and returns the command chosen (0: dismissed).
// Only an enabled command item of the menu or its submenus counts. Without a
// driver the layer shows the pop-up itself (TrackPopupMenu).
struct popup_request_t {
  HMENU menu = nullptr;
  UINT flags = 0;
  POINT at{};
  HWND owner = nullptr;
};
using popup_menu_driver_t = std::function<UINT(const popup_request_t& request)>;
void SetPopupMenuDriver(popup_menu_driver_t driver);

// Where an item id or position lies: the menu holding it and its index.
struct menu_item_ref_t {
  HMENU menu = nullptr;
  size_t index = 0;
};
// By command, the first match in depth-first order; by position, in `menu`.
bool FindMenuItem(HMENU menu, UINT item, UINT flags, menu_item_ref_t* found);

// The text before the tab, without "&" marks, and the mnemonic (upper case
// ASCII, 0 when none).
std::string MenuLabel(const std::string& text);
std::string MenuKeyText(const std::string& text);
char MenuMnemonic(const std::string& text);

}  // namespace platform::win32
