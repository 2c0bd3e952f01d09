// The kinds that move units across the floor at once: warp (code 7) and
// recall (code 53), the step that puts a moved unit on its new cell, and the
// decisions' test of a warp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"

namespace plovik::battle::unit {
class lower_t;
}

namespace plovik::battle::logic {

// Sends each target to a new place: next to the party member warped before
// it, to the row's destination (the exit, the warp traps) or to a random
// place away from where it stood. A warp that reaches a party member takes
// the whole party along, the player first.
class warp_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
  bool apply(act::subject_t& subject, participant_t& target) override;

 private:
  // The party members the warp took along; the list holds them for the use.
  std::vector<std::unique_ptr<participant_t>> added_;
};

// Brings each valet back next to the unit it follows in the party chain.
class recall_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// The kind for a row of effect code 7 or 53; null for any other code.
kind_ptr make_displacement_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                                data::skill_record_t item);

// Installs the warp's usefulness test for the decisions.
void register_displacement(rules_table_t& rules);

// A warp also takes the moved unit's marker down when it is an enemy's.
enum class move_form { warp, recall };

// Puts the target's unit on the cell (its new top-left cell): the grapple
// it held lets go of its partner's hold condition, the subject and the
// battle's placed units hear of the move, and the partner follows.
void place_moved_unit(action_t& kind, act::subject_t& subject, participant_t& target, cell_t cell,
                      move_form form);

// The order of a recall's targets: the player, then the valets by their
// turn order, then every other unit.
bool recall_order_less(const participant_t* a, const participant_t* b);

// Notes a trap in view under the warping player, for the next sight pass;
// false, so that a walk over the objects goes on.
bool note_visible_trap(unit::unit_t& player, const unit::lower_t& object);

// A warp helps a target in a pinch, or a valet whose player is in a pinch;
// never one that counts as an object.
bool warp_helps(unit::unit_t& user, unit::unit_t& target);
// 0 when the warp helps, else 2.
int32_t warp_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);

}  // namespace plovik::battle::logic
