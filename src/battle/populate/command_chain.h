// Chaining the screen commands of a unit's entry one after another.
#pragma once

#include <memory>
#include <utility>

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

}  // namespace plovik::battle::entry_chain
