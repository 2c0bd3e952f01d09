// The reward grade tables and the candidate draws of a reward layout.
#include "battle/mode/reward_lists.h"

#include <algorithm>

#include "data/queries.h"
#include "data/random.h"
#include "data/tables.h"

namespace plovik::battle {
namespace reward_lists_local {

using lists_t = system_t::implement_t::reward_lists_t;

// Entry k belongs to grade k + 1; list_of matches weapons against these records.
constexpr std::array<int32_t, 3> kGradeRecords = {10, 20, 30};

// By grade 1 to 3: the limit of each weapon list below the grade, then of
// lists 3 (protectors), 4 (accessories) and 5 to 7 (the special kinds).
struct grade_row_t {
  int32_t weapons;
  int32_t protectors;
  int32_t accessories;
  int32_t specials;
  std::array<int32_t, lists_t::kPlacements> order;
};
// Each row names a list in its order exactly as often as that list's limit, which adds up to the
// nine placements. For grade 3 that is 2 + 2 + 2 weapons, 2 protectors and 1 accessory. Change a
// limit and its order together.
constexpr std::array<grade_row_t, 3> kGrades = {{
    {3, 2, 1, 1, {4, 5, 6, 0, 0, 0, 7, 3, 3}},
    {3, 2, 1, 0, {4, 1, 1, 0, 0, 0, 1, 3, 3}},
    {2, 2, 1, 0, {4, 1, 1, 0, 0, 2, 2, 3, 3}},
}};

// Drop-table ids of these kinds (the id's top byte) take part.
bool is_reward_kind(int32_t id) {
  const uint32_t kind = static_cast<uint32_t>(id) >> 24;
  return kind == 2 || kind == 3 || kind == 4 || kind == 6;
}

}  // namespace reward_lists_local
using namespace reward_lists_local;

lists_t::reward_lists_t(int32_t requested) : grade(std::clamp(requested, 1, 3)) {
  for (size_t k = 0; k < grade_records.size(); ++k)
    grade_records[k] = data::find_unit_record(kGradeRecords[k]);
  const grade_row_t& row = kGrades[static_cast<size_t>(grade - 1)];
  // Grade 2 gives lists 0 and 1 a limit of 3 and list 2 a limit of 0. Limits do not close a list
  // here; reopen() does that.
  for (size_t k = 0; k < 3; ++k) lists[k].limit = static_cast<int32_t>(k) < grade ? row.weapons : 0;
  lists[3].limit = row.protectors;
  lists[4].limit = row.accessories;
  for (size_t k = 5; k < kLists; ++k) lists[k].limit = row.specials;
}

int32_t lists_t::list_of(data::unit_record_t record) const {
  if (!record) return -1;
  switch (record.type()) {
    case data::kTypeWeapon:
      // Only kinds up to the current grade are tried, so a weapon of a higher grade goes nowhere.
      // The lowest matching grade wins.
      for (int32_t k = 0; k < grade; ++k) {
        const data::unit_record_t kind = grade_records[static_cast<size_t>(k)];
        if (kind && record.stack_limit_or_weapon_kind() == kind.weapon_mask_or_price()) return k;
      }
      return -1;
    case data::kTypeProtector:
      return 3;
    case data::kTypeAccessory:
      return 4;
    case 10:
      for (size_t k = 0; k < kSpecialKinds.size(); ++k)
        if (record.category() == kSpecialKinds[k]) return static_cast<int32_t>(5 + k);
      return -1;
    default:
      return -1;
  }
}

// Looks at the open flag and not the limit, so a list may grow past its limit until the next
// reopen(). The set drops an item that compares equal to one it already holds.
void lists_t::offer(data::unit_record_t record) {
  const int32_t n = list_of(record);
  if (n < 0) return;
  list_t& list = lists[static_cast<size_t>(n)];
  if (list.open) list.items.insert(data::item_t(record, 0));
}

bool lists_t::reopen() {
  bool any = false;
  for (list_t& list : lists) {
    // A list with limit 3 stays open at 2 items and closes at 3; one with limit 0 is closed even
    // when empty.
    list.open = static_cast<int64_t>(list.items.size()) < list.limit;
    any = any || list.open;
  }
  return any;
}

const std::array<int32_t, lists_t::kPlacements>& lists_t::placement_order() const {
  return kGrades[static_cast<size_t>(grade - 1)].order;
}

void system_t::implement_t::draw_reward_candidates(reward_lists_t& lists) {
  const int32_t level = drop_level();
  for (const data::dropped_record_t drop : data::drop_records()) {
    const int32_t id = drop.id();
    if (!is_reward_kind(id)) continue;
    // The chance is drawn before the list is looked at, so closed lists do not alter the sequence
    // of draws from ritem.
    if (!Xorshift::chance(data::drop_rate(drop, level), ritem)) continue;
    const data::unit_record_t record = data::find_unit_record(id);
    // The id is compared as well, so a record found under another id is not offered.
    if (record && record.id() == id) lists.offer(record);
  }
}

}  // namespace plovik::battle
