// The rule kinds that give, take off and copy conditions, and their
// evaluators for the decisions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "battle/logic/conditions/condition_give.h"
#include "battle/logic/use/action_base.h"

namespace plovik::battle::logic {

// Base of the condition-giving kinds.
class base_add_condition_t : public action_t {
 public:
  using action_t::action_t;

  // 1 lands for sure, 0 passes (or no chance test), -1 fails.
  virtual int32_t roll(participant_t& target, int32_t id);

  bool accepts(participant_t& target, data::condition_record_t record);
  bool lands(participant_t& target, data::condition_record_t record, bool roll_only);

  struct give_result_t {
    bool done = false;
    bool added = false;
  };
  // The first text is logged in any case, the second only when added.
  give_result_t give(act::subject_t* subject, participant_t& target, data::condition_record_t record,
                     int32_t variant, int32_t turns, int32_t extra, bool force_reaction,
                     const act::text_t& first, const act::text_t& second);

 protected:
  // A non-player unit's decision log, made when absent.
  static void set_decision_flags(unit::unit_t& unit, int32_t id, bool fresh, bool same_class);
};

// The passive entry being tried, with the names the amounts use.
struct passive_entry_view_t {
  int32_t key = 0, key2 = 0, key3 = 0, min_count = 0;
  float rate_a = 0, rate_b = 0, rate_c = 0;
  static passive_entry_view_t of(data::passive_record_t row);
  // The value for a target of rank 0, 1 or 2.
  float by_rank(int32_t rank) const { return rank >= 2 ? rate_c : rank == 1 ? rate_b : rate_a; }
};

// Whether a resistance entry (kind 3) matches the condition.
bool resists(const passive_entry_view_t& entry, data::condition_record_t record);

// Code 4: the row's condition with a chance and turns.
class condition_t : public base_add_condition_t, public has_is_hit_t {
 public:
  condition_t(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
              data::skill_record_t item);
  bool apply(act::subject_t& subject, participant_t& target) override;
  int32_t roll(participant_t& target, int32_t id) override;
  bool is_hit(participant_t& target) override;

  // Gives the row's condition to `target` from `source`; with `reflection`
  // the reflection is reported on that subject first.
  bool deliver(act::subject_t* subject, participant_t& target, participant_t& source,
               act::subject_t* reflection);

  const uint8_t* params = nullptr;  // the row from byte 32

 private:
  bool remembered(participant_t& target, bool roll_only);
  data::condition_record_t record_;
};

// Code 28 (and the resolution's own row): the conditions the user's kind-2 entries carry.
class inflict_t : public base_add_condition_t, public has_global_before_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
  int32_t roll(participant_t& target, int32_t id) override;
  bool before_compute(participant_list_t& all) override;
  bool counts() override { return false; }

  passive_entry_view_t entry;
};

// Code 47: one of three conditions, in a random order, for a target with passive 78.
class greed_t : public base_add_condition_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// After all targets: the follow-up conditions of passive 114.
class bad_condition_t : public base_add_condition_t, public has_global_after_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  void after_compute(participant_list_t& all, bool done) override;
};

// After all targets: the user's kind-120 conditions when the use started a hug.
class hug_condition_t : public base_add_condition_t, public has_global_after_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  void after_compute(participant_list_t& all, bool done) override;
};

// Code 5: removes one condition or every refreshable one.
class refresh_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Code 61: the user's copyable conditions onto the target.
class copy_conditions_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Code 6: refreshes the condition signs.
class balloon_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// The reflection of a bad condition by `shield`'s unit, reported once per
// unit and action on `reflected` (messages 246 and 247); the callback, when
// given, runs after the line.
void report_reflection(act::action_t& act, data::skill_record_t row, act::subject_t* reflected,
                       unit::unit_t& shield, const std::function<void()>& callback = {});

// The kinds of the resolution's own rows (types 28, 60, 64), else null.
kind_ptr make_added_condition_kind(act::action_t* act, participant_t* user, use_t* use,
                                   data::skill_record_t row, data::skill_record_t item);
// The kinds of codes 4, 5, 6, 28, 47, 61, else null.
kind_ptr make_condition_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                             data::skill_record_t item);

// Verdicts for the decisions: 0 a good target, 2 considered but not good.
int32_t condition_suits(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t row);
int32_t refresh_suits(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t row);
int32_t copy_suits(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t row);

}  // namespace plovik::battle::logic
