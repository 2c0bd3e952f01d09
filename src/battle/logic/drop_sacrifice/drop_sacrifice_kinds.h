// The kinds that make units drop items or equipment, and the sacrifice.
#pragma once

#include <cstdint>

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"
#include "data/inventory.h"
#include "data/records.h"
#include "stratum/grid/grid_types.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

// Code 32: knocks items out of the player's bag onto the cells around the player.
class drop_items_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Code 68: the player loses equipped weapons, protectors or accessories (the
// row's P1 bits 0, 1 and 2) onto cells near and far. The cells' order comes
// from the user's own decision stream, so only a non-player user can drop.
class drop_equip_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// Code 34: the target drops to 1 hit point; the player's fall marks the floor.
class sacrifice_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// The kind for a row of effect code 32, 34 or 68; null for any other code.
kind_ptr make_drop_sacrifice_kind(act::action_t* act, participant_t* user, use_t* use,
                                  data::skill_record_t row, data::skill_record_t item);

// Whether the bag holds an item the drop kind could knock out: one with a
// unit record that is not worn equipment.
bool drop_items_helps(const data::inventory_t& bag);
// The decisions' verdict for code 32: 0 on the living player with such an item, else 2.
int32_t drop_items_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);

// The order class of a cell where lost equipment may land, by its Chebyshev
// distance d from the victim's cell: 4 at the cell itself, d for 1 to 3, 5
// beyond; NaN when either cell is unset, so such cells sort last.
double equip_cell_class(horizontal_t<int32_t> victim, horizontal_t<int32_t> cell);

// Whether the battle's floor holds a sacrifice (the flag stays for the floor).
bool sacrifice_made(system_t::implement_t& battle);

// Fills the rules-table entries and the decisions' verdicts this folder serves.
void register_drop_sacrifice(rules_table_t& rules);

}  // namespace plovik::battle::logic
