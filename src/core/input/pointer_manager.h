// The game pointer as the floor steers it: hidden while the keys steer (it
// comes back when the mouse moves) and the shape requests of the floor's
// hover marks (2 a target out of turning reach, 3 a target to turn to).
// Both are cursor requests of the core registry (core_registry.h): hiding
// holds a kind-0 request until the mouse moves, a shape holds a request of
// that kind, which the cursor drawing shows as the picture's column.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/input/core_registry.h"

namespace plovik::input {

class pointer_manager_t {
 public:
  // The distance the mouse moves to show a hidden pointer again: 4 pixels,
  // as the registry's own hiding.
  static constexpr float kMoveDistance = 4.0f;

  // Hides the pointer until the mouse moves again from where it is now.
  void hide();
  // Shows it at once.
  void show();
  // The pointer is in use: shown, or moved since it was hidden (which ends
  // the hiding).
  bool visible();
  // The shape stays requested while the handle lives; the newest request wins.
  std::shared_ptr<void> request_shape(int32_t shape);
  // The shape in force: the newest live request, 0 without one.
  int32_t shape();
  void reset();

 private:
  std::shared_ptr<cursor_request_t> hidden_;
  float anchor_[2] = {0, 0};
  std::vector<std::weak_ptr<cursor_request_t>> shapes_;
};

pointer_manager_t& pointer_manager();

}  // namespace plovik::input
