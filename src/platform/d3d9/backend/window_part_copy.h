// Copying a part of the window's back buffer to what the window shows, where
// the window system can (GLX_MESA_copy_sub_buffer on X11): a frame that
// changed a small area updates only that area, and the rest of the shown
// picture stays as the window system keeps it.
#pragma once

struct SDL_Window;

namespace platform::d3d9 {

class window_part_copy_t {
 public:
  // Whether the current GL context of `window` can copy parts.
  bool available(SDL_Window* window);
  // Copies the rectangle (window pixels, rows bottom-up as GL counts them)
  // of the current context's back buffer to the window; the GL commands
  // before it are flushed first.
  void copy(int x, int y, int width, int height);

 private:
  bool checked_ = false;
  bool available_ = false;
  void* display_ = nullptr;  // Display*
  unsigned long drawable_ = 0;
};

}  // namespace platform::d3d9
