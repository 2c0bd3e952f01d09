// What the movie player serves the window procedure: whether a movie plays,
// stopping it, repainting its picture and its event message. Not wired yet:
// null slots read as "no movie" (the frame asks the player itself).
#pragma once

#include "platform/base/win_types.h"
#include "platform/win32/window_class.h"

struct movie_window_hooks_t {
  bool (*playing)();
  void (*stop)();
  void (*repaint)(HDC dc);
  void (*events)();
};

// The one table, filled by the shell's wiring when the window drives movies.
inline movie_window_hooks_t& MovieWindowHooks() {
  static constinit movie_window_hooks_t table{};
  return table;
}
