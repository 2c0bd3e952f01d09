/*
 * Implements window classes and the windows that have a procedure, on top of make_sdl_window.
 * CreateWindowExA copies the class into a new record, lists it and then sends WM_NCCREATE and
 * WM_CREATE; DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it unlists and frees the
 * record. A window made under HWND_MESSAGE has no SDL window, so its rectangle and visibility live
 * in the record alone. Painting is tracked by one needs_paint flag for the whole window.
 * DefWindowProcA turns closing and system commands into calls of these same functions.
 */
#include "platform/win32/window_class.h"

#include <SDL2/SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/win32/active_window.h"
#include "platform/win32/backend/message_queue_internal.h"
#include "platform/win32/backend/window_internal.h"
#include "platform/win32/menus.h"
#include "platform/win32/quit_signals.h"

namespace platform::win32::detail {

// WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Both must be set, so a window with
// only a border gets no strip.
int menu_strip_height(HWND window) {
  return window && window->menu && (window->style & WS_CAPTION) == WS_CAPTION ? kMenuBarHeight : 0;
}

// Counts top-level SDL windows whose procedure could still receive a quit request. It has to run
// again when a window is created or starts to be destroyed, or set_quit_receivers keeps an old
// number.
void count_quit_receivers() {
  int count = 0;
  for (HWND w : windows())
    if (w->sdl && w->procedure && !w->parent && !w->destroying) ++count;
  set_quit_receivers(count);
}

// Screen position of the surface's top left corner, inside the frame. The menu strip belongs to
// the surface, so callers add its height to reach the client area.
bool surface_origin(HWND window, POINT* origin) {
  if (!live(window)) return false;
  if (!window->sdl) {
    *origin = {window->rect.left, window->rect.top};
    return true;
  }
  int x = 0, y = 0;
  SDL_GetWindowPosition(window->sdl, &x, &y);
  *origin = {x, y};
  return true;
}

}  // namespace platform::win32::detail

namespace {

using platform::win32::detail::live;
using platform::win32::detail::menu_strip_height;
using platform::win32::detail::windows;

struct window_class_t {
  std::string name;
  UINT style = 0;
  WNDPROC procedure = nullptr;
};

std::vector<window_class_t>& classes() {
  static std::vector<window_class_t> list;
  return list;
}

// Names match without regard to case. The result points into the vector and may go bad once a
// class is added or removed, which is why windows copy what they need from it.
window_class_t* find_class(LPCSTR name) {
  if (!name) return nullptr;
  for (auto& c : classes())
    if (strcasecmp(c.name.c_str(), name) == 0) return &c;
  return nullptr;
}

bool captioned(HWND window) { return (window->style & WS_CAPTION) == WS_CAPTION; }

// Makes the SDL window follow the style bits the layer can show.
void apply_style(HWND window) {
  if (!window->sdl) return;
  SDL_SetWindowBordered(window->sdl, captioned(window) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(window->sdl, (window->ex_style & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

// The address of a static byte serves as a handle that is unique and not null. No brush object
// lies behind it, so it may only be compared.
HBRUSH__* stock_brush() {
  static char token;
  return reinterpret_cast<HBRUSH__*>(&token);
}

// Works like stock_brush: BeginPaint hands out this same value for any window, and it must not be
// dereferenced.
HDC__* paint_token() {
  static char token;
  return reinterpret_cast<HDC__*>(&token);
}

}  // namespace

HBRUSH GetStockObject(int object) { return object == BLACK_BRUSH ? stock_brush() : nullptr; }

ATOM RegisterClassExA(const WNDCLASSEXA* window_class) {
  if (!window_class || !window_class->lpszClassName || !window_class->lpfnWndProc ||
      window_class->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (find_class(window_class->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  classes().push_back({window_class->lpszClassName, window_class->style, window_class->lpfnWndProc});
  // Atoms of our own classes start where the system's do.
  return static_cast<ATOM>(0xC000 + classes().size() - 1);
}

BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE) {
  window_class_t* c = find_class(class_name);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  for (HWND window : windows()) {
    // A window without a procedure came from no class, so it cannot block the removal.
    if (window->procedure && strcasecmp(window->class_name.c_str(), class_name) == 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  }
  auto& list = classes();
  // Turns the pointer into an iterator: if c is two past the start, the third class goes. The
  // window check above leaves the class list alone, so c still holds.
  list.erase(list.begin() + (c - list.data()));
  return TRUE;
}

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const window_class_t* c = find_class(class_name);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  auto record = std::make_unique<HWND__>();
  record->procedure = c->procedure;
  record->class_name = c->name;
  record->class_style = c->style;
  record->title = title ? title : "";
  // The visible bit is not stored because SDL knows the real state of its windows. The window
  // starts hidden and is shown at the very end, once its procedure has accepted it.
  record->style = style & ~WS_VISIBLE;
  record->ex_style = ex_style;
  record->parent = parent == HWND_MESSAGE ? nullptr : parent;
  // The menu argument has two meanings: a child window's id, or otherwise a menu that
  // DestroyWindow will destroy along with the window.
  if (style & WS_CHILD)
    record->id = reinterpret_cast<intptr_t>(menu);
  else
    record->menu = menu;
  // Each side falls back separately: width 0 with height 300 gives 640 by 300.
  if (width == CW_USEDEFAULT || width <= 0) width = 640;
  if (height == CW_USEDEFAULT || height <= 0) height = 480;
  record->rect = {x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, 0, 0};
  record->rect.right = record->rect.left + width;
  record->rect.bottom = record->rect.top + height;
  if (parent != HWND_MESSAGE) {
    // The SDL window is the outer rectangle: client area plus menu strip.
    // Titles are CP932 in the program; SDL wants UTF-8.
    record->sdl = platform::win32::detail::make_sdl_window(
        platform::win32::detail::title_utf8(record->title).c_str(), width, height);
    // The record is not listed yet and the unique_ptr still owns it, so returning frees it.
    if (!record->sdl) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    record->sdl_id = SDL_GetWindowID(record->sdl);
    if (x == CW_USEDEFAULT) {
      SDL_SetWindowPosition(record->sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
      // The position is the frame's corner, as GetWindowRect reports it.
      const POINT frame = platform::win32::detail::frame_offset(record->sdl);
      SDL_SetWindowPosition(record->sdl, x + frame.x, y + frame.y);
    }
    apply_style(record.get());
  }
  HWND window = record.release();
  // Listed before the first message is sent, because functions called by the procedure during
  // WM_NCCREATE already check the handle with live().
  windows().push_back(window);
  platform::win32::detail::count_quit_receivers();
  // Carries the caller's own arguments, so x may still be CW_USEDEFAULT here and the size may
  // differ from the one chosen above.
  CREATESTRUCTA create{param, instance,   menu,    parent, height, width, y, x, static_cast<LONG>(style),
                       title, class_name, ex_style};
  // A procedure refuses with 0 for WM_NCCREATE or with -1 for WM_CREATE. After the first refusal
  // WM_CREATE is not sent, but DestroyWindow still sends both destroy messages.
  if (!SendMessageA(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
      SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return window;
}

BOOL DestroyWindow(HWND window) {
  // Windows from CreateGLWindow are given no procedure there; DestroyGLWindow is their way out.
  if (!live(window) || !window->procedure) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A procedure may call DestroyWindow again while handling WM_DESTROY. The flag ends that inner
  // call at once, so the messages are not sent twice and the record is not deleted twice.
  if (window->destroying) return TRUE;
  window->destroying = true;
  // Must follow the flag, which takes this window out of the count.
  platform::win32::detail::count_quit_receivers();
  if (window->sdl) SDL_HideWindow(window->sdl);
  // The handle stays listed through both messages, so the procedure can still reach its title,
  // user data and menu.
  SendMessageA(window, WM_DESTROY, 0, 0);
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  platform::win32::detail::forget_window(window);
  // A window's menu goes with it, as the system's does.
  if (window->menu) {
    HMENU menu = window->menu;
    // Cleared first, so the window does not point at a menu being destroyed.
    window->menu = nullptr;
    DestroyMenu(menu);
  }
  auto& list = windows();
  // Searched for only now, since the handlers above may have created or destroyed other windows
  // and moved the entries.
  list.erase(std::find(list.begin(), list.end(), window));
  // If the SDL window is held, it stays allocated but hidden after the record is gone.
  platform::win32::detail::close_sdl_window(window->sdl);
  delete window;
  return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!live(window)) return 0;
  switch (message) {
    case WM_NCCREATE:
      // The 0 given for unhandled messages would make CreateWindowExA fail.
      return TRUE;
    case WM_CLOSE:
      // The record may be deleted when this returns, so nothing may read the window afterwards.
      DestroyWindow(window);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Draws nothing; the pair is there because BeginPaint clears needs_paint, without which
      // UpdateWindow would keep sending WM_PAINT.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command: 0xF063 is handled as SC_CLOSE, which is
      // 0xF060.
      switch (wparam & 0xFFF0) {
        case SC_CLOSE:
          // Sent as a message rather than destroying directly, so the window's procedure can
          // decline to close.
          SendMessageA(window, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(window, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(window, SW_RESTORE);
          break;
        case SC_KEYMENU:
        case SC_MOUSEMENU:
          // The key messages below put the pressed letter or digit in lparam for Alt with a key,
          // and 0 for F10 or Alt alone.
          platform::win32::detail::open_menu_bar(window, static_cast<int>(lparam));
          break;
        default:
          break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 of lparam says Alt was held. F10 counts as a system key without Alt, so its branch
      // does not test the bit.
      if (wparam == 0x73 /* VK_F4 */ && (lparam & (1 << 29))) {
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wparam == 0x79 /* VK_F10 */) {
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      } else if ((lparam & (1 << 29)) &&
                 ((wparam >= 'A' && wparam <= 'Z') || (wparam >= '0' && wparam <= '9'))) {
        // Alt with a title's mnemonic opens that title's popup.
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wparam));
      }
      return 0;
    case WM_SYSKEYUP:
      // Alt pressed and released alone opens the menu bar.
      if (wparam == 0x12 /* VK_MENU */ && platform::win32::detail::alt_pressed_alone())
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_GETTEXTLENGTH:
      // Counts the title's bytes, not its characters, and leaves out the terminating zero.
      return static_cast<LRESULT>(window->title.size());
    case WM_SETTEXT:
      return SetWindowTextA(window, reinterpret_cast<LPCSTR>(lparam));
    case WM_GETTEXT:
      return GetWindowTextA(window, reinterpret_cast<LPSTR>(lparam), static_cast<int>(wparam));
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return procedure ? procedure(window, message, wparam, lparam) : 0;
}

// A returned 0 may be a real value, such as a zero id, or a failure; the last error is set only
// for a failure.
LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  if (!live(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_ID:
      return window->id;
    case GWL_STYLE: {
      DWORD style = window->style;
      // Visibility and minimising can change through SDL without touching the record, so both bits
      // are looked up at each read.
      if (IsWindowVisible(window)) style |= WS_VISIBLE;
      if (IsIconic(window)) style |= WS_MINIMIZE;
      return static_cast<LONG_PTR>(style);
    }
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(window->ex_style);
    case GWLP_USERDATA:
      return window->user_data;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  if (!live(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Read before the change, as it is the return value. For GWL_STYLE it includes the visible and
  // minimised bits, although writing them back has no effect on an SDL window.
  const LONG_PTR old = GetWindowLongPtrA(window, index);
  switch (index) {
    case GWLP_WNDPROC:
      window->procedure = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_ID:
      window->id = value;
      break;
    case GWL_STYLE: {
      // Visibility is changed by ShowWindow, never by a style write.
      window->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE);
      apply_style(window);
      break;
    }
    case GWL_EXSTYLE:
      window->ex_style = static_cast<DWORD>(value);
      apply_style(window);
      break;
    case GWLP_USERDATA:
      window->user_data = value;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

LONG GetWindowLongA(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrA(window, index)); }
LONG SetWindowLongA(HWND window, int index, LONG value) {
  // Style words are bit sets, so they pass through DWORD to widen with zeros. WS_POPUP,
  // 0x80000000, would otherwise become negative; other indexes keep their sign.
  if (index == GWL_STYLE || index == GWL_EXSTYLE)
    return static_cast<LONG>(
        SetWindowLongPtrA(window, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
  return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  // Emptied before the handle is checked, so a stale handle still leaves the caller a valid empty
  // string.
  text[0] = '\0';
  if (!live(window)) return 0;
  // One byte is kept for the terminator: a 10-byte title in a buffer of 8 copies 7 bytes and
  // returns 7.
  const size_t n = std::min(window->title.size(), static_cast<size_t>(size - 1));
  std::memcpy(text, window->title.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!live(window)) return FALSE;
  window->title = text ? text : "";
  // Titles are CP932 in the program; SDL wants UTF-8.
  if (window->sdl)
    SDL_SetWindowTitle(window->sdl, platform::win32::detail::title_utf8(window->title).c_str());
  return TRUE;
}

int GetClassNameA(HWND window, LPSTR name, int size) {
  // A stale handle leaves the buffer untouched here, unlike in GetWindowTextA.
  if (!name || size <= 0 || !live(window)) return 0;
  const size_t n = std::min(window->class_name.size(), static_cast<size_t>(size - 1));
  std::memcpy(name, window->class_name.data(), n);
  name[n] = '\0';
  return static_cast<int>(n);
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!live(window) || !rect) return FALSE;
  if (!window->sdl) {
    *rect = window->rect;
    return TRUE;
  }
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window->sdl, &x, &y);
  SDL_GetWindowSize(window->sdl, &w, &h);
  // Only the corner moves out to the frame; the size stays that of the SDL window. SDL position
  // 104,130 with an offset of 4,30 and a size of 640 by 480 gives 100,100,740,580. SetWindowPos
  // adds the same offset, so a rectangle read here can be passed back to it.
  const POINT frame = platform::win32::detail::frame_offset(window->sdl);
  x -= frame.x;
  y -= frame.y;
  *rect = {x, y, x + w, y + h};
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  if (!live(window)) return FALSE;
  // The topmost bit is the only stacking order kept; other values of insert_after leave it as it
  // was.
  if (!(flags & SWP_NOZORDER)) {
    if (insert_after == HWND_TOPMOST) window->ex_style |= WS_EX_TOPMOST;
    if (insert_after == HWND_NOTOPMOST) window->ex_style &= ~WS_EX_TOPMOST;
    apply_style(window);
  }
  if (!(flags & SWP_NOMOVE)) {
    // The right and bottom edges come from the old size, so a move keeps it: 0,0,640,480 moved to
    // 10,20 becomes 10,20,650,500.
    window->rect = {x, y, x + (window->rect.right - window->rect.left),
                    y + (window->rect.bottom - window->rect.top)};
    if (window->sdl) {
      const POINT frame = platform::win32::detail::frame_offset(window->sdl);
      SDL_SetWindowPosition(window->sdl, x + frame.x, y + frame.y);
    }
  }
  // A size that is not positive is skipped without failing the call, and a move made above stands.
  if (!(flags & SWP_NOSIZE) && width > 0 && height > 0) {
    window->rect.right = window->rect.left + width;
    window->rect.bottom = window->rect.top + height;
    if (window->sdl) SDL_SetWindowSize(window->sdl, width, height);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  if (flags & SWP_FRAMECHANGED) apply_style(window);
  if (!(flags & SWP_NOREDRAW)) window->needs_paint = true;
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // SWP_NOZORDER makes the null insert_after irrelevant.
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// Border and caption are left out because window sizes here do not include them. With a strip of
// 20, a client of 0,0,640,480 gets top -20, so the window is 500 high and GetClientRect gives 480
// back.
BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL menu, DWORD) {
  if (!rect) return FALSE;
  if (menu) rect->top -= platform::win32::kMenuBarHeight;
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  POINT origin{};
  if (!point || !platform::win32::detail::surface_origin(window, &origin)) return FALSE;
  point->x += origin.x;
  // Client coordinates begin below the menu strip: with the surface at 100,100 and a strip of 20,
  // client point 5,5 is 105,125 on the screen.
  point->y += origin.y + menu_strip_height(window);
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  POINT origin{};
  if (!point || !platform::win32::detail::surface_origin(window, &origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y + menu_strip_height(window);
  return TRUE;
}

BOOL IsIconic(HWND window) {
  return live(window) && window->sdl && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) ? TRUE
                                                                                                 : FALSE;
}

BOOL IsZoomed(HWND window) {
  return live(window) && window->sdl && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) ? TRUE
                                                                                                 : FALSE;
}

BOOL UpdateWindow(HWND window) {
  if (!live(window)) return FALSE;
  // The flag is left to BeginPaint or ValidateRect. A procedure that calls neither gets WM_PAINT
  // again at the next UpdateWindow.
  if (window->needs_paint) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}

// The rectangle is ignored and the whole window is marked. A null window marks all listed windows.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  if (!window) {
    for (HWND w : windows()) w->needs_paint = true;
    return TRUE;
  }
  if (!live(window)) return FALSE;
  window->needs_paint = true;
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
  if (!live(window)) return FALSE;
  window->needs_paint = false;
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!live(window) || !paint) return nullptr;
  std::memset(paint, 0, sizeof(*paint));
  paint->hdc = paint_token();
  // No partial region is recorded, so the whole client area is reported as needing paint.
  GetClientRect(window, &paint->rcPaint);
  window->needs_paint = false;
  return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) { return live(window) ? TRUE : FALSE; }

BOOL SetForegroundWindow(HWND window) {
  if (!live(window) || !window->sdl) return FALSE;
  SDL_RaiseWindow(window->sdl);
  return TRUE;
}

HWND SetActiveWindow(HWND window) {
  // Read before raising the window, which can change the answer; it is returned even if the new
  // window is refused.
  HWND previous = GetActiveWindow();
  SetForegroundWindow(window);
  return previous;
}

HWND SetFocus(HWND window) {
  HWND previous = GetFocus();
  if (live(window) && window->sdl) SDL_SetWindowInputFocus(window->sdl);
  return previous;
}

BOOL BringWindowToTop(HWND window) { return SetForegroundWindow(window); }

// Returns whether the window was disabled before, so FALSE is also the normal answer for an
// enabled one. Only the record changes; SDL is not told.
BOOL EnableWindow(HWND window, BOOL enable) {
  if (!live(window)) return FALSE;
  const BOOL was_disabled = window->enabled ? FALSE : TRUE;
  window->enabled = enable != FALSE;
  return was_disabled;
}

BOOL IsWindowEnabled(HWND window) { return live(window) && window->enabled ? TRUE : FALSE; }

// A null argument matches anything. Class names ignore case, while titles must match exactly.
HWND FindWindowA(LPCSTR class_name, LPCSTR title) {
  for (HWND window : windows()) {
    if (!window->procedure || window->destroying) continue;
    if (class_name && strcasecmp(window->class_name.c_str(), class_name) != 0) continue;
    if (title && window->title != title) continue;
    return window;
  }
  return nullptr;
}

HWND GetParent(HWND window) { return live(window) ? window->parent : nullptr; }

namespace platform::win32 {

void ResetWindowSystem() {
  // Destroy from the newest so owned windows go before their owners.
  for (;;) {
    // The search starts over each round, because DestroyWindow runs procedures that can change the
    // list. Windows without a procedure are passed over and stay.
    auto& list = detail::windows();
    auto it = std::find_if(list.rbegin(), list.rend(), [](HWND w) { return w->procedure != nullptr; });
    if (it == list.rend()) break;
    HWND window = *it;
    // DestroyWindow returns at once for such a window and leaves it listed, so it is unlisted
    // here; otherwise the loop would find it forever.
    if (window->destroying) {
      // The base of a reverse iterator lies one past its element, so it is advanced once to erase
      // the element itself.
      list.erase(std::next(it).base());
      detail::count_quit_receivers();
      continue;
    }
    DestroyWindow(window);
  }
  classes().clear();
  detail::clear_queue();
}

}  // namespace platform::win32
