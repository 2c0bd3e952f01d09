// The records the rules' reach and target probes take and give: a unit's
// vision, an attack range and the target area of a reach.
#pragma once

#include <cstdint>

#include "battle/rules_link.h"
#include "battle/unit/unit_types.h"

namespace plovik::stratum {
class stratum_t;
}

namespace plovik::battle {

namespace logic {

// How far a unit sees: the sight value of its speed record (the value the
// sight passes take), whether that is unlimited, and whether the unit stands
// on an unlit cell (one outside every room).
class vision_t {
 public:
  int32_t range = 0;
  bool unlimited = false;
  bool unlit = false;
};

// An attack range: the reach of a unit's attack record with the unit's
// kind-86 passive rows that adjust it (unit_t::attack_range).
class range_t {
 public:
  unit::reach_t reach;
};

// An area the rules test targets in: its rectangle {left, top, right,
// bottom} (right and bottom exclusive) and whether it holds no target.
class target_area_t {
 public:
  virtual ~target_area_t() = default;
  // The rules' own areas answer from their targets; the plain area is empty
  // when its rectangle is.
  virtual bool empty() const { return !(rect.x0 < rect.x1 && rect.y0 < rect.y1); }

  area_t rect;
};

}  // namespace logic

// The unit's vision on the floor (no floor: every cell counts as unlit).
logic::vision_t vision_of(unit::unit_t& unit, const stratum::stratum_t* floor);

}  // namespace plovik::battle
