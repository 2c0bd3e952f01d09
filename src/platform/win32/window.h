// The window the graphics device presents into: a window record over an SDL
// window with an OpenGL surface, reached through HWND. Only the calls the
// device needs live here; the window procedure and the message loop build on
// this record.
#pragma once

#include <memory>

#include "platform/win_rect.h"
#include "platform/win_types.h"

struct SDL_Window;

// The window record behind an HWND.
struct HWND__ {
  SDL_Window* sdl = nullptr;
  uint32_t sdl_id = 0;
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

struct window_deleter_t {
  void operator()(HWND window) const { DestroyGLWindow(window); }
};
using unique_window_t = std::unique_ptr<HWND__, window_deleter_t>;

}  // namespace platform::win32
