// The kind that turns a weakened enemy into a valet, the capture table it
// reads and the chance of one attempt.
#pragma once

#include <cstdint>
#include <map>

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"
#include "data/records.h"

namespace plovik::battle::logic {

// The kind for a row of effect code 11; null for any other code.
kind_ptr make_capture_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                           data::skill_record_t item);

// Fills the rules-table entries this folder serves.
void register_capture(rules_table_t& rules);

// ---- The capture table ("btCapture") ----

// Loads the table now and sorts it by race (equal races keep their file
// order); a damaged file is logged and leaves the table empty.
void load_capture_table();
// The first record of the kind's race, or a null view; loads the table when
// it is stale.
data::capture_record_t find_capture_record(data::unit_record_t kind);

// ---- One target's capture ----

// What a target becomes when captured: the valet id (an ally's own kind id),
// the table's record and the unit record of that id.
struct capture_source_t {
  int32_t id = 0;
  data::capture_record_t record;
  data::unit_record_t kind_record;
};
capture_source_t capture_source(participant_t& target);

// The outcomes of a capture test.
enum capture_result : int32_t {
  kCaptured = 0,
  kDrawFailed = 1,
  kNotWeakened = -2,
  kUncapturable = -1,
};
// One attempt: counts it under the valet id in the save data's capture map
// (never past the counter's largest value) and draws on the dungeon record's
// chance engine; a target not in a pinch is refused without a count.
int32_t capture_chance(participant_t& target, const capture_source_t& source);

// Code 11: captures an enemy in a pinch by the capture table's chances.
class capture_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
  bool is_hit(participant_t& target) override;

  // kUncapturable for a target no capture can take, else capture_chance,
  // worked out once per target unit in this use.
  int32_t cached_test(participant_t& target, const capture_source_t& source);

 private:
  // The per-use memo of the tests' outcomes (the mixin's keeps booleans).
  std::map<const unit::unit_t*, int32_t> tested_;
};

}  // namespace plovik::battle::logic
