/*
 * Turns SIGINT and SIGTERM into a request that the program's loop collects later, so the handler
 * itself does little more than touch lock-free atomics. Without a receiver, or from the second
 * signal on, the signal ends the process as it would by default. The message that stands for the
 * request is kept here too and can be changed.
 */
#include "platform/win32/quit_signals.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <csignal>

#include "platform/win32/messages.h"

namespace platform::win32 {
namespace {

std::atomic<int> g_receivers{0};
std::atomic<int> g_pending{0};   // the signal waiting for the loop, 0 none
std::atomic<int> g_received{0};  // the first signal a window was to get, 0 none
std::atomic<bool> g_installed{false};
std::atomic<UINT> g_message{WM_SYSCOMMAND};
std::atomic<WPARAM> g_wparam{SC_CLOSE};

static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

void end_as_by_default(int signal_number) {
  // The signal is blocked while its handler runs, so the raised one takes effect, with the default
  // action, once the handler returns.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void on_signal(int signal_number) {
  if (g_receivers.load() == 0) {
    end_as_by_default(signal_number);
    return;
  }
  // Only the first signal goes to the window; any later one ends at once.
  int none = 0;
  // Succeeds only while g_received is still 0: a first SIGINT is stored, and a SIGTERM after it
  // fails here, even if the first was already taken.
  if (!g_received.compare_exchange_strong(none, signal_number)) {
    end_as_by_default(signal_number);
    return;
  }
  g_pending.store(signal_number);
}

}  // namespace

void InstallQuitSignals() {
  if (g_installed.exchange(true)) return;
  // Keeps SDL from installing its own handlers for these signals, so it has to be set before SDL
  // starts.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void SetQuitSignalMessage(UINT message, WPARAM wparam) {
  g_message.store(message);
  g_wparam.store(wparam);
}

// The exchange hands a signal out once; g_received keeps it, so later signals still end the
// process.
bool TakeQuitSignal() { return g_pending.exchange(0) != 0; }

bool QuitSignalPending() { return g_pending.load() != 0; }

int QuitSignalReceived() { return g_received.load(); }

namespace detail {
void set_quit_receivers(int count) { g_receivers.store(count); }
UINT quit_signal_message() { return g_message.load(); }
WPARAM quit_signal_wparam() { return g_wparam.load(); }
void reset_quit_signals() {
  g_pending.store(0);
  g_received.store(0);
  SetQuitSignalMessage(WM_SYSCOMMAND, SC_CLOSE);
}
}  // namespace detail

}  // namespace platform::win32
