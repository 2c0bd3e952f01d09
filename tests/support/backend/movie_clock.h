// The movie layer's clock and servicing for the tests of the game's
// libraries, which do not reach the layer's backend themselves.
#pragma once

#include <cstddef>

namespace test_support {

// Seconds on the clock movie graphs run on; null restores the steady clock.
void set_movie_clock(double (*clock)());

// Services every running graph as the window timers would (the frame now
// due, the audio buffer, the completion event); the number running.
size_t service_movie_graphs();

}  // namespace test_support
