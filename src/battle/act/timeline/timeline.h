// One action's timeline: wait nodes at times counted from a base node, on
// each command queue. Half A runs on queue 1 from the action's wait node;
// half B runs on queue 2 from a wait that ends once the wait node has run,
// so that what hangs on B runs beside A and never before the wait node.
#pragma once

#include <map>
#include <utility>

#include "battle/logic/orders/order_tree.h"

namespace plovik::battle::act {

class action_t;

class timeline_t {
 public:
  class half_t {
   public:
    half_t(Interface::interface_t& screen, node_ptr base) : screen_(&screen), base_(std::move(base)) {}

    // The node that ends `t` seconds after the base; one node for each time.
    node_ptr at(double t);
    // Later times count from a wait of `t` seconds after the present base.
    void rebase(double t);
    const node_ptr& base() const { return base_; }

   private:
    Interface::interface_t* screen_;
    node_ptr base_;
    std::map<double, node_ptr> nodes_;
  };

  // `base` is the action's wait node.
  timeline_t(Interface::interface_t& screen, node_ptr base);

  // The nodes of both halves at `t`: A's, then B's.
  std::pair<node_ptr, node_ptr> nodes_at(double t);
  // Both halves count from `t` seconds after their present bases.
  void rebase(double t);

  half_t a;
  half_t b;
};

// Builds the action's timeline over its wait node into `action.timeline`.
timeline_t& make_timeline(action_t& action, Interface::interface_t& screen, node_ptr base);

}  // namespace plovik::battle::act
