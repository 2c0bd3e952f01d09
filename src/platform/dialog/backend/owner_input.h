// A modal box and its owner: while the box runs, the owner (a window of the
// program, not another box) is disabled and takes no keyboard or mouse input.
// What the user pressed at it meanwhile is read and dropped before it is
// enabled again, so no key or click reaches the game once the box is gone.
#pragma once

#include "platform/win32/window_class.h"

namespace platform::dialog {

class owner_input_pause_t {
 public:
  explicit owner_input_pause_t(HWND owner);
  ~owner_input_pause_t();
  owner_input_pause_t(const owner_input_pause_t&) = delete;
  owner_input_pause_t& operator=(const owner_input_pause_t&) = delete;

 private:
  HWND owner_ = nullptr;  // the window disabled here, or null
};

}  // namespace platform::dialog
