/*
 * Holds frames to a period derived from the display's refresh when the swap itself does not wait.
 * reset sets the period and whether pacing starts at once; after_swap then times swaps to find
 * ones that return early or, once pacing is on, passes the current time to wait_for_deadline,
 * which hold uses too. Times are nanoseconds from the injected clock, and a zero last_swap_ or
 * deadline_ means none has been recorded since the last reset.
 */
#include "platform/d3d9/backend/frame_pacer.h"

#include <chrono>
#include <thread>

#include "platform/base/debug_output.h"
#include "platform/d3d9/d3d9types.h"

namespace platform::d3d9 {
namespace {

uint64_t steady_now(void*) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void steady_sleep(void*, uint64_t nanoseconds) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace

pacer_clock_t system_pacer_clock() { return {steady_now, steady_sleep, nullptr}; }

unsigned vblanks_of_interval(uint32_t interval) {
  switch (interval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE:
      return 0;
    case D3DPRESENT_INTERVAL_TWO:
      return 2;
    case D3DPRESENT_INTERVAL_THREE:
      return 3;
    case D3DPRESENT_INTERVAL_FOUR:
      return 4;
    default:  // DEFAULT and ONE
      return 1;
  }
}

void frame_pacer_t::reset(unsigned vblanks, bool taken, int refresh_hz) {
  vblanks_ = vblanks;
  const uint64_t hz = refresh_hz > 0 ? static_cast<uint64_t>(refresh_hz) : 60;
  // One blank at 60 Hz gives 1000000000 / 60 = 16666666 ns, and two give 33333333.
  period_ = vblanks ? vblanks * 1000000000ull / hz : 0;
  last_swap_ = deadline_ = 0;
  fast_swaps_ = 0;
  pacing_ = vblanks != 0 && !taken;
  if (pacing_)
    OutputDebugStringA("Present: the swap interval was refused; frames follow the display's refresh\n");
}

void frame_pacer_t::after_swap() {
  if (!vblanks_ || !clock_.now_ns) return;
  const uint64_t now = clock_.now_ns(clock_.context);
  if (!pacing_) {
    if (last_swap_ && now - last_swap_ < period_ / 2)
      ++fast_swaps_;
    else
      fast_swaps_ = 0;
    last_swap_ = now;
    if (fast_swaps_ < kFastSwapsToPace) return;
    pacing_ = true;
    OutputDebugStringA("Present: the swap does not wait for the display; frames follow its refresh\n");
  }
  wait_for_deadline(now);
}

void frame_pacer_t::hold() {
  if (!vblanks_ || !clock_.now_ns) return;
  wait_for_deadline(clock_.now_ns(clock_.context));
}

void frame_pacer_t::wait_for_deadline(uint64_t now) {
  // Deadlines advance by whole frames, so a short sleep now and then does
  // not slow the rate; a frame later than a whole period starts afresh
  // instead of racing to catch up.
  deadline_ = deadline_ ? deadline_ + period_ : now + period_;
  // With a 16 ms period and an old deadline of 100 ms, the new one is 116: at 110 the frame sleeps
  // 6 ms, at 120 it runs on and keeps 116, at 140 it restarts from 140.
  if (deadline_ > now) {
    if (clock_.sleep_ns) clock_.sleep_ns(clock_.context, deadline_ - now);
  } else if (now - deadline_ > period_) {
    deadline_ = now;
  }
}

}  // namespace platform::d3d9
