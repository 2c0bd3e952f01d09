// Chaining the screen commands of a unit's or floor object's entry one after
// another.
#pragma once

#include <memory>
#include <utility>

#include "battle/battle_screen.h"
#include "battle/unit/unit_fwd.h"
#include "core/driver/driver.h"

namespace plovik::battle::entry_chain {

// Appends `next` after `node`; the node that now ends the chain. An empty
// side leaves the other as it is.
inline std::shared_ptr<driver::node_t> append(const std::shared_ptr<driver::node_t>& node,
                                              std::shared_ptr<driver::node_t> next) {
  if (!node) return next;
  if (!next) return node;
  return driver::push(node, std::move(next));
}

// Whether a weak node reference was given at all (an expired one counts).
inline bool given(const std::weak_ptr<driver::node_t>& after) {
  const std::weak_ptr<driver::node_t> none;
  return after.owner_before(none) || none.owner_before(after);
}

// Keeps a new figure hidden until the after node has run and lets it watch
// that node: both commands chained after `node`; the new end of the chain.
// Nothing when no after node was given.
inline std::shared_ptr<driver::node_t> hide_until(Interface::interface_t& screen,
                                                  const std::shared_ptr<driver::node_t>& node,
                                                  unit::unit_id_t id,
                                                  const std::weak_ptr<driver::node_t>& after,
                                                  bool hide_argument) {
  if (!given(after)) return node;
  std::shared_ptr<driver::node_t> end = append(node, screen.hide_actor(id, after, true, hide_argument, -1));
  return append(end, screen.watch_from_actor(id, after));
}

}  // namespace plovik::battle::entry_chain
