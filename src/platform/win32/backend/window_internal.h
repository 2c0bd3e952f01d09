// Shared inside the window layer: the list of live windows and the SDL
// window each of them may own.
#pragma once

#include <vector>

#include "platform/win32/window.h"

namespace platform::win32::detail {

// Every live window, in creation order.
std::vector<HWND>& windows();
bool live(HWND window);

// Starts SDL's video (reference counted) and makes a hidden, resizable-off
// OpenGL window of the given client size; null with a logged error.
SDL_Window* make_sdl_window(const char* title, int width, int height);
// Waits for the driver loading that start-up began early (early_gl_driver.h)
// before a window loads the GL library.
void await_early_gl_driver();
// Once the window has its GL library (or start-up has ended): `shared` when
// SDL's video runs without a display, whose GL library takes the same EGL
// display the early loading initialised, which is then left to SDL;
// otherwise that display is let go.
void hand_over_early_gl_driver(bool shared);
// How far right of and below its frame's corner the SDL window lies.
POINT frame_offset(SDL_Window* sdl);
// Closes the SDL window and releases the video reference.
void close_sdl_window(SDL_Window* window);

// Height of the menu strip above the client area: the menu bar is drawn
// there while a menu is attached to a captioned window.
int menu_strip_height(HWND window);
// Counts the windows that can take a quit request (quit_signals.h).
void count_quit_receivers();
// Where the SDL window (menu strip and client area) lies on the screen; the
// outer rectangle's corner for a window without one. False when not live.
bool surface_origin(HWND window, POINT* origin);

}  // namespace platform::win32::detail
