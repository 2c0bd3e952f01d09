// The four node containers a core owns (draw, advance, input) or its 3-D
// layer owns (render), each sorted by its kind's key.
#pragma once

#include <cstdint>
#include <memory>

#include "core/nodes.h"
#include "core/ptr_container.h"

namespace plovik {

namespace draw {

// The kind's program-wide order stamp.
int32_t& order_stamp();

struct order_t {
  static int32_t* stamp() { return &order_stamp(); }
  // Priority ascending, then the greater depth first.
  static bool less(const node_t& a, const node_t& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.depth > b.depth;
  }
};

class container_t : public ptr_container::container_t<std::weak_ptr<node_t>, order_t> {
 public:
  // Nodes with lo <= priority <= hi, sorting first when needed.
  template <class F>
  void for_each_in(priority_id lo, priority_id hi, F&& f) {
    for_each([&](node_t& node) {
      if (node.priority >= lo && node.priority <= hi) f(node);
    });
  }
  // predraw on every node in the current order (no sort).
  void predraw_all(const state_t& state) {
    walk([&state](node_t& node) { node.predraw(state); });
  }
  // draw on every node, sorting first when needed.
  void draw_all(const state_t& state) {
    for_each([&state](node_t& node) { node.draw(state); });
  }
};

}  // namespace draw

namespace advancer {

int32_t& order_stamp();

struct order_t {
  static int32_t* stamp() { return &order_stamp(); }
  static bool less(const node_t& a, const node_t& b) { return a.order < b.order; }
};

class container_t : public ptr_container::container_t<std::weak_ptr<node_t>, order_t> {
 public:
  void advance_all(const inputter::state_t& state) {
    for_each([&state](node_t& node) { node.advance(state); });
  }
};

}  // namespace advancer

namespace inputter {

int32_t& order_stamp();

struct order_t {
  static int32_t* stamp() { return &order_stamp(); }
  static bool less(const node_t& a, const node_t& b) { return a.order < b.order; }
};

class container_t : public ptr_container::container_t<std::weak_ptr<node_t>, order_t> {
 public:
  // Serves the capture first, then every other receiver in order; the
  // state's `node` names the receiver being served and is empty afterwards.
  void dispatch(state_t& state);

  std::weak_ptr<node_t> capture;  // set by the game's receivers
};

}  // namespace inputter

namespace render {

int32_t& order_stamp();

struct order_t {
  static int32_t* stamp() { return &order_stamp(); }
  static bool less(const node_t& a, const node_t& b) { return a.priority > b.priority; }
};

class container_t : public ptr_container::container_t<std::weak_ptr<node_t>, order_t> {
 public:
  // One render pass: sorts when needed, then renders every live node.
  void render(const pass_t& pass) {
    for_each([&pass](node_t& node) { node.render(pass); });
  }
};

}  // namespace render

}  // namespace plovik
