// The camp's tree of input-taking nodes: every node knows the camp system,
// its game-state interface and facility, keeps the chain of its ancestors,
// is owned by the camp core once attached and ends itself. The close actions
// that decisions return walk that chain.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/suicider.h"
#include "plib/pre_shared.h"

namespace plovik::camp {

class system_t;
class io_t;
class facilitator_t;
class node_t;

using chain_t = std::vector<std::weak_ptr<node_t>>;

// The close actions a menu decision returns (-1, refused, is kRefused of
// the game-state interface: nothing happens).
enum close_action_t : int32_t {
  kStay = 0,
  kRebuild = 1,
  kEndThis = 2,
  kEndThisAndParent = 3,
  kBackToFirstLevel = 4,
  kBackToCommands = 5,
  kCloseCamp = 6,
};

// Camp nodes alive in the program; the last one to go releases the input.
int32_t live_node_count();

class node_t : public suicider::node_t, public pre_shared::enable_pre_shared_from_this<node_t> {
 public:
  node_t(const std::shared_ptr<node_t>& self, system_t& system, const chain_t& parent_chain);
  ~node_t() override;

  // First time: the core takes the node over (its only owning reference)
  // and lists it; later calls do nothing here.
  virtual void attach(bool first);
  virtual bool query() { return true; }
  virtual void rebuild() {}
  virtual void refresh_cursor() {}

  // Performs close action `code` (0 to 6); other codes do nothing.
  void close_action(int32_t code);
  // A shared pointer from the own weak reference; empty once the last owner
  // is gone.
  std::shared_ptr<node_t> lock_self() const { return weak_this_.lock(); }
  // False once the camp system is being torn down or gone; a node may
  // outlive it in a holder's hands.
  bool system_alive() const { return !system_watch_.expired(); }

  system_t* system;
  chain_t chain;
  // The facility's command menu: close actions 4 and 5 stop there.
  bool is_command_menu = false;
  // Re-entrance guard of close action 6.
  int32_t closing = 0;
  io_t* io;
  facilitator_t* facilitator;

 private:
  void end_ancestors(int32_t code);

  std::weak_ptr<void> system_watch_;
};

}  // namespace plovik::camp
