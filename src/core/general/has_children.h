// A draw group: a draw node with its own transform and opacity that draws
// the widgets hung on it, each weakly listed in priority order. Releasing a
// widget takes it out of the group.
#pragma once

#include <memory>

#include "core/containers.h"
#include "core/general/draw_state.h"
#include "core/nodes.h"

namespace plovik::draw {

class has_children_t : public node_t, public has_bone_t {
 public:
  has_children_t(float value, priority_id priority);

  void predraw(const state_t& state) override;
  void draw(const state_t& state) override;

  // Adds the node (weakly) and returns it.
  template <class T>
  std::shared_ptr<T> add(const std::shared_ptr<T>& node) {
    children.add(node);
    return node;
  }

  container_t children;
};

}  // namespace plovik::draw
