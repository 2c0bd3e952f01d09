#include "core/containers.h"

namespace plovik {

namespace draw {
int32_t& order_stamp() {
  static int32_t stamp = 0;
  return stamp;
}
void touch_order() { ++order_stamp(); }
}  // namespace draw

namespace advancer {
int32_t& order_stamp() {
  static int32_t stamp = 0;
  return stamp;
}
void touch_order() { ++order_stamp(); }
}  // namespace advancer

namespace inputter {
int32_t& order_stamp() {
  static int32_t stamp = 0;
  return stamp;
}
void touch_order() { ++order_stamp(); }

void container_t::dispatch(state_t& state) {
  sort_if_needed();
  // Held for the whole dispatch: the capture may drop its own reference.
  const std::shared_ptr<node_t> captured = capture.lock();
  if (captured) {
    state.node = captured;
    captured->input(state);
  }
  walk([&](const std::shared_ptr<node_t>& node) {
    if (node == captured) return;
    state.node = node;
    node->input(state);
  });
  state.node.reset();
}

}  // namespace inputter

namespace render {
int32_t& order_stamp() {
  static int32_t stamp = 0;
  return stamp;
}
void touch_order() { ++order_stamp(); }
}  // namespace render

}  // namespace plovik
