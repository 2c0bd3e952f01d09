#include "camp/menus/node.h"

#include "camp/support.h"
#include "camp/system.h"

namespace plovik::camp {

namespace {
int32_t live_nodes = 0;

// The nearest live entry before `index`, dropping expired ones on the way;
// `index` follows the erasures.
std::shared_ptr<node_t> live_before(chain_t& chain, size_t& index) {
  while (index > 0) {
    --index;
    if (auto node = chain[index].lock()) return node;
    chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return nullptr;
}
}  // namespace

int32_t live_node_count() { return live_nodes; }

node_t::node_t(const std::shared_ptr<node_t>& self, system_t& owner, const chain_t& parent_chain)
    : pre_shared::enable_pre_shared_from_this<node_t>(self),
      system(&owner),
      io(owner.io.get()),
      facilitator(owner.facilitator.get()),
      system_watch_(owner.weak_from_this()) {
  ++live_nodes;
  chain.reserve(parent_chain.size() + 1);
  for (const auto& entry : parent_chain)
    if (!entry.expired()) chain.push_back(entry);
  chain.push_back(self);
}

node_t::~node_t() {
  // A system being torn down takes its input with it.
  if (--live_nodes == 0 && system_alive()) system->lock_input_after_close();
}

void node_t::attach(bool first) {
  if (!first) return;
  std::shared_ptr<node_t> self = lock_self();
  if (!self) return;
  system->adopt(self);
  system->nodes.push_back(self);
  // The camp process runs while a node lives.
  system->busy->entries.push_back(self);
}

void node_t::close_action(int32_t code) {
  switch (code) {
    case kStay:
      return;
    case kRebuild:
      rebuild();
      return;
    case kEndThis:
      suicide();
      return;
    case kEndThisAndParent: {
      const std::shared_ptr<node_t> keep = lock_self();
      suicide();
      size_t index = chain.size() - 1;
      if (auto parent = live_before(chain, index)) parent->suicide();
      return;
    }
    case kBackToFirstLevel:
    case kBackToCommands:
    case kCloseCamp:
      end_ancestors(code);
      return;
    default:
      return;
  }
}

void node_t::end_ancestors(int32_t code) {
  if (code == kCloseCamp && closing != 0) return;
  // Alive until the walk is over, whoever else lets go: made before the
  // guard so that the guard's count is given back before the node can go.
  const std::shared_ptr<node_t> keep = lock_self();
  ++closing;
  const depth_guard_t guard(&closing);
  suicide();
  size_t index = chain.size() - 1;  // this node's own entry
  while (auto ancestor = live_before(chain, index)) {
    if (ancestor.get() == this) continue;
    if (code == kBackToCommands && ancestor->is_command_menu) break;
    if (code == kBackToFirstLevel) {
      if (ancestor->is_command_menu) break;
      size_t before = index;
      const std::shared_ptr<node_t> previous = live_before(chain, before);
      index = before + (previous ? 1 : 0);
      if (previous && previous->is_command_menu) break;
    }
    if (code == kCloseCamp)
      ancestor->end_ancestors(kCloseCamp);
    else
      ancestor->suicide();
  }
}

}  // namespace plovik::camp
