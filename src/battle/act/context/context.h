// One playing of an order list: the screen it plays into, the last node of
// each unit's chain, the action's gates, the unit waits and the token and
// camera move that ending the playing flushes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/orders/order_tree.h"
#include "battle/logic/orders/records.h"

namespace plovik::Interface {
class interface_t;
class warp_t;
}  // namespace plovik::Interface

namespace plovik::battle::act {

// The kind of the player unit's last step, shared by every playing: +1
// diagonal, -1 straight, 0 none since the turn end reset it.
int32_t& move_sign();

class context_t {
 public:
  explicit context_t(Interface::interface_t* screen) : interface(screen) {}
  context_t(const context_t&) = delete;
  context_t& operator=(const context_t&) = delete;
  // Ends the playing (end()); a failure there is logged, as a destructor
  // also runs while an order's exception passes.
  ~context_t();

  // The pending camera move, then the token release, each after queue 1's
  // tail; what was flushed is not flushed again.
  void end();

  // The camera move to `camera_area` after `after` when one is pending;
  // whether it chained anything.
  bool flush_camera(node_ptr after);
  // Releases the held token after `after`, then lends a new one to the
  // unit's figure with the warp description (none without a description).
  void hand_token(node_ptr after, unit_id unit, std::shared_ptr<Interface::warp_t> warp);
  // Drops the context's token after `after`; whether there was one.
  bool flush_token(node_ptr after);
  // The node after which the unit's next commands chain, recorded as its
  // entry of `last_nodes`. A unit's first wait since the last user wait
  // waits on queue 1 for the unit's (and the previous waited unit's) queue 2
  // commands; a repeated one only joins their queue 1 commands.
  node_ptr wait_unit(unit_id unit);
  // The acting unit's wait, over the unit, the previous waited unit and the
  // subjects; a non-zero key equal to the last user wait's reuses its node.
  node_ptr wait_user(unit_id unit, const std::vector<unit_id>& subjects, int32_t key, bool queue_b);
  // Puts the action's gate (`barrier_b` for a queue 2 wait when there is one,
  // else `barrier`) after `node`, unless the node was kept, and holds what
  // follows until `node` is gone; records the result for the unit.
  node_ptr finish_wait(node_ptr node, unit_id unit, bool kept, bool queue_b);

  Interface::interface_t* interface = nullptr;
  std::map<unit_id, node_ptr> last_nodes;
  node_ptr barrier;
  node_ptr barrier_b;
  uint8_t token_handed = 0;
  unit_id current_unit = 0;
  int32_t wait_mode = 0;  // 0 none yet, 1 wait_unit, 2 wait_user
  int32_t wait_key = 0;
  std::weak_ptr<driver::node_t> wait_node;
  unit_id queue1_next = 0;
  std::set<unit_id> waited_units;
  uint8_t camera_pending = 0;
  area4_t camera_area{0, 0, 0, 0};
  std::shared_ptr<int32_t> token;
};

}  // namespace plovik::battle::act
