// Condition sets: the timed conditions of a unit, run down turn by turn.
#include <algorithm>

#include "data/passive_set.h"
#include "data/tables.h"

namespace plovik::data {
namespace {

// btCondition flags (+42).
constexpr uint8_t kConditionNoRunDown = 0x20;
constexpr uint8_t kConditionTransferable = 0x40;
constexpr uint8_t kConditionKept = 0x04;
// btPassive flag (+44): removed by cleansing.
constexpr uint8_t kRowCleansable = 0x01;
// With passive 0x24000009 conditions run down at half speed, except this one.
constexpr int32_t kUnhalvedCondition = 0x24000004;
// Slightly below zero so that rounding in fractional steps does not end a condition early. An
// entry at 1.0 turn drops to 0.0 and stays, then goes at -1.0 on the next full step.
constexpr double kGone = -0.1;

// Erases the entries `remove` picks (it may also change them first); entries
// without a passive row always go. The id list is taken just before the
// first erase.
template <class F>
condition_removal_t remove_entries(condition_set_t& set, F remove) {
  // Entries without a row are dropped before `remove` is asked, so the callbacks may read
  // entry.passive unchecked. The ids are collected once, while the set is still whole, and so
  // include entries that stay.
  condition_removal_t result;
  for (auto it = set.begin(); it != set.end();) {
    if (!it->second.passive || remove(it->second)) {
      if (!result.removed) {
        result.ids = condition_ids(set);
        result.removed = true;
      }
      it = set.erase(it);
    } else {
      ++it;
    }
  }
  return result;
}

// The kept flag blocks a transfer only when the caller asks for it; an entry without a condition
// record never moves.
bool transferable(const condition_entry_t& entry, bool exclude_kept) {
  if (!entry.condition) return false;
  const uint8_t flags = entry.condition.flags42();
  return (flags & kConditionTransferable) && !(exclude_kept && (flags & kConditionKept));
}

bool row_of(const condition_entry_t& entry, int32_t condition_id) {
  return entry.passive && entry.passive.id() == condition_id;
}

}  // namespace

// Either lookup may find nothing. Without a passive row the entry is filed under kind 0 and goes
// at the next pass of remove_entries.
condition_entry_t make_condition_entry(int32_t condition_id, int32_t value, double turns) {
  condition_entry_t entry;
  entry.condition_id = condition_id;
  entry.value = value;
  entry.passive = find_passive_record(condition_id, value);
  entry.condition = find_condition_record(condition_id);
  entry.turns = turns;
  return entry;
}

info::passive condition_key(const condition_entry_t& entry) {
  return info::passive{entry.passive ? entry.passive.kind() : 0};
}

// Entries are not merged: adding the same condition twice gives two entries, each with its own
// turns.
condition_set_t::iterator add_condition(condition_set_t& set, int32_t condition_id, int32_t value,
                                        double turns) {
  condition_entry_t entry = make_condition_entry(condition_id, value, turns);
  const info::passive key = condition_key(entry);
  return set.emplace(key, std::move(entry));
}

std::vector<int32_t> condition_ids(const condition_set_t& set) {
  std::vector<int32_t> ids;
  ids.reserve(set.size());
  for (const auto& [kind, entry] : set) ids.push_back(entry.condition_id);
  // The set is ordered by kind, not by id, and unique drops only neighbouring duplicates, so the
  // sort has to come first.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

condition_removal_t advance_conditions(condition_set_t& set, const passive_counts_t& kind56, bool halving) {
  return remove_entries(set, [&](condition_entry_t& entry) {
    double step = 1.0;
    if (entry.condition) {
      if (entry.condition.flags42() & kConditionNoRunDown) return false;
      // The additions come before the halving: two counts of a row with amount 0.5 make the step
      // 2.0, and halving brings it back to 1.0. An entry without a condition record skips both and
      // loses one turn.
      for (const auto& [row, count] : kind56)
        if (row.target() == entry.condition_id) step += count * static_cast<double>(row.first_amount());
      if (halving && entry.condition_id != kUnhalvedCondition) step /= 2.0;
    }
    entry.turns -= step;
    return entry.turns < kGone;
  });
}

// Takes a full turn from the entries whose row has this id, whatever the no-run-down flag or
// halving say. Like the other removals built on remove_entries, it also sweeps out entries without
// a row.
condition_removal_t remove_condition_turn(condition_set_t& set, int32_t condition_id) {
  return remove_entries(set, [&](condition_entry_t& entry) {
    if (!row_of(entry, condition_id)) return false;
    entry.turns -= 1.0;
    return entry.turns < kGone;
  });
}

condition_removal_t remove_condition(condition_set_t& set, int32_t condition_id) {
  return remove_entries(set, [&](const condition_entry_t& entry) { return row_of(entry, condition_id); });
}

condition_removal_t remove_cleansable_conditions(condition_set_t& set) {
  return remove_entries(
      set, [](const condition_entry_t& entry) { return entry.passive.flags() & kRowCleansable; });
}

condition_removal_t clear_conditions(condition_set_t& set) {
  condition_removal_t result;
  // An empty set reports removed = false, so callers can tell that nothing changed.
  if (set.empty()) return result;
  result.removed = true;
  result.ids = condition_ids(set);
  set.clear();
  return result;
}

// The two sets must be different objects, since a moved entry would otherwise be met again by the
// loop. Unlike the removals, this leaves entries without a passive row alone unless their
// condition record makes them transferable.
condition_transfer_t transfer_conditions(condition_set_t& set, condition_set_t& other, bool exclude_kept) {
  condition_transfer_t result;
  for (auto it = set.begin(); it != set.end();) {
    if (!transferable(it->second, exclude_kept)) {
      ++it;
      continue;
    }
    if (!result.moved) {
      result.ids = condition_ids(set);
      result.other_ids = condition_ids(other);
      result.moved = true;
    }
    // Copied with its remaining turns under the same kind, and before the erase, which destroys
    // the source entry.
    other.emplace(it->first, it->second);
    it = set.erase(it);
  }
  return result;
}

bool has_transferable_condition(const condition_set_t& set, bool exclude_kept) {
  return std::any_of(set.begin(), set.end(),
                     [exclude_kept](const auto& entry) { return transferable(entry.second, exclude_kept); });
}

}  // namespace plovik::data
