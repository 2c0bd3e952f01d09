// A hidden window that holds the keyboard focus for the life of the object,
// as the program's main window does while it is in front.
#pragma once

#include "platform/win32/active_window.h"
#include "platform/win32/window.h"
#include "support/sdl_events.h"

class focused_window_t {
 public:
  focused_window_t() : window_((test_input::hold_video(), platform::win32::CreateGLWindow("input", 64, 64))) {
    platform::win32::TrackActiveWindow();
    if (window_) set_focus(true);
  }
  ~focused_window_t() {
    if (window_ && GetActiveWindow() == window_.get()) set_focus(false);
  }
  focused_window_t(const focused_window_t&) = delete;
  focused_window_t& operator=(const focused_window_t&) = delete;

  HWND get() const { return window_.get(); }
  explicit operator bool() const { return window_ != nullptr; }
  void set_focus(bool focused) {
    test_input::focus(window_->sdl_id, focused);
    test_input::pump();
  }

 private:
  platform::win32::unique_window_t window_;
};
