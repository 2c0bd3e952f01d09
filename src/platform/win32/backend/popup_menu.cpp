// TrackPopupMenu: the pop-up's notifications and its answer, from the
// pop-up driver or from the player through the drawn pop-up and its own
// message loop.
#include <utility>

#include "platform/base/last_error.h"
#include "platform/win32/backend/window_internal.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/menus.h"
#include "platform/win32/messages.h"

namespace {

platform::win32::popup_menu_driver_t& driver() {
  static platform::win32::popup_menu_driver_t d;
  return d;
}

// Only what the player could have chosen: an enabled command item somewhere
// under the pop-up (a driver may answer anything).
bool choosable(HMENU menu, UINT command) {
  if (command == 0) return false;
  platform::win32::menu_item_ref_t found;
  if (!platform::win32::FindMenuItem(menu, command, MF_BYCOMMAND, &found)) return false;
  const HMENU__::item_t& item = found.menu->items[found.index];
  return !item.popup && !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
}

// Shows the pop-up over the window and runs messages until it closes, as
// the system's menu loop does: input goes to the pop-up (the queue hands it
// there while it is open), everything else is dispatched, so the window
// still paints and its timers run.
UINT run_popup(HMENU menu, UINT flags, POINT at, HWND window) {
  POINT origin{};
  if (!platform::win32::detail::surface_origin(window, &origin)) return 0;
  platform::win32::CloseMenuBar(0);  // one menu open at a time
  if (!platform::win32::OpenPopupMenu(window, menu, flags, {at.x - origin.x, at.y - origin.y})) return 0;
  bool quit = false;
  WPARAM quit_code = 0;
  auto open = [&] {
    return platform::win32::PopupMenuOpen() && platform::win32::MenuBarWindow() == window &&
           platform::win32::detail::live(window) && IsMenu(menu);
  };
  while (open()) {
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        quit = true;
        quit_code = m.wParam;
        break;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
      continue;
    }
    SendMessageA(window, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(window));
    if (open()) WaitMessage();
  }
  if (platform::win32::PopupMenuOpen()) platform::win32::CloseMenuBar(0);
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
  return platform::win32::PopupMenuChoice();
}

bool on_display(HWND window) { return platform::win32::SdlWindow(window) && IsWindowVisible(window); }

}  // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND window, const RECT*) {
  if (!IsMenu(menu) || !platform::win32::detail::live(window)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool notify = !(flags & TPM_NONOTIFY);
  if (notify) {
    SendMessageA(window, WM_ENTERMENULOOP, TRUE, 0);
    // The procedure may fill or change the pop-up now, as the load items are.
    if (IsMenu(menu)) SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  UINT command = 0;
  if (IsMenu(menu) && driver()) {
    command = driver()({menu, flags, {x, y}, window});
  } else if (IsMenu(menu) && platform::win32::detail::live(window) && on_display(window)) {
    command = run_popup(menu, flags, {x, y}, window);
  }
  if (!IsMenu(menu) || !choosable(menu, command)) command = 0;
  const bool live = platform::win32::detail::live(window);
  if (notify && live) SendMessageA(window, WM_EXITMENULOOP, TRUE, 0);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  if (command && live) PostMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  return TRUE;
}

namespace platform::win32 {

void SetPopupMenuDriver(popup_menu_driver_t d) { driver() = std::move(d); }

}  // namespace platform::win32
