// Frame pacing for presents whose swap does not wait for the display: when
// the driver refuses the swap interval, or takes it and still returns at
// once (no vertical blank to wait for), frames are held to the display's
// refresh so a simple scene does not run hundreds of frames a second.
#pragma once

#include <cstdint>

namespace platform::d3d9 {

// The clock and the sleep the pacer uses; tests inject their own.
struct pacer_clock_t {
  uint64_t (*now_ns)(void* context) = nullptr;
  void (*sleep_ns)(void* context, uint64_t nanoseconds) = nullptr;
  void* context = nullptr;
};
pacer_clock_t system_pacer_clock();

// The vertical blanks a presentation interval waits for (0 immediate).
unsigned vblanks_of_interval(uint32_t interval);

class frame_pacer_t {
 public:
  explicit frame_pacer_t(pacer_clock_t clock = system_pacer_clock()) : clock_(clock) {}

  // A new swap interval was asked for: `taken` whether the driver took it;
  // `refresh_hz` the display's refresh (0 or less: 60). Detection starts anew.
  void reset(unsigned vblanks, bool taken, int refresh_hz);
  // After each swap: waits out what is left of the frame when pacing.
  void after_swap();
  // In place of a swap left out (the window still shows the picture): waits
  // out the frame as a swap held to the display would.
  void hold();
  bool pacing() const { return pacing_; }
  uint64_t period_ns() const { return period_; }

  // Swaps this much shorter than half a frame in a row mean the swap does
  // not wait.
  static constexpr int kFastSwapsToPace = 8;

 private:
  pacer_clock_t clock_;
  unsigned vblanks_ = 0;
  void wait_for_deadline(uint64_t now);
  uint64_t period_ = 0;
  uint64_t last_swap_ = 0;
  uint64_t deadline_ = 0;
  int fast_swaps_ = 0;
  bool pacing_ = false;
};

}  // namespace platform::d3d9
