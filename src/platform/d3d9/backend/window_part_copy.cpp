/*
 * Finds out once whether the current GLX context can copy a part of its back buffer to the window,
 * then does such copies on the display and drawable noted at that time.
 */
#include "platform/d3d9/backend/window_part_copy.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstring>

namespace platform::d3d9 {

bool window_part_copy_t::available(SDL_Window* window) {
  if (checked_) return available_;
  // Set before the checks, so a failure is remembered too: a first call without a current context
  // settles the answer as false.
  checked_ = true;
  // Only an X11 window has a GLX context to ask; the offscreen driver's
  // contexts are EGL's.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window || !driver || std::strcmp(driver, "x11") != 0) return false;
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (!display || !drawable) return false;
  if (!epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer")) return false;
  display_ = display;
  drawable_ = drawable;
  available_ = true;
  return true;
}

void window_part_copy_t::copy(int x, int y, int width, int height) {
  if (!available_ || width <= 0 || height <= 0) return;
  glXCopySubBufferMESA(static_cast<Display*>(display_), static_cast<GLXDrawable>(drawable_), x, y, width,
                       height);
}

}  // namespace platform::d3d9
