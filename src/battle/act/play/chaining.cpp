#include "battle/act/play/chaining.h"

#include <set>
#include <utility>

#include "battle/act/context/context.h"
#include "battle/act/support/makers.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace chaining_local {

constexpr int32_t kQueueBLayer = 2;

// The context is the order's only while its body runs, also when the body
// throws.
class body_context_t {
 public:
  body_context_t(toppable_t& order, context_t& context) : order_(order) { order_.context = &context; }
  ~body_context_t() { order_.context = nullptr; }
  body_context_t(const body_context_t&) = delete;
  body_context_t& operator=(const body_context_t&) = delete;

 private:
  toppable_t& order_;
};

// The node that ends once the targets' queued commands (queue 2 on layer 2,
// else queue 1) have run.
node_ptr targets_node(const toppable_t& order, Interface::interface_t& screen, bool queue_b) {
  if (order.targets.empty())
    return queue_b ? screen.find_actor_node_b(order.target) : screen.find_actor_node(order.target);
  const std::set<Interface::unit_id_t> units(order.targets.begin(), order.targets.end());
  return queue_b ? screen.find_actors_node_b(units) : screen.find_actors_node(units);
}

// A sync order's start: a wait pushed onto queue 2 at once, held open by a
// token that a release after the targets' queued node drops.
node_ptr synced_start(const toppable_t& order, Interface::interface_t& screen) {
  auto token = make_token();
  node_ptr start = driver::push(screen.driver_b(), screen.wait_watch(std::weak_ptr<void>(token)));
  driver::push(targets_node(order, screen, order.layer == kQueueBLayer),
               screen.callback(std::shared_ptr<void>(std::move(token))));
  return start;
}

}  // namespace chaining_local

node_ptr queue_start(const std::shared_ptr<driver::container_t>& queue) {
  if (!queue) return nullptr;
  node_ptr start = driver::push(queue, std::make_shared<driver::node_t>());
  start->end();
  return start;
}

void chain_toppable(toppable_t& order, context_t& context) {
  if (!order.enabled()) return;
  Interface::interface_t& screen = *context.interface;
  const bool has_targets = order.target != 0 || !order.targets.empty();
  const bool keeps_chain = has_targets && order.keep_last;
  node_ptr after;
  if (keeps_chain) {
    // By the single target alone: an order whose targets are only in the
    // list finds no chain here.
    const auto kept = context.last_nodes.find(order.target);
    if (kept != context.last_nodes.end()) after = kept->second;
  }
  if (!after) {
    if (order.target != 0 && !order.targets.empty()) {
      order.targets.push_back(order.target);
      order.target = 0;
    }
    if (order.sync && has_targets) {
      after = chaining_local::synced_start(order, screen);
    } else if (order.target != 0) {
      after = screen.find_actor_node(order.target);
    } else if (!order.targets.empty()) {
      after =
          screen.find_actors_node(std::set<Interface::unit_id_t>(order.targets.begin(), order.targets.end()));
    } else {
      after = order.sync ? queue_start(screen.driver_b()) : screen.tail_a();
    }
  }
  node_ptr out;
  {
    const chaining_local::body_context_t set_context(order, context);
    out = order.body(screen, std::move(after));
  }
  if (keeps_chain && out) {
    if (order.target != 0) context.last_nodes[order.target] = out;
    for (const unit_id id : order.targets) context.last_nodes[id] = out;
  }
  order.pending = 0;
}

}  // namespace plovik::battle::act
