#include "core/suicider.h"

#include <utility>

namespace plovik::suicider {

namespace {

void tell(node_t* node, bool by_owner) {
  if (auto* listener = dynamic_cast<has_on_suicide*>(node)) listener->on_suicide(by_owner);
}

}  // namespace

bool node_t::suicide() {
  if (!owner) return false;
  std::shared_ptr<node_t> taken = owner->take(this);
  if (!taken) return false;
  tell(this, false);
  // Dropping `taken` may destroy this node: nothing touches it afterwards.
  taken.reset();
  return true;
}

bool suicide(node_t* node) { return node && node->suicide(); }

std::shared_ptr<node_t> owned_list_t::take(node_t* node) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->get() != node) continue;
    std::shared_ptr<node_t> taken = std::move(*it);
    entries_.erase(std::next(it).base());
    taken->owner = nullptr;
    return taken;
  }
  return nullptr;
}

void owned_list_t::adopt(const std::shared_ptr<node_t>& node) {
  if (!node || node->owner == this) return;
  // Keeps the node alive across the move when the old list held the only
  // reference besides the caller's.
  std::shared_ptr<node_t> old;
  if (node->owner) old = node->owner->take(node.get());
  node->owner = this;
  entries_.push_back(node);
}

void owned_list_t::clear() {
  while (!entries_.empty()) {
    std::shared_ptr<node_t> last = std::move(entries_.back());
    entries_.pop_back();
    if (!last) continue;
    last->owner = nullptr;
    tell(last.get(), true);
    last.reset();
  }
}

}  // namespace plovik::suicider
