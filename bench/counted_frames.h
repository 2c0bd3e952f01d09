// A frame run on the recording device with what each frame costs besides its
// time: heap allocations and draw calls per frame, as benchmark counters.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_counter.h"
#include "recorded_sprites.h"

namespace bench {

template <class Frame>
void counted_frames(benchmark::State& state, Frame&& frame) {
  uint64_t frames = 0, allocated = 0, draws = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    frame();
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++frames;
    draws += static_cast<uint64_t>(bench_sprites::drain_draws());
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(frames);
}

}  // namespace bench
