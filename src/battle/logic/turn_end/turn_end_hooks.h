// What the turn-end pass asks of rules built elsewhere, and the small
// helpers its files share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::driver {
class node_t;
}

namespace plovik::battle::logic {

struct turn_end_hooks_t {
  // Whether the unit's cell centre projects inside the battle screen's view
  // rectangle (empty: never, so the zone cry is not spoken).
  std::function<bool(unit::unit_t& unit)> in_view;
  // An attack of effect row `row` (type 2) on the unit by its periodic
  // attacker: the amount on a hit (empty hook or no hit: nothing).
  std::function<std::optional<double>(unit::unit_t& unit, int32_t row)> periodic_attack;
  // The amounts of the hits of the zones at the unit's cell (empty: none).
  std::function<std::vector<double>(unit::unit_t& unit)> zone_attacks;
  // The trap placement of the battle system: lays `count` traps shown after
  // the display token (filled with the battle's own placement).
  std::function<void(system_t& battle, int32_t count, const std::shared_ptr<driver::node_t>& token)>
      lay_traps;
};
turn_end_hooks_t& turn_end_hooks();

// The hook's answer, false without one.
bool in_view(unit::unit_t& unit);
// A speech order of the unit's reaction, when it has lines for it.
void push_reaction(act::order_list_t& orders, unit::unit_t& unit, int32_t occasion);
// The battle the unit belongs to (null for none).
system_t::implement_t* battle_of(unit::unit_t& unit);
// The latest battle result is still unset.
bool battle_undecided();

}  // namespace plovik::battle::logic
