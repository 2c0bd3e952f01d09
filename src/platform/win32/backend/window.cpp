/*
 * Keeps the list of live window handles and manages the SDL windows behind them. A handle is
 * looked up in the list before it is followed, so a destroyed one gives FALSE or null.
 * make_sdl_window starts video once per SDL window and free_sdl_window stops it again, which keeps
 * SDL's count even. HoldSdlWindow lets a user keep an SDL window beyond its handle: closing then
 * only hides it, and the last ReleaseSdlWindow destroys it. Neither list has a lock.
 */
#include "platform/win32/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/debug_output.h"
#include "platform/win32/backend/window_internal.h"
#include "platform/win32/video.h"

namespace platform::win32 {
namespace detail {

// Live windows, so a stale handle is recognised instead of dereferenced.
std::vector<HWND>& windows() {
  static std::vector<HWND> list;
  return list;
}

// Compares pointers without reading through them, so a handle that was already deleted can be
// passed.
bool live(HWND window) {
  auto& list = windows();
  return window && std::find(list.begin(), list.end(), window) != list.end();
}

SDL_Window* make_sdl_window(const char* title, int width, int height) {
  if (!StartVideo()) return nullptr;
  // SDL reads these attributes while creating the window, so they must be set after video has
  // started and before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  // The device renders into its own back buffer and only copies it to the
  // window, so the window needs neither depth nor stencil.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  await_early_gl_driver();
  SDL_Window* sdl = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  // Without a display SDL takes the EGL display of the first device that
  // initialises one, which the early loading made.
  hand_over_early_gl_driver(VideoHeadless());
  if (!sdl) {
    OutputDebugStringA((std::string("CreateGLWindow: ") + SDL_GetError() + "\n").c_str());
    // Gives back the start made above; for a window that was created, free_sdl_window does this.
    StopVideo();
  }
  return sdl;
}

namespace {

bool g_frame_offset_set = false;
POINT g_frame_offset{};

}  // namespace

// Distance from the frame's outer corner to the SDL window's corner. With a left border of 4 and a
// top border of 30, a frame at 100,100 has its SDL window at 104,130. Callers add it when
// positioning through SDL and subtract it when reading back.
POINT frame_offset(SDL_Window* sdl) {
  if (!sdl) return {0, 0};
  if (g_frame_offset_set) return g_frame_offset;
  // Unknown until the window manager has framed the window: SDL answers 0
  // then, and a position asked for before that is taken as the frame's by
  // the window manager anyway.
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(sdl, &top, &left, nullptr, nullptr) != 0) return {0, 0};
  return {std::max(0, left), std::max(0, top)};
}

namespace {

struct held_surface_t {
  SDL_Window* sdl;
  int holds;
  bool closed;  // its window is gone; free it at the last release
};

std::vector<held_surface_t>& held_surfaces() {
  static std::vector<held_surface_t> held;
  return held;
}

// The result points into the vector, so it holds only until an entry is added or erased.
held_surface_t* find_held(SDL_Window* sdl) {
  for (auto& entry : held_surfaces())
    if (entry.sdl == sdl) return &entry;
  return nullptr;
}

void free_sdl_window(SDL_Window* window) {
  // The window goes first, because giving back the last start shuts the video subsystem down.
  SDL_DestroyWindow(window);
  StopVideo();
}

}  // namespace

void close_sdl_window(SDL_Window* window) {
  if (!window) return;
  if (held_surface_t* held = find_held(window)) {
    // Someone still holds the surface, so it only leaves the screen; the mark tells
    // ReleaseSdlWindow to finish the job.
    SDL_HideWindow(window);
    held->closed = true;
    return;
  }
  free_sdl_window(window);
}

}  // namespace detail

using detail::live;
using detail::windows;

POINT FrameOffset(HWND window) { return live(window) ? detail::frame_offset(window->sdl) : POINT{0, 0}; }

// Null goes back to the borders SDL reports.
void SetFrameOffsetForTesting(const POINT* offset) {
  using namespace detail;
  g_frame_offset_set = offset != nullptr;
  g_frame_offset = offset ? *offset : POINT{0, 0};
}

HWND CreateGLWindow(const char* title, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Window* sdl = detail::make_sdl_window(title, width, height);
  if (!sdl) return nullptr;
  auto record = std::make_unique<HWND__>();
  record->sdl = sdl;
  record->sdl_id = SDL_GetWindowID(sdl);
  // From here the list holds the only pointer, and DestroyGLWindow deletes the record.
  HWND window = record.release();
  windows().push_back(window);
  return window;
}

void DestroyGLWindow(HWND window) {
  if (!live(window)) return;
  auto& list = windows();
  // Unlisted first, so the handle no longer counts as live while its SDL window closes.
  list.erase(std::find(list.begin(), list.end(), window));
  detail::close_sdl_window(window->sdl);
  delete window;
}

void HoldSdlWindow(SDL_Window* sdl) {
  if (!sdl) return;
  if (detail::held_surface_t* held = detail::find_held(sdl)) {
    ++held->holds;
    return;
  }
  detail::held_surfaces().push_back({sdl, 1, false});
}

// Holds are counted: two holds need two releases, and only the second drops the entry. If the
// window was closed meanwhile it is freed then; if not, a later close frees it directly. Releasing
// a window nobody holds does nothing.
void ReleaseSdlWindow(SDL_Window* sdl) {
  auto& held = detail::held_surfaces();
  for (auto it = held.begin(); it != held.end(); ++it) {
    if (it->sdl != sdl) continue;
    if (--it->holds > 0) return;
    // Copied out because the erase ends the entry.
    const bool closed = it->closed;
    held.erase(it);
    if (closed) detail::free_sdl_window(sdl);
    return;
  }
}

SDL_Window* SdlWindow(HWND window) { return live(window) ? window->sdl : nullptr; }

HWND WindowFromSdlId(uint32_t sdl_window_id) {
  for (HWND window : windows())
    if (window->sdl_id == sdl_window_id) return window;
  return nullptr;
}

}  // namespace platform::win32

using platform::win32::SdlWindow;

BOOL GetClientRect(HWND window, RECT* rect) {
  SDL_Window* sdl = SdlWindow(window);
  if (!sdl || !rect) return FALSE;
  int width = 0, height = 0;
  // The menu strip lies inside the SDL window, so it comes off the height: 480 with a strip of 20
  // leaves 460, and a window lower than the strip gives 0.
  SDL_GL_GetDrawableSize(sdl, &width, &height);
  *rect = {0, 0, width, std::max(0, height - platform::win32::detail::menu_strip_height(window))};
  return TRUE;
}

// Returns whether the window was visible before, not whether the call worked, so showing a hidden
// window gives FALSE.
BOOL ShowWindow(HWND window, int command) {
  if (!platform::win32::detail::live(window)) return FALSE;
  SDL_Window* sdl = window->sdl;
  if (!sdl) {
    // A message window only remembers what it was asked.
    const BOOL was_visible = (window->style & 0x10000000u) ? TRUE : FALSE;
    if (command == SW_HIDE)
      window->style &= ~0x10000000u;
    else
      window->style |= 0x10000000u;
    return was_visible;
  }
  BOOL was_visible = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(sdl);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      SDL_MinimizeWindow(sdl);
      break;
    case SW_SHOWMAXIMIZED:
      SDL_ShowWindow(sdl);
      SDL_MaximizeWindow(sdl);
      break;
    case SW_RESTORE:
      SDL_ShowWindow(sdl);
      SDL_RestoreWindow(sdl);
      break;
    default:
      SDL_ShowWindow(sdl);
      break;
  }
  return was_visible;
}

BOOL IsWindowVisible(HWND window) {
  if (!platform::win32::detail::live(window)) return FALSE;
  if (!window->sdl) return (window->style & 0x10000000u) ? TRUE : FALSE;
  return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
}

BOOL IsWindow(HWND window) { return platform::win32::detail::live(window) ? TRUE : FALSE; }
