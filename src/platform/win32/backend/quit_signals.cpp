#include "platform/win32/quit_signals.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <csignal>

namespace platform::win32 {
namespace {

std::atomic<int> g_receivers{0};
std::atomic<int> g_pending{0};  // the signal waiting for the loop, 0 none
std::atomic<bool> g_installed{false};

static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

void end_as_by_default(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void on_signal(int signal_number) {
  if (g_receivers.load() == 0) {
    end_as_by_default(signal_number);
    return;
  }
  int none = 0;
  if (!g_pending.compare_exchange_strong(none, signal_number)) end_as_by_default(signal_number);
}

}  // namespace

void InstallQuitSignals() {
  if (g_installed.exchange(true)) return;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool TakeQuitSignal() { return g_pending.exchange(0) != 0; }

namespace detail {
void set_quit_receivers(int count) { g_receivers.store(count); }
}  // namespace detail

}  // namespace platform::win32
