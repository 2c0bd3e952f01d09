// The views that hold the game's input while they live (notices, query
// boxes, menus), newest on top, and the request to drop the next frame's
// time step once a command has run.
#pragma once

#include <memory>
#include <vector>

namespace plovik::input {

class focus_stack_t {
 public:
  // The view holds the input until it ends; expired entries are dropped.
  void push(const std::weak_ptr<void>& view);
  // Whether a live view holds the input.
  bool held();
  // The next non-zero frame step is taken as zero (once).
  void drop_next_step() { drop_next_ = true; }
  // Consumed by the core's step maker: true once after drop_next_step.
  bool take_drop();
  void reset();

 private:
  std::vector<std::weak_ptr<void>> views_;
  bool drop_next_ = false;
};

focus_stack_t& focus_stack();

}  // namespace plovik::input
