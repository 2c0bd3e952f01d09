// The kinds that refine and append to the bag's items, sense the floor, retreat, cremate and clear traps.
#pragma once

#include <cstdint>
#include <map>

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"
#include "data/records.h"
#include "stratum/grid/grid_types.h"

namespace plovik::battle {
struct general_t;
}

namespace plovik::battle::logic {

// Raises (or lowers) the refine level of the first worn piece of the row's item type.
class refine_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// Gives every weapon the user wears the row's append.
class append_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// Adds floor knowledge, for some turns or for the floor, and may show the hidden traps.
class detector_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// Takes floor knowledge away again.
class jamming_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// Ends the battle as a retreat.
class retreat_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// Burns one item of the burnable category in the player's bag, with the row's chance.
class cremation_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// Clears floor objects by kind; a target opponent vanishes.
class remove_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
  bool before_compute(participant_list_t& all) override;
};

// The reveal word of the floor that keeps the knowledge given for the whole floor.
uint32_t& permanent_knowledge(general_t& knowledge);

// The decisions' verdict of a detector row: 2 when the target's floor already
// knows every bit of it for good, else 0.
int32_t detector_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);

// The areas of the battle's units with nonzero ally flags, by unit id.
std::map<unit::unit_id_t, h_rect_t<int>> ally_areas(const action_t& rule);

// The kind for a row of effect code 14, 15, 16, 17, 18, 19 or 67; null for any other code.
kind_ptr make_refine_sense_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                                data::skill_record_t item);

// Fills the rules-table entries and the decisions' verdicts this folder serves.
void register_refine_sense(rules_table_t& rules);

}  // namespace plovik::battle::logic
