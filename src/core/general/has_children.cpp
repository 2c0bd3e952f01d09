#include "core/general/has_children.h"

namespace plovik::draw {

has_children_t::has_children_t(float value, priority_id group_priority) {
  depth = value;
  priority = group_priority;
}

void has_children_t::predraw(const state_t& state) {
  // A hidden group still lays its children out, so they are ready when it
  // shows again.
  const state_t inner(state, *this);
  children.predraw_all(inner);
}

void has_children_t::draw(const state_t& state) {
  if (!(alpha > 0.0)) return;
  const state_t inner(state, *this);
  children.draw_all(inner);
}

}  // namespace plovik::draw
