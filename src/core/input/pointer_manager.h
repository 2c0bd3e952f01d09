// The game pointer as the floor steers it: hidden while the keys steer (it
// comes back when the mouse moves) and the shape requests of the floor's
// hover marks (2 a target out of turning reach, 3 a target to turn to).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plovik::input {

class pointer_manager_t {
 public:
  // Hides the pointer until the mouse moves again.
  void hide();
  // Shows it at once.
  void show();
  // The pointer is in use: shown, or moved since it was hidden.
  bool visible();
  // The shape stays requested while the handle lives; the newest request wins.
  std::shared_ptr<void> request_shape(int32_t shape);
  // The shape in force: the newest live request, 0 without one.
  int32_t shape();
  void reset();

 private:
  std::shared_ptr<void> hidden_;
  std::vector<std::weak_ptr<int32_t>> shapes_;
};

pointer_manager_t& pointer_manager();

}  // namespace plovik::input
