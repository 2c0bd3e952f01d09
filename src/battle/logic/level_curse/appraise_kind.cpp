// Code 36: identifying every unidentified entry of the bag, or one of them
// with the row's chance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/logic/level_curse/kind_lines.h"
#include "battle/logic/level_curse/level_curse_kinds.h"
#include "data/inventory.h"

namespace plovik::battle::logic {
namespace appraise_kind_local {

enum message_id : int32_t { kIdentified = 131, kNothingToAppraise = 189, kAppraisalFailed = 190 };

// The whole-bag form has no chance (+52 unset).
bool whole_bag(data::skill_record_t row) { return std::isnan(row.real_param(0)); }

// Settles an undecided entry on the way; an empty entry is never known.
bool unknown(data::item_t& item) { return !item.is_identified(); }

}  // namespace appraise_kind_local
using namespace appraise_kind_local;
using namespace level_curse_lines;

// Empty entries count as unidentified, so a bag with one empty entry passes even when every item
// in it is known. It peeks, since the bag is read-only here.
bool bag_has_unidentified() {
  const data::inventory_t& bag = data::bag();
  return std::any_of(bag.begin(), bag.end(),
                     [](const data::item_t& item) { return item.id == 0 || !item.peek_identified(); });
}

// The whole-bag form passes without a look at the bag; the single form needs at least one
// candidate.
int32_t appraise_precheck(const participant_t& target, data::skill_record_t row) {
  if (!open_target(target)) return kCheckFailed;
  if (whole_bag(row)) return kCheckPassed;
  return bag_has_unidentified() ? kCheckPassed : kCheckFailed;
}

bool appraise_t::is_hit(participant_t& target) {
  if (appraise_precheck(target, row) != kCheckPassed) return false;
  return remembered_chance(*this, target, row);
}

bool appraise_t::apply(act::subject_t& subject, participant_t& target) {
  if (whole_bag(row)) {
    // The hit level is tested first, so a miss never reaches is_hit. With the chance unset, is_hit
    // draws nothing and rests on the target test.
    if (subject.hit < 2 || !is_hit(target)) return false;
    for (data::item_t& item : data::bag_for_write()) {
      if (!unknown(item)) continue;
      item.set_identified(true);
      log_item(*act, kIdentified, item);
    }
    return true;
  }

  std::vector<data::item_t*> candidates;
  for (data::item_t& item : data::bag_for_write())
    if (unknown(item)) candidates.push_back(&item);
  // Tested before the hit, so a bag with nothing to identify gets its own message even on a miss.
  // It also keeps pick_index from a count of 0.
  if (candidates.empty()) {
    log_plain(*act, kNothingToAppraise);
    return false;
  }
  // The entry is picked before success is known, so the pick engine advances on a failed appraisal
  // as well.
  data::item_t& chosen = *candidates[pick_index(candidates.size())];
  if (subject.hit >= 2 && is_hit(target)) {
    chosen.set_identified(true);
    log_item(*act, kIdentified, chosen);
    return true;
  }
  log_plain(*act, kAppraisalFailed);
  return false;
}

}  // namespace plovik::battle::logic
