// The two walks of the usefulness test: one candidate, or the candidates of
// each facing under that facing.
#include <algorithm>
#include <vector>

#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/use/skill_rows.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {

namespace {

// Puts the user's facing back however the walk ends.
class facing_guard_t {
 public:
  // The user is held by reference and must outlive the guard; the old facing comes back even when
  // an evaluator throws.
  explicit facing_guard_t(unit::unit_t& user) : user_(user), saved_(user.dir) {}
  ~facing_guard_t() { user_.dir = saved_; }
  facing_guard_t(const facing_guard_t&) = delete;
  facing_guard_t& operator=(const facing_guard_t&) = delete;

 private:
  unit::unit_t& user_;
  int32_t saved_;
};

// The verdicts a walk counts: a good target and a considered one.
constexpr int32_t kGood = 0;
constexpr int32_t kGoodNoted = 1;
constexpr int32_t kLeftOut = 3;

// The list may be a reordered copy of the entry's own, so results go to the entry's count and
// `facings`, not to the candidates' good flags. Verdicts 3, 0, 1 give a good_count of 1, note the
// facing and return true.
bool walk_candidates(unit::unit_t& user, facing_entry_t& entry,
                     const std::vector<judge_candidate_t>& candidates, data::skill_record_t row,
                     judge_memo_t& memo, const evaluator_t& evaluator, facing_set_t* facings) {
  bool counted = false;
  int32_t previous = 0;
  for (const judge_candidate_t& candidate : candidates) {
    int32_t verdict = judge_unit(user, candidate, row, memo, evaluator, previous);
    if (verdict == kLeftOut) continue;
    if (verdict == kGood) {
      ++entry.good_count;
      verdict = 1;
    } else if (verdict == kGoodNoted) {
      if (facings) facings->insert(entry.facing);
      verdict = 2;
    } else {
      verdict = 2;
    }
    // Holds 0 until one candidate counts, then keeps that first class: 1 for a good target, 2 for
    // the others. The remapping above keeps a good verdict, itself 0, distinct from "none yet".
    if (previous == 0) previous = verdict;
    counted = true;
  }
  return counted;
}

}  // namespace

int32_t judge_unit(unit::unit_t& user, const judge_candidate_t& candidate, data::skill_record_t row,
                   judge_memo_t& memo, const evaluator_t& evaluator, int32_t previous) {
  unit::unit_t* target = candidate.target.get();
  if (!target || !filter_accepts(row, *target)) return kLeftOut;
  // The key is the target alone: a unit listed under several facings keeps the verdict from the
  // first, and a memo filled for one row must not be passed with another. A side-filter rejection
  // returns earlier and is not remembered.
  if (const auto found = memo.find(target); found != memo.end()) return found->second;
  const int32_t verdict = evaluator(user, *target, row, previous);
  memo.emplace(target, verdict);
  return verdict;
}

bool judge_one(unit::unit_t& user, judge_candidate_t& candidate, data::skill_record_t row, judge_memo_t& memo,
               const evaluator_t& evaluator, facing_set_t* facings) {
  switch (judge_unit(user, candidate, row, memo, evaluator, 0)) {
    case kGood:
      candidate.good = 1;
      return true;
    case kGoodNoted:
      if (facings) facings->insert(user.dir);
      return true;
    case kLeftOut:
      return false;
    default:
      return true;
  }
}

bool judge_facings(unit::unit_t& user, std::vector<facing_entry_t>& entries, data::skill_record_t row,
                   judge_memo_t& memo, const evaluator_t& evaluator, facing_set_t* facings,
                   bool player_first) {
  const facing_guard_t guard(user);
  bool counted = false;
  std::vector<judge_candidate_t> reordered;
  for (facing_entry_t& entry : entries) {
    user.dir = entry.facing;
    const std::vector<judge_candidate_t>* candidates = &entry.candidates;
    // Order matters because the first counted candidate sets `previous` for the rest. Sorting a
    // copy leaves the entry's own order alone.
    if (player_first && entry.candidates.size() >= 2) {
      reordered = entry.candidates;
      std::stable_partition(reordered.begin(), reordered.end(), [](const judge_candidate_t& c) {
        return c.target && (ally_flags(*c.target) & 0x01);
      });
      candidates = &reordered;
    }
    // The call is the whole condition so that it runs for every entry; `counted ||
    // walk_candidates(...)` would skip the counts of later facings.
    if (walk_candidates(user, entry, *candidates, row, memo, evaluator, facings)) counted = true;
  }
  return counted;
}

void register_evaluation_walks() {
  evaluation_table().judge_one = &judge_one;
  evaluation_table().judge_facings = &judge_facings;
}

}  // namespace plovik::battle::logic
