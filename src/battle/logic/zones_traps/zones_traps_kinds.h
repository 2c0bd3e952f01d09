// The kinds that lay zones and traps, request a step, absorb, and show registered messages.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/support/weighted_pick.h"
#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"
#include "data/random.h"
#include "data/records.h"

namespace plovik::driver {
class node_t;
}

namespace plovik::battle::logic {

// Code 35: a zone object of the row's race (+32) under the user, while
// nothing lies there yet.
class add_zone_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  // No floor object lies on the user's area (answered once per target unit).
  bool is_hit(participant_t& target) override;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Code 38: the user acts again after a use that stole or took from the target.
class req_step_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Code 42: the user heals by a share (the row's first real) of the damage
// the use dealt each target; the whole amount is logged once after the targets.
class absorb_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
  void after_compute(participant_list_t& all, bool done) override;

  // The amount absorbed in the current use.
  double absorbed = 0.0;
};

// Code 59: a non-player user scatters catalogue traps on up to four rings of
// cells around itself.
class add_trap_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// The kinds that fill the floor's rooms with traps.
class add_trap_b_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;

 protected:
  // The free cells of the rooms, shuffled with `engine`, and how many open
  // room cells there are.
  struct room_cells_t {
    std::vector<horizontal_t<int>> candidates;
    int32_t open_cells = 0;
  };
  room_cells_t free_room_cells(Xorshift::xorshift_t<64>& engine) const;
  // A trap of `record` on the last candidate, which leaves the list; its
  // figure waits for `figures`. A revealed trap shows at once.
  void place_on_last(room_cells_t& cells, data::unit_record_t record, bool revealed,
                     const std::shared_ptr<driver::node_t>& figures);
};

// Code 63: a non-player user lays traps of the row's race (+32) on a share of
// the open room cells: hidden ones (+56) first, then revealed ones (+52).
class add_trap_fr_t : public add_trap_b_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(participant_list_t& all) override;
};

// Code 66: an enemy lays traps drawn from its skill's parameter entry on a
// share ("area-ratio") of the free room cells; each use moves to the next stage.
class add_trap_ex_t : public add_trap_b_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(participant_list_t& all) override;
};

// The kind for a row of effect code 35, 38, 42, 59, 63, 66 or 69; null for any other code.
kind_ptr make_zones_traps_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                               data::skill_record_t item);
// The message kind (code 69), made where it is defined.
kind_ptr make_message_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                           data::skill_record_t item);

// The configuration's trap catalogue: (trap race, weight) pairs from
// configuration ids 180 and 181 on, two ids a pair, ending at the first pair
// whose race id is 0 or missing. Races without a unit record are left out; a
// weight that is missing, not a finite number or negative counts as 0.
struct trap_catalogue_t {
  std::vector<weighted_entry_t<data::unit_record_t>> entries;
  double total = 0.0;
};
trap_catalogue_t trap_catalogue();

// The decisions' verdict on a row of code 59: whether the floor's revealed
// traps of the awakening kind (race flag bit 26) call for more traps.
int32_t add_trap_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);

// Fills the rules-table entries and the decisions' verdicts this folder serves.
void register_zones_traps(rules_table_t& rules);

}  // namespace plovik::battle::logic
