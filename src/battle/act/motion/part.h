// One step of an action's motion: a part of a "btMotion" row, made once when
// the table is read and shared by every action that plays the row, so it
// keeps no state of one action. The action's builder lets each part move the
// action's times (prepare), then emit its screen commands at its own time
// (compose).
#pragma once

#include <memory>
#include <utility>

#include "battle/logic/orders/order_tree.h"
#include "plib/noncopyable.h"

namespace plovik::Interface {
class interface_t;
}

namespace plovik::battle::act {

class action_t;
class context_t;
struct timing_t;

// The nodes at a part's time: first on the primary queue (timeline A),
// second on the second queue (timeline B).
using node_pair_t = std::pair<node_ptr, node_ptr>;

class part_t : private plovik::noncopyable {
 public:
  virtual ~part_t() = default;
  virtual bool is_damage() const { return false; }
  virtual bool is_valet_flash() const { return false; }
  // Whether the part moves the acting unit; a row with such a part lets its
  // parts prepare.
  virtual bool moves_actor() const { return false; }
  // Moves the action's times for this part at `part_time`.
  virtual void prepare(context_t& context, action_t& action, double part_time, timing_t& times) {
    (void)context, (void)action, (void)part_time, (void)times;
  }
  // Chains the part's commands after the nodes of its time.
  virtual void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action,
                       double part_time, const timing_t& times, bool has_projectile) = 0;
};

}  // namespace plovik::battle::act
