// The window the graphics device presents into: a window record over an SDL
// window with an OpenGL surface, reached through HWND. Only the calls the
// device needs live here; the window procedure and the message loop build on
// this record.
#pragma once

#include <memory>
#include <string>

#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"

struct SDL_Window;
struct HMENU__;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The window record behind an HWND. Windows made by CreateWindowExA carry a
// class, a procedure and the state the window calls read; a message window
// has no SDL window.
struct HWND__ {
  SDL_Window* sdl = nullptr;
  uint32_t sdl_id = 0;
  WNDPROC procedure = nullptr;
  std::string class_name;
  std::string title;
  uint32_t class_style = 0;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  HMENU__* menu = nullptr;
  HWND__* parent = nullptr;
  intptr_t user_data = 0;
  intptr_t id = 0;
  // The outer rectangle while the window has no SDL window (or is hidden).
  RECT rect{};
  bool enabled = true;
  bool needs_paint = false;
  // Counts the times the system may have lost what the window showed
  // (exposed, resized, shown again): a picture kept there must be put back.
  uint32_t exposures = 0;
  bool destroying = false;
};

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// The client area, origin (0, 0); FALSE for a null or closed window.
BOOL GetClientRect(HWND window, RECT* rect);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsWindow(HWND window);

namespace platform::win32 {

// Creates a hidden window with an OpenGL surface whose client area is
// width x height; null (and a logged error) when SDL's video cannot start.
// SDL's video subsystem is initialised here and released with the last window.
HWND CreateGLWindow(const char* title, int width, int height);
// Closes the window; the record is freed.
void DestroyGLWindow(HWND window);
// The SDL window behind a handle, or null.
SDL_Window* SdlWindow(HWND window);
// The handle of an SDL window made here, or null.
HWND WindowFromSdlId(uint32_t sdl_window_id);
// A GL context made on a window's surface needs that surface for every call,
// even after the window itself is destroyed (a Direct3D device outlives its
// window). While held, destroying the window only hides the surface; the last
// release frees it.
void HoldSdlWindow(SDL_Window* sdl);
void ReleaseSdlWindow(SDL_Window* sdl);

// The frame a window manager draws round a window. A window's rectangle
// (GetWindowRect, SetWindowPos, CreateWindowExA) is placed by the frame's
// top left corner, as the system's is, so a saved rectangle comes back where
// it was; the SDL window (menu strip and client area) lies this far right of
// and below that corner. A test may set the offset (null: ask SDL again).
POINT FrameOffset(HWND window);
void SetFrameOffsetForTesting(const POINT* offset);

struct window_deleter_t {
  void operator()(HWND window) const { DestroyGLWindow(window); }
};
using unique_window_t = std::unique_ptr<HWND__, window_deleter_t>;

}  // namespace platform::win32
