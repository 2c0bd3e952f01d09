/*
 * Keeps window timers in one mutex-guarded list and fires them on the thread that calls
 * pump_timers. SetTimer stores an absolute due time on the steady clock; pump_timers copies out
 * what is due, then calls the timer's procedure or, lacking one, the sink. A timer repeats until
 * KillTimer removes it. time_to_next_timer tells a loop how long it may wait before the next pump.
 */
#include "platform/win32/timers.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

struct window_timer_t {
  HWND window;
  UINT_PTR id;
  UINT interval;
  TIMERPROC proc;
  uint64_t due;
  uint64_t serial;  // changes whenever the timer is set again
};

struct timer_queue_t {
  std::mutex lock;
  std::vector<window_timer_t> timers;
  UINT_PTR next_free_id = 0x7FFF;  // ids for timers without a window
  uint64_t next_serial = 1;
  platform::timer_message_sink_t sink = nullptr;
};

timer_queue_t& queue() {
  static timer_queue_t q;
  return q;
}

std::vector<window_timer_t>::iterator find(timer_queue_t& q, HWND window, UINT_PTR id) {
  return std::find_if(q.timers.begin(), q.timers.end(),
                      [&](const window_timer_t& t) { return t.window == window && t.id == id; });
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  const uint64_t now = platform::timer_clock_ms();
  timer_queue_t& q = queue();
  std::lock_guard guard(q.lock);
  if (!window) {
    do {
      // Without a window the passed id is ignored and a fresh one is picked, the first being
      // 0x8000. Zero and ids still in use are skipped should the counter wrap.
      id = ++q.next_free_id;
    } while (id == 0 || find(q, nullptr, id) != q.timers.end());
  }
  const uint64_t serial = q.next_serial++;
  auto it = find(q, window, id);
  if (it != q.timers.end()) {
    *it = {window, id, elapse, proc, now + elapse, serial};
  } else {
    q.timers.push_back({window, id, elapse, proc, now + elapse, serial});
  }
  // Zero means failure to callers, so a window's timer 0 is reported as 1 although it stays stored
  // under 0.
  return window && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  timer_queue_t& q = queue();
  std::lock_guard guard(q.lock);
  auto it = find(q, window, id);
  if (it == q.timers.end()) return FALSE;
  q.timers.erase(it);
  return TRUE;
}

namespace platform {

uint64_t timer_clock_ms() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

size_t pump_timers(uint64_t now_ms) {
  timer_queue_t& q = queue();
  // Procedures run on this copy, outside the lock, because they may call SetTimer or KillTimer,
  // which take the same non-recursive mutex.
  std::vector<window_timer_t> due;
  {
    std::lock_guard guard(q.lock);
    for (const window_timer_t& t : q.timers)
      if (t.due <= now_ms) due.push_back(t);
  }
  // Stable, so timers due at the same moment fire in list order.
  std::stable_sort(due.begin(), due.end(),
                   [](const window_timer_t& a, const window_timer_t& b) { return a.due < b.due; });
  size_t fired = 0;
  for (const window_timer_t& t : due) {
    platform::timer_message_sink_t sink;
    {
      // Fire only what is still the same timer: an earlier procedure may
      // have killed or set it again.
      std::lock_guard guard(q.lock);
      auto it = find(q, t.window, t.id);
      if (it == q.timers.end() || it->serial != t.serial) continue;
      // Counted from now, so missed periods collapse into one: interval 10, due at 100 and pumped
      // at 135 fires once and is next due at 145.
      it->due = now_ms + it->interval;
      sink = q.sink;
    }
    ++fired;
    const auto time = static_cast<DWORD>(now_ms);
    if (t.proc) {
      t.proc(t.window, WM_TIMER, t.id, time);
    } else if (sink) {
      sink(t.window, t.id, time);
    }
  }
  return fired;
}

size_t pump_timers() { return pump_timers(timer_clock_ms()); }

uint32_t time_to_next_timer(uint64_t now_ms) {
  timer_queue_t& q = queue();
  std::lock_guard guard(q.lock);
  // With no timers the answer stays UINT32_MAX.
  uint64_t best = UINT32_MAX;
  for (const window_timer_t& t : q.timers) best = std::min(best, t.due <= now_ms ? 0 : t.due - now_ms);
  return static_cast<uint32_t>(best);
}

void set_timer_message_sink(timer_message_sink_t sink) {
  timer_queue_t& q = queue();
  std::lock_guard guard(q.lock);
  q.sink = sink;
}

size_t timer_count() {
  timer_queue_t& q = queue();
  std::lock_guard guard(q.lock);
  return q.timers.size();
}

}  // namespace platform
