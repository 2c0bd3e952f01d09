// The find-node predicates: which queued commands belong to a unit or to a
// set of units.
#pragma once

#include <vector>

#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::Interface {

struct is_actor_t {
  unit_id_t unit;
  bool operator()(const driver::node_t& node) const;
};

struct is_actors_t {
  std::vector<unit_id_t> units;  // ascending
  bool operator()(const driver::node_t& node) const;
};

// The two-unit forms' list: each unit that is not 0, then the subjects;
// sorted.
is_actors_t actors_of(unit_id_t a, unit_id_t b, const std::vector<unit_id_t>& subjects = {});

}  // namespace plovik::Interface
