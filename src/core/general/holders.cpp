#include "core/general/holders.h"

#include <clocale>
#include <utility>

namespace plovik::general {

namespace detail {

base_holder_t::base_holder_t(const std::shared_ptr<base_holder_t>& self, core::core_t& core) {
  order = 0;
  core.advancers->add(self);
  core.adopt(self);
}

void holder_t::release_and_end() {
  // Released before the holder itself goes; their destructors may do anything.
  std::vector<std::shared_ptr<void>> released;
  released.swap(held);
  released.clear();
  suicide();
}

}  // namespace detail

unsell_t::unsell_t(const std::shared_ptr<unsell_t>& self, core::core_t& core, double seconds)
    : holder_t(self, core), remaining(seconds) {}

void unsell_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  remaining -= state.step;
  if (!(remaining > 0)) release_and_end();
}

watcher_1_t::watcher_1_t(const std::shared_ptr<watcher_1_t>& self, core::core_t& core,
                         std::weak_ptr<void> watched)
    : holder_t(self, core), watched(std::move(watched)) {}

void watcher_1_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  if (watched.expired()) release_and_end();
}

int set_locale() {
  // Byte text is converted explicitly through the CP932 codec, so only the
  // C library's character classification follows the environment here;
  // numbers keep the "C" formatting the data files are written in.
  std::setlocale(LC_ALL, "C");
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C");
  return 0;
}

}  // namespace plovik::general

namespace plovik::core {

bool graded_roll(double& v, int32_t level) {
  auto stretch = [](double from, double to_base, double value) {
    return (value - from) / 0.15 * 0.176 + to_base;
  };
  if (v <= 0.15) {
    v = stretch(0.0, -0.001, v);
    return level >= 1;
  }
  if (v >= 0.85) {
    v = stretch(0.85, 0.825, v);
    return level >= 1;
  }
  if (v <= 0.3) {
    v = stretch(0.15, 0.149, v);
    return level >= 2;
  }
  if (v >= 0.7) {
    v = stretch(0.7, 0.675, v);
    return level >= 2;
  }
  if (v <= 0.45) {
    v = stretch(0.3, 0.299, v);
    return false;
  }
  if (v >= 0.55) {
    v = stretch(0.55, 0.525, v);
    return false;
  }
  return level >= 3;
}

}  // namespace plovik::core
