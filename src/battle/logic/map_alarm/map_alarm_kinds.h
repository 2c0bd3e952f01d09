// The kinds that wipe the map and the bag's knowledge, reverse a unit's memory, raise and lower the alarm,
// and combine.
#pragma once

#include <cstdint>

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"

namespace plovik::battle::logic {

// Code 22: never applies.
class combine_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Code 25: an enemy's route memory turned inside out.
class rev_log_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Code 27: the player forgets the floor's map and the traps found on it.
class forget_map_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// Code 29: the player forgets which items of the bag are identified.
class forget_item_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Code 30: its targets only count as hit.
class hit_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(participant_t& target) override;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// The floor-wide records a use sets before its targets (the alarm, the loss countdown).
class global_bad_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;

 protected:
  // A floor event's use aimed at nobody changes nothing.
  bool aimed_at_nobody() const;
  // The battle the use runs in: the user's, else the act action's.
  system_t::implement_t* battle() const;
};

// Code 31: raises the floor alarm (or renews it) and wakes the enemies.
class alert_t : public global_bad_t {
 public:
  using global_bad_t::global_bad_t;
  bool before_compute(participant_list_t& all) override;
};

// Code 56: starts (or renews) the floor's loss countdown.
class loss_t : public global_bad_t {
 public:
  using global_bad_t::global_bad_t;
  bool before_compute(participant_list_t& all) override;
};

// Code 52: clears the floor alarm.
class dealert_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// The identified bag items that item forgetting can touch: a record that is
// not always identified, not worn, a non-zero id and the known bit. An item
// that is neither known nor unknown is marked unknown on the way.
int32_t count_forgettable_identified();

// The decisions' verdicts (0 a good target, 2 not).
int32_t combine_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);
int32_t forget_item_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);
int32_t alarm_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);
int32_t dealert_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);

// The kind for a row of effect code 22, 25, 27, 29, 30, 31, 52 or 56; null for any other code.
kind_ptr make_map_alarm_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                             data::skill_record_t item);

// Fills the rules-table entries and the decisions' verdicts this folder serves.
void register_map_alarm(rules_table_t& rules);

}  // namespace plovik::battle::logic
