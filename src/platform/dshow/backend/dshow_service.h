// The clock the movie layer's graphs run on and the servicing of running
// graphs, which the window timers drive and tests call directly.
#pragma once

#include <cstddef>

#include "platform/dshow/devices.h"

namespace platform::dshow {

// Seconds on the clock graphs run on; null restores the steady clock. Tests
// drive playback with a clock of their own.
using clock_fn = double (*)();
void set_clock(clock_fn clock);
double clock_now();

// How often running graphs are serviced from the window timers.
constexpr unsigned kServiceIntervalMs = 10;

// Services every running graph: decodes and draws the frame now due, feeds
// the audio buffer, and queues the completion event once both streams have
// played out. The window timer of the running graphs calls it; tests call
// it directly. Returns the number of running graphs.
size_t service_graphs();

}  // namespace platform::dshow
