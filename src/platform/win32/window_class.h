// Window classes, windows with procedures, and the message queue of the
// program's one window thread. Windows are records behind HWND (see
// window.h); a window with a visible style has an SDL window, a window made
// hidden and never shown (a message window) needs no display at all.
//
// The queue holds posted messages in order; SendMessageA calls the window's
// procedure directly. Input arrives as SDL events through the event pump and
// is turned into the window messages the procedures expect (keys, characters,
// mouse, activation, size, move, close), and timers and raw input join the
// same queue.
#pragma once

#include <cstdint>

#include "platform/base/threads.h"
#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using ATOM = WORD;

struct HRAWINPUT__;
struct HDC__;
using HDC = HDC__*;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

// Extended window styles.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Get/SetWindowLongPtrA indices.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// The stock black brush (the only background the program asks for).
constexpr int BLACK_BRUSH = 4;
HBRUSH GetStockObject(int object);

// Classes. A class name is registered once; registering it again fails
// with ERROR_CLASS_ALREADY_EXISTS. Unregistering fails while a window of the
// class exists.
constexpr LONG ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr LONG ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr LONG ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr LONG ERROR_INVALID_WINDOW_HANDLE = 1400;
ATOM RegisterClassExA(const WNDCLASSEXA* window_class);
BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE instance);

// Creates a window of a registered class: WM_NCCREATE, WM_CREATE (lParam the
// CREATESTRUCTA; -1 from WM_CREATE destroys it and returns null), then, for
// WS_VISIBLE, shows it. x/y/width/height are the outer rectangle in screen
// coordinates; CW_USEDEFAULT centres it. A window without WS_VISIBLE and
// without WS_CHILD/WS_POPUP whose parent is HWND_MESSAGE is a message window.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(-3);
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY then WM_NCDESTROY, drops the window's queued messages and
// timers, frees the record. FALSE for an unknown window.
BOOL DestroyWindow(HWND window);
// The system's default handling: WM_CLOSE destroys the window, WM_SYSCOMMAND
// SC_CLOSE sends WM_CLOSE, SC_MINIMIZE/SC_RESTORE/SC_MAXIMIZE act on the
// window, WM_SYSKEYDOWN F4 sends SC_CLOSE, F10 and Alt open the menu bar;
// WM_NCHITTEST answers HTCLIENT; everything else returns 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Messages. SendMessageA calls the procedure at once and returns its result
// (0 for an unknown window). PostMessageA queues; a null window posts a
// thread message (MSG::hwnd null). PostQuitMessage queues WM_QUIT, which
// GetMessageA/PeekMessageA hand out after every message posted before it.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
// Pumps SDL events and due timers, then takes the first queued message for
// `window` (null: any) whose number lies in [first, last] (both 0: any).
// PeekMessageA returns at once; GetMessageA waits, returning 0 for WM_QUIT
// and -1 for an invalid window. A WM_PAINT comes only when the queue holds
// nothing else for the window and the window was invalidated.
BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove);
BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last);
// Keys: posts WM_CHAR (WM_SYSCHAR with Alt) for a WM_KEYDOWN/WM_SYSKEYDOWN
// whose text SDL reported. Returns TRUE when it posted.
BOOL TranslateMessage(const MSG* message);
// Calls the procedure of the message's window (a WM_TIMER with a procedure in
// lParam calls that instead). Returns the procedure's result.
LRESULT DispatchMessageA(const MSG* message);
// Waits until a message, an SDL event or a timer is due.
BOOL WaitMessage();
DWORD GetMessageTime();
// The pointer's screen position when the message last retrieved was made:
// x in the low word, y in the high word, both signed.
DWORD GetMessagePos();

// Window data.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
int GetWindowTextA(HWND window, LPSTR text, int size);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetClassNameA(HWND window, LPSTR name, int size);

// Geometry. The outer rectangle is the frame the style implies around the
// client area; the menu bar, when attached, lies between frame and client.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL UpdateWindow(HWND window);
// A null window invalidates every window.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);

// Painting validates the window; the device context is a token (the picture
// is drawn by the graphics device, not through it).
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Focus and finding windows.
BOOL SetForegroundWindow(HWND window);
HWND SetActiveWindow(HWND window);
HWND SetFocus(HWND window);
BOOL BringWindowToTop(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// Finds a window of this process by class and title (null matches any).
HWND FindWindowA(LPCSTR class_name, LPCSTR title);
HWND GetParent(HWND window);

namespace platform::win32 {

// The display server draws the caption and borders outside the SDL window, so
// a window's outer rectangle is the SDL window: the client area plus the menu
// bar the layer draws above it when a menu is attached.
constexpr int kMenuBarHeight = 20;

// Starts turning SDL events into window messages (the first queue call does
// it too).
void StartMessageTranslation();
// The raw input sink the program installs (SetRawInputSink): posts WM_INPUT
// (RIM_INPUT, packet) to the target, else to the window of the event, else
// to the focused window.
void RawInputToWindow(void* context, HWND target, uint32_t sdl_window_id, HRAWINPUT__* packet);

// Drops every window, class and queued message (tests start clean).
void ResetWindowSystem();
// Number of queued messages (tests).
size_t QueuedMessageCount();

}  // namespace platform::win32
