// The frame-rate overlay toggled with Shift+I: frames per second over the
// last counting window, the back-buffer size and display mode, drawn in the
// top-left corner of the scene.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/win_types.h"

// Counts frames in windows of a little over a second; the overlay shows the
// last closed window, so its value changes at most once a second.
struct frame_rate_counter_t {
  double window_start = 0.0;  // 0: no window yet
  double window_length = 0.0;
  int32_t frames = 1;       // in the current window
  int32_t last_frames = 1;  // of the last closed window

  // Starts the first window at `now` (before the overlay is drawn).
  void Begin(double now);
  // Closes the window when `now` is more than a second past its start, else
  // counts one more frame (after the overlay is drawn).
  void Count(double now);
  // Frames per second of the last window (its length at least 0.1 s).
  double Rate() const;
};
// The frame's counter.
extern frame_rate_counter_t FrameRateCounter;

// Non-zero while the overlay is shown; command 41016 toggles it.
extern DWORD FpsOverlayEnabled;

// What one overlay shows.
struct fps_overlay_info_t {
  double rate;
  bool recording;  // Scroll Lock toggled on
  int32_t width, height;
  bool windowed;
  int32_t refresh_rate;
  const char* display_format;
  const char* depth_format;
};
// The three overlay lines into `out` (at most `size` bytes with the
// terminator); returns the length written.
int FormatFpsOverlay(char* out, size_t size, const fps_overlay_info_t& info);

// Draws the overlay when it is on (the frame calls it every frame).
void DrawFpsOverlay();
// Drops the overlay's font (teardown); the next overlay makes it again.
void ReleaseFpsOverlayFont();
