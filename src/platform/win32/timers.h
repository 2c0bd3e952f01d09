// Window timers with the system's calling contract, serviced by the main loop
// instead of by signals or threads: SetTimer and KillTimer record timers in
// one process-wide queue, and platform::pump_timers fires the due ones on the
// thread that pumps (the main loop once per pass; tests with times of their
// own). A timer with a procedure calls it; one without posts WM_TIMER, which
// goes to the sink the window layer installs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/win32/messages.h"

constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

// With a window: (window, id) names the timer and setting it again replaces
// it; returns the id (1 when the id is 0, as the system does). Without a
// window the id is ignored and a new one is returned. Intervals are clamped
// to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM milliseconds. The first firing is
// one interval after the call.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
// FALSE when no such timer exists.
BOOL KillTimer(HWND window, UINT_PTR id);

namespace platform {

// Milliseconds on the clock timers are measured with (steady; any origin).
uint64_t timer_clock_ms();

// Fires every timer due at `now_ms`, each at most once, in the order they
// fell due; a timer killed by an earlier procedure in the same pass does not
// fire. The next firing is one interval after `now_ms`. Returns how many
// fired.
size_t pump_timers(uint64_t now_ms);
size_t pump_timers();

// Milliseconds from `now_ms` until the next timer falls due (0 when one is
// due; UINT32_MAX when there is none): how long the loop may wait.
uint32_t time_to_next_timer(uint64_t now_ms);

// Where the WM_TIMER of a timer without procedure goes; null drops it.
using timer_message_sink_t = void (*)(HWND window, UINT_PTR id, DWORD time);
void set_timer_message_sink(timer_message_sink_t sink);

// Number of live timers (tests check that none leak).
size_t timer_count();

}  // namespace platform
