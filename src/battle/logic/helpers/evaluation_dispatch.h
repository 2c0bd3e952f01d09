// The decisions' entry to the usefulness of an effect row: the evaluator
// slots by effect code and the two walks (one candidate, or candidates per
// facing), which the usefulness rules fill in; an empty slot or walk
// answers false.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "data/records.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

// An evaluator's verdict on one target: 0 good, 1 good with the facing
// noted, 2 considered but not good, 3 left out.
using evaluator_t = std::function<int32_t(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row,
                                          int32_t previous)>;

// One candidate target of the single form.
struct judge_candidate_t {
  std::shared_ptr<unit::unit_t> target;
  uint8_t good = 0;
};
// The candidates of one facing.
struct facing_entry_t {
  int32_t facing = -1;
  int32_t good_count = 0;
  std::vector<judge_candidate_t> candidates;
};
// Verdicts already given in one decision.
using judge_memo_t = std::map<const unit::unit_t*, int32_t>;
using facing_set_t = std::set<int32_t>;

// The effect codes that have an evaluator, in slot order; 31 and 56 share one.
inline constexpr std::array<int32_t, 23> kEvaluatedCodes = {2,  3,  4,  5,  7,  9,  16, 21, 22, 23, 29, 31,
                                                            32, 37, 41, 49, 52, 56, 59, 61, 62, 63, 65};
inline constexpr size_t kEvaluatorSlots = 22;

struct evaluation_table_t {
  std::array<evaluator_t, kEvaluatorSlots> evaluators;
  std::function<bool(unit::unit_t& user, judge_candidate_t& candidate, data::skill_record_t row,
                     judge_memo_t& memo, const evaluator_t& evaluator, facing_set_t* facings)>
      judge_one;
  std::function<bool(unit::unit_t& user, std::vector<facing_entry_t>& entries, data::skill_record_t row,
                     judge_memo_t& memo, const evaluator_t& evaluator, facing_set_t* facings,
                     bool player_first)>
      judge_facings;
};

// The program's table, filled by the usefulness rules when they register.
evaluation_table_t& evaluation_table();

// The slot of an effect code; -1 for a code without an evaluator.
int32_t evaluator_slot(int32_t code);
// Installs a kind's usefulness test, one that does not read the previous
// verdict, in its code's slot (nothing for a code without one).
void set_evaluator(int32_t code,
                   int32_t (*test)(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row));
// Installs an evaluator that reads the previous verdict.
void set_full_evaluator(int32_t code, evaluator_t evaluator);
// The row's evaluator: none when the row is not for the decisions (byte 81
// bit 4 clear or byte 82 bit 5 set), when its code has no slot, or when the
// slot is still empty.
const evaluator_t* row_evaluator(data::skill_record_t row);

// The single-candidate entry: false without an evaluator, else judge_one.
bool judge_row_one(unit::unit_t& user, judge_candidate_t& candidate, data::skill_record_t row,
                   judge_memo_t& memo, facing_set_t* facings);
// The per-facing entry: false without an evaluator, else judge_facings with
// the player-first flag (the user's foe bit 1, for code 37 alone).
bool judge_row_facings(unit::unit_t& user, std::vector<facing_entry_t>& entries, data::skill_record_t row,
                       judge_memo_t& memo, facing_set_t* facings);

// The walks themselves. judge_unit: 3 without a target or for a unit the
// row's side filter (byte 72) rejects, else the memo's verdict, else the
// evaluator's, remembered.
int32_t judge_unit(unit::unit_t& user, const judge_candidate_t& candidate, data::skill_record_t row,
                   judge_memo_t& memo, const evaluator_t& evaluator, int32_t previous);
// One candidate: verdict 0 sets its good flag, 1 notes the user's facing;
// true unless the candidate is left out.
bool judge_one(unit::unit_t& user, judge_candidate_t& candidate, data::skill_record_t row, judge_memo_t& memo,
               const evaluator_t& evaluator, facing_set_t* facings);
// Each entry under its own facing (the user's facing is put back on every way
// out): good targets counted, noted facings entered; true when any candidate
// was counted. With `player_first`, the player's side is asked first.
bool judge_facings(unit::unit_t& user, std::vector<facing_entry_t>& entries, data::skill_record_t row,
                   judge_memo_t& memo, const evaluator_t& evaluator, facing_set_t* facings,
                   bool player_first);
// Installs judge_one and judge_facings as the table's walks.
void register_evaluation_walks();

}  // namespace plovik::battle::logic
