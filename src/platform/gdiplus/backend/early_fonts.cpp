#include "platform/gdiplus/early_fonts.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>

namespace platform::gdiplus {

namespace {

// The worker's run; a future from std::async waits for it when destroyed, so
// the worker never outlives the program's static teardown.
struct early_load_t {
  std::mutex lock;
  std::future<void> pending;
  bool done = false;
};
early_load_t& early() {
  static early_load_t slot;
  return slot;
}

}  // namespace

void load_font_configuration_early() {
  early_load_t& e = early();
  std::lock_guard guard(e.lock);
  if (e.done || e.pending.valid()) return;
  // fontconfig publishes its default configuration atomically, so a caller
  // that does not wait still gets one configuration.
  e.pending = std::async(std::launch::async, [] { FcInit(); });
}

void wait_for_early_font_configuration() {
  early_load_t& e = early();
  std::lock_guard guard(e.lock);
  if (e.pending.valid()) e.pending.get();
  e.done = true;
}

}  // namespace platform::gdiplus
