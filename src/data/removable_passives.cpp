/*
 * Picks out the entries whose passive may be taken, by two bits of its flag byte, and moves them
 * from one set to the other in a single pass.
 */
#include "data/removable_passives.h"

#include <algorithm>

namespace plovik::data {
namespace {

constexpr uint8_t kRemovable = 0x40;
constexpr uint8_t kNotForValets = 0x04;

}  // namespace

bool is_removable_passive(const condition_entry_t& entry, bool user_is_valet) {
  if (!entry.passive) return false;
  const uint8_t flags = entry.passive.oust_flags();
  return (flags & kRemovable) && !(user_is_valet && (flags & kNotForValets));
}

bool any_removable_passive(const condition_set_t& set, bool user_is_valet) {
  return std::any_of(set.begin(), set.end(),
                     [&](const auto& entry) { return is_removable_passive(entry.second, user_is_valet); });
}

removable_move_t move_removable_passives(condition_set_t& from, condition_set_t& to, bool user_is_valet) {
  // The ids are listed before anything moves, also when both sets are the same.
  removable_move_t result{condition_ids(from), condition_ids(to), false};
  if (&from == &to) return result;
  for (auto it = from.begin(); it != from.end();) {
    if (!is_removable_passive(it->second, user_is_valet)) {
      ++it;
      continue;
    }
    to.emplace(it->first, it->second);
    // erase() gives the next entry, since the erased iterator can no longer be advanced.
    it = from.erase(it);
    result.moved = true;
  }
  return result;
}

}  // namespace plovik::data
