/*
 * Creates and destroys OpenGL windows over SDL and answers basic window calls on their handles.
 * CreateGLWindow enters each new record in one list, and DestroyGLWindow takes it out before
 * freeing it. The calls that take a handle look it up there first, so a null or closed one yields
 * null or FALSE, or is ignored. The list has no lock.
 */
#include "platform/win32/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/debug_output.h"

namespace platform::win32 {
namespace {

// Live windows, so a stale handle is recognised instead of dereferenced.
std::vector<HWND>& windows() {
  static std::vector<HWND> list;
  return list;
}

// Compares addresses only, so a handle whose record is already freed is never read.
bool live(HWND window) {
  auto& list = windows();
  return window && std::find(list.begin(), list.end(), window) != list.end();
}

}  // namespace

// Returns null for a size of zero or less, before SDL is touched. Each success keeps one reference
// on SDL's video, which DestroyGLWindow gives back.
HWND CreateGLWindow(const char* title, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    OutputDebugStringA((std::string("CreateGLWindow: SDL video: ") + SDL_GetError() + "\n").c_str());
    return nullptr;
  }
  // SDL reads these attributes when it creates an OpenGL window, so they must be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  // The device renders into its own back buffer and only copies it to the
  // window, so the window needs neither depth nor stencil.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* sdl = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!sdl) {
    OutputDebugStringA((std::string("CreateGLWindow: ") + SDL_GetError() + "\n").c_str());
    // Balances the SDL_InitSubSystem above, since no window will exist to release it later.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  auto record = std::make_unique<HWND__>();
  record->sdl = sdl;
  record->sdl_id = SDL_GetWindowID(sdl);
  HWND window = record.release();
  windows().push_back(window);
  return window;
}

void DestroyGLWindow(HWND window) {
  if (!live(window)) return;
  auto& list = windows();
  // The live check guarantees that find succeeds; erasing end() would be undefined.
  list.erase(std::find(list.begin(), list.end(), window));
  SDL_DestroyWindow(window->sdl);
  delete window;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
  SDL_GL_GetDrawableSize(sdl, &width, &height);
  *rect = {0, 0, width, height};
  return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
  SDL_Window* sdl = SdlWindow(window);
  if (!sdl) return FALSE;
  // Read before the switch, because the commands change this flag.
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
    // SW_SHOW, SW_SHOWNORMAL, SW_SHOWNOACTIVATE and unknown commands alike simply show the window.
    default:
      SDL_ShowWindow(sdl);
      break;
  }
  return was_visible;
}

BOOL IsWindowVisible(HWND window) {
  SDL_Window* sdl = SdlWindow(window);
  return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
}

BOOL IsWindow(HWND window) { return SdlWindow(window) ? TRUE : FALSE; }
