// The evaluator slots and the two entries of the decisions' usefulness test.
#include "battle/logic/helpers/evaluation_dispatch.h"

#include <algorithm>
#include <utility>

#include "battle/unit/unit.h"

namespace plovik::battle::logic {

namespace {

constexpr int kByte81 = 5;  // flag bytes are numbered from +76
constexpr int kByte82 = 6;
constexpr uint8_t kForDecisions = 0x10;  // byte 81 bit 4
constexpr uint8_t kNotWeighed = 0x20;    // byte 82 bit 5
constexpr int32_t kStealCode = 37;
constexpr int32_t kSharedCode = 56;  // weighed by code 31's evaluator

}  // namespace

evaluation_table_t& evaluation_table() {
  // A function-local static is built on the first call, so code that registers evaluators during
  // static initialisation cannot meet an unbuilt table.
  static evaluation_table_t table;
  return table;
}

int32_t evaluator_slot(int32_t code) {
  if (code == kSharedCode) code = 31;
  int32_t slot = 0;
  // 56 is skipped without taking a slot number, so the 23 codes fill slots 0 to 21: 52 gets 16, 59
  // gets 17, and 56 itself, turned into 31 above, gets 11.
  for (const int32_t c : kEvaluatedCodes) {
    if (c == kSharedCode) continue;
    if (c == code) return slot;
    ++slot;
  }
  return -1;
}

void set_evaluator(int32_t code,
                   int32_t (*test)(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row)) {
  const int32_t slot = evaluator_slot(code);
  // A null test is refused because the wrapper below would still be a non-empty function, pass
  // row_evaluator's emptiness check and then call through a null pointer.
  if (slot < 0 || !test) return;
  evaluation_table().evaluators[static_cast<size_t>(slot)] = [test](unit::unit_t& user, unit::unit_t& target,
                                                                    data::skill_record_t row, int32_t) {
    return test(user, target, row);
  };
}

// Replaces whatever the slot held, so installing for 56 also changes 31; an empty evaluator leaves
// the slot as it was.
void set_full_evaluator(int32_t code, evaluator_t evaluator) {
  const int32_t slot = evaluator_slot(code);
  if (slot < 0 || !evaluator) return;
  evaluation_table().evaluators[static_cast<size_t>(slot)] = std::move(evaluator);
}

// The pointer leads into the static table and stays valid after the call, but a later install in
// the same slot changes what it refers to. The row is tested before its flags are read.
const evaluator_t* row_evaluator(data::skill_record_t row) {
  if (!row || !(row.flags(kByte81) & kForDecisions) || (row.flags(kByte82) & kNotWeighed)) return nullptr;
  const int32_t slot = evaluator_slot(row.type());
  if (slot < 0) return nullptr;
  const evaluator_t& evaluator = evaluation_table().evaluators[static_cast<size_t>(slot)];
  return evaluator ? &evaluator : nullptr;
}

bool judge_row_one(unit::unit_t& user, judge_candidate_t& candidate, data::skill_record_t row,
                   judge_memo_t& memo, facing_set_t* facings) {
  const evaluator_t* evaluator = row_evaluator(row);
  const auto& walk = evaluation_table().judge_one;
  return evaluator && walk && walk(user, candidate, row, memo, *evaluator, facings);
}

bool judge_row_facings(unit::unit_t& user, std::vector<facing_entry_t>& entries, data::skill_record_t row,
                       judge_memo_t& memo, facing_set_t* facings) {
  const evaluator_t* evaluator = row_evaluator(row);
  const auto& walk = evaluation_table().judge_facings;
  if (!evaluator || !walk) return false;
  const bool player_first = row.type() == kStealCode && (user.type & unit::type_word::kBoss);
  return walk(user, entries, row, memo, *evaluator, facings, player_first);
}

}  // namespace plovik::battle::logic
