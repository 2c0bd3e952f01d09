// The remover table and the remover pass over a skill list.
#include "battle/unit/skill_list.h"

#include <algorithm>

#include "data/log_line.h"

namespace plovik::battle::unit {

// Loads the remover table and thins a skill list with it. The loader compares the table's load
// counter before and after, so an empty table is logged only by the call that loaded it. The pass
// finds each entry's removers by binary search, which needs the records sorted by skill.
data::record_range_t<data::remover_record_t> load_remover_table() {
  data::table_t& table = data::get_table(data::table_id::remover);
  const uint32_t loads_before = table.loads;
  // The table sorts its records stably by their first field (the skill).
  const auto removers = data::records<data::remover_record_t>(data::table_id::remover);
  if (table.loads != loads_before && removers.empty())
    data::log_line_t("battle\\btRemover", 1, true)
        << "no remover records; computer-controlled units keep every skill";
  return removers;
}

void apply_removers(data::master_list_t& list, data::record_range_t<data::remover_record_t> removers) {
  const auto holds = [&](int32_t skill) {
    return std::any_of(list.begin(), list.end(), [skill](const data::master_grant_t& g) {
      return g.entry && g.entry.skill() == skill;
    });
  };
  for (size_t i = 0; i < list.size();) {
    if (!list[i].entry) {
      ++i;
      continue;
    }
    const int32_t skill = list[i].entry.skill();
    const auto first = std::lower_bound(removers.begin(), removers.end(), skill,
                                        [](data::remover_record_t r, int32_t s) { return r.skill() < s; });
    bool removed = false;
    for (auto it = first; it != removers.end() && (*it).skill() == skill; ++it) {
      // The test sees the list as thinned so far: if A and B displace each other in [A, B], A goes
      // and B then stays.
      if (holds((*it).displacing())) {
        // The index stays put after an erase, because the next entry has moved into this place.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        break;
      }
    }
    if (!removed) ++i;
  }
}

}  // namespace plovik::battle::unit
