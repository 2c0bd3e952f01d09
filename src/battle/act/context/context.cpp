/*
 * Chooses the node each order starts after and carries the camera move and the token left open
 * between orders. Both kinds of wait find a node, record the unit as the current one and pass
 * through finish_wait, which puts the node behind the barrier of an earlier action. A token handed
 * out with a warp stays with the context until a flush queues its release. The destructor flushes
 * what is still pending, so the interface must outlive the context.
 */
#include "battle/act/context/context.h"

#include <exception>
#include <limits>
#include <utility>

#include "battle/act/support/makers.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"
#include "plib/log.h"

namespace plovik::battle::act {

// Named, not anonymous: the library compiles its files in batches.
namespace context_local {

// The non-zero ids among `a` and `b`, and the subjects.
std::set<unit_id> units_of(unit_id a, unit_id b, const std::vector<unit_id>& subjects = {}) {
  std::set<unit_id> units(subjects.begin(), subjects.end());
  if (a != 0) units.insert(a);
  if (b != 0) units.insert(b);
  return units;
}

}  // namespace context_local

int32_t& move_sign() {
  static int32_t sign = 0;
  return sign;
}

context_t::~context_t() {
  // An exception leaving a destructor would end the program, so a failure is logged instead.
  try {
    end();
  } catch (const std::exception& error) {
    LogPrintf("act: the end of an order playing failed: %s", error.what());
  }
}

void context_t::end() {
  if (!interface) return;
  if (camera_pending) flush_camera(interface->tail_a());
  if (token) flush_token(interface->tail_a());
}

bool context_t::flush_camera(node_ptr after) {
  if (!camera_pending) return false;
  // Clearing the mark makes a second flush return false and queue nothing, so end may be called
  // after an earlier flush.
  camera_pending = 0;
  const node_ptr cleared = driver::push(after, interface->clear_pending());
  driver::push(cleared, interface->look_at_area(camera_area, std::numeric_limits<float>::quiet_NaN()));
  return true;
}

void context_t::hand_token(node_ptr after, unit_id unit, std::shared_ptr<Interface::warp_t> warp) {
  // An earlier token is released first, so each warp is lent a fresh one, and a call with no warp
  // does nothing but this release.
  flush_token(after);
  if (!warp) return;
  if (!token) token = make_token();
  driver::push(after, interface->lend_token(unit, std::move(warp), token));
  token_handed = 1;
}

bool context_t::flush_token(node_ptr after) {
  if (!token) return false;
  // The command is given its own reference before the context drops its one; the order must stay
  // so.
  driver::push(after, interface->callback(std::shared_ptr<void>(token)));
  token.reset();
  return true;
}

node_ptr context_t::wait_unit(unit_id unit) {
  const bool seen = waited_units.count(unit) != 0;
  // After another wait_unit the previous unit is left out: 0 stands for none and units_of skips
  // it.
  const unit_id previous = wait_mode == 1 ? 0 : current_unit;
  wait_mode = 1;
  current_unit = unit;
  wait_key = 0;
  wait_node.reset();
  waited_units.insert(unit);
  node_ptr node;
  // A unit not waited on since the last wait_user watches its nodes on the other queue. The watch
  // gets a weak pointer, so it does not itself keep that node alive.
  if (!seen && queue1_next == 0) {
    const node_ptr queued_b = interface->find_actors_node_b(context_local::units_of(unit, previous));
    node = driver::push(interface->driver_a(), interface->wait_watch(std::weak_ptr<void>(queued_b)));
  } else {
    queue1_next = 0;
    node = interface->find_actors_node(unit, previous);
  }
  return finish_wait(std::move(node), unit, false, false);
}

node_ptr context_t::wait_user(unit_id unit, const std::vector<unit_id>& subjects, int32_t key, bool queue_b) {
  node_ptr node;
  // Tested before the fields below are overwritten. Two user waits in a row with key 5 share one
  // node if it is still alive; a wait_unit between them sets the key to 0 and breaks the run.
  if (key != 0 && key == wait_key && wait_mode == 2) node = wait_node.lock();
  const bool kept = node != nullptr;
  const unit_id previous = current_unit;
  wait_mode = 2;
  current_unit = unit;
  wait_key = key;
  wait_node.reset();
  waited_units.clear();
  if (!node) {
    if (queue_b) {
      node = interface->find_actor_node_b(unit);
    } else if (queue1_next != 0) {
      node = interface->find_actors_node(unit, previous, subjects);
    } else {
      const node_ptr queued_b =
          interface->find_actors_node_b(context_local::units_of(unit, previous, subjects));
      node = driver::push(interface->driver_a(), interface->wait_watch(std::weak_ptr<void>(queued_b)));
    }
  }
  queue1_next = 0;
  wait_node = node;
  return finish_wait(std::move(node), unit, kept, queue_b);
}

node_ptr context_t::finish_wait(node_ptr node, unit_id unit, bool kept, bool queue_b) {
  // A shared node skips the barrier, so the second action starts beside the first instead of
  // waiting for it to end.
  if (!kept) {
    const node_ptr& gate = queue_b && barrier_b ? barrier_b : barrier;
    if (gate) {
      // Every unit waited on passes the one gate, then waits for its own
      // node to be gone.
      auto stopper = make_stopper(node);
      driver::push(node, gate);
      driver::push(gate, stopper);
      node = std::move(stopper);
    }
  }
  // What is remembered is the node the caller gets: the stopper behind the barrier, or the node
  // itself when no barrier was passed.
  last_nodes[unit] = node;
  return node;
}

}  // namespace plovik::battle::act
