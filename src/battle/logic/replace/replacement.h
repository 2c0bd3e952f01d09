// Replacing a unit by others after a hit (its transformation, the units it
// calls, its split) and the sweep of the hostile units once the last boss
// has fallen.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/orders/order_tree.h"
#include "battle/logic/use/action_base.h"

namespace plovik::battle::logic {

// The presentation-side steps a replacement asks of the battle; an empty
// slot does nothing (a figure counts as idle).
struct replace_links_t {
  // Whether the unit's figure still plays a motion.
  std::function<bool(unit::unit_t& unit)> figure_busy;
  // Shows the unit's figure at once with the display token.
  std::function<void(unit::unit_t& unit, const std::shared_ptr<void>& token)> show_figure;
  // Refreshes the HP gauge over the unit's figure.
  std::function<void(unit::unit_t& unit)> refresh_hp_display;
};
replace_links_t& replace_links();

// The old unit turns into a unit of `transform_to`.
void apply_transform(act::action_t& act, act::subject_t& subject, participant_t& target);
// The old unit gives way to the units of `call_list`, each with half its HP.
void apply_call(act::action_t& act, act::subject_t& subject, participant_t& target);
// The old unit breaks into the pieces of `split_list`.
void apply_split(act::action_t& act, act::subject_t& subject, participant_t& target);
// The three in the resolution's order, for those the participant holds.
void replace_units(act::action_t& act, participant_t& target);

// The resolution's defeat step, as the sweep calls it: (act, defeat slot,
// reason slot, killer, victim, flag) → whether the victim fell.
using settle_fn = std::function<bool(act::action_t& act, int32_t& slot, int32_t* reason, unit::unit_t* killer,
                                     unit::unit_t& victim, bool flag)>;

// After a use: without a living boss the kind-4 objects go and every
// hostile unit falls through `settle` with its drops.
void sweep_after_boss(act::action_t& act, unit::unit_t& user, const settle_fn& settle);
// At a turn's end: the same as orders appended to `orders`, without the
// defeat step; on layer 2 with a last actor, else on layer 1.
void sweep_after_boss_turn(act::order_list_t& orders, unit::unit_t& fallen, double time,
                           const std::shared_ptr<unit::unit_t>& last_actor);

// Takes the kind-4 objects off the floor object list (the others keep their
// order) and advances its change counter once; their ids in list order.
std::vector<unit::unit_id_t> take_swept_objects(system_t::implement_t& battle);

// Whether the battle's unit map holds a boss with at least 1 HP.
bool boss_alive(system_t::implement_t& battle);

}  // namespace plovik::battle::logic
