// The battle messages of a floor event (a pick-up, a trap): collected while
// the event runs, then written to the message log as one chain after the
// event's presentation, followed by a short pause so the player can read them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_holder.h"

namespace plovik::driver {
class node_t;
}
namespace plovik::Interface {
class interface_t;
}

namespace plovik::battle {

class message_t;

namespace unit {
class lower_t;
}

class event_collector_t {
 public:
  using node_ptr = std::shared_ptr<driver::node_t>;

  event_collector_t(system_t::implement_t& battle, Interface::interface_t& screen)
      : battle_(&battle), screen_(&screen) {}

  // Every variant of battle message `id`, each with the object's name.
  void add(int32_t id, unit::lower_t& object);
  // Every variant of battle message `id` as it is.
  void add(int32_t id);
  // One finished message.
  void add(const message_t& message);
  void clear() { entries_.clear(); }
  const std::vector<std::string>& entries() const { return entries_; }

  // Writes the pending lines to the log, chained in order after `node` (the
  // screen's second queue when it is empty), unless the skip flag is set;
  // the lines are gone afterwards. The node that ends the chain.
  node_ptr play_after(const node_ptr& node);
  // After lines were played: a 0.5-second pause chained after `node` (the
  // second queue when it is empty). The queue's graph keeps it running: every
  // node it hangs from is owned by a started node or a queue.
  void append_wait(const node_ptr& node);

  bool wait_pending() const { return wait_; }
  system_t::implement_t& battle() const { return *battle_; }

 private:
  system_t::implement_t* battle_;
  Interface::interface_t* screen_;
  std::vector<std::string> entries_;
  bool wait_ = false;
};

}  // namespace plovik::battle
