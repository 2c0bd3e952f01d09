// What putting a unit or floor object on the floor hands back: the new object
// and the last screen command of its entry, after which callers chain more.
#pragma once

#include <cstdint>
#include <memory>

#include "stratum/grid/grid_types.h"

namespace plovik::driver {
class node_t;
}
namespace plovik::battle::unit {
class object_t;
}

namespace plovik::battle {

struct entry_t {
  std::shared_ptr<unit::object_t> object;  // empty when nothing was made
  std::shared_ptr<driver::node_t> node;    // empty when no command was queued
  explicit operator bool() const { return object != nullptr; }
};

// A grid point; either coordinate INT_MIN is unset.
using grid_point_t = horizontal_t<int32_t>;
inline bool is_set(const grid_point_t& p) { return p.x != INT32_MIN && p.y != INT32_MIN; }

// The answer of the warp-anchor search: state 4 when an anchor was found.
struct warp_anchor_t {
  std::shared_ptr<unit::object_t> object;
  int32_t state = -1;
  int32_t code = 0;
  int32_t value = 0;
  bool flag = false;
};

}  // namespace plovik::battle
