#include "core/input/focus_stack.h"

namespace plovik::input {

namespace focus_stack_local {
void drop_ended_top(std::vector<std::weak_ptr<void>>& views) {
  while (!views.empty() && views.back().expired()) views.pop_back();
}
}  // namespace focus_stack_local
using namespace focus_stack_local;

void focus_stack_t::push(const std::weak_ptr<void>& view) {
  drop_ended_top(views_);
  views_.push_back(view);
}

bool focus_stack_t::held() {
  // An ended view under a live one is dropped once the live one ends.
  drop_ended_top(views_);
  return !views_.empty();
}

bool focus_stack_t::take_drop() {
  const bool drop = drop_next_;
  drop_next_ = false;
  return drop;
}

void focus_stack_t::reset() {
  views_.clear();
  drop_next_ = false;
}

focus_stack_t& focus_stack() {
  static focus_stack_t stack;
  return stack;
}

}  // namespace plovik::input
