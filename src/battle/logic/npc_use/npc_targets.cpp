// The target choosers of a non-player use.
#include "battle/logic/npc_use/npc_targets.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"
#include "data/random.h"

namespace plovik::battle::logic {

namespace {

constexpr uint8_t kNoNearestAlly = 0x01;  // byte 76 bit 0
constexpr int32_t kNearestReachA = 0x220000f1;
constexpr int32_t kNearestReachB = 0x220000f2;

using unit_ref = std::shared_ptr<unit::unit_t>;
using chooser_t = std::function<std::vector<unit_ref>(const std::vector<unit_ref>&)>;

// Every unit of the rows once, in row order.
std::vector<unit_ref> units_of(const std::vector<target_row_t>& rows) {
  // Row order is kept because choose_target picks by index, so the same draw must meet the same
  // list. Null entries are dropped here, which lets the choosers dereference without a test.
  std::vector<unit_ref> units;
  for (const target_row_t& row : rows)
    for (const unit_ref& u : row.units)
      if (u && std::find(units.begin(), units.end(), u) == units.end()) units.push_back(u);
  return units;
}

std::vector<unit_ref> those(const std::vector<unit_ref>& units,
                            const std::function<bool(unit::unit_t&)>& keep) {
  std::vector<unit_ref> kept;
  for (const unit_ref& u : units)
    if (keep(*u)) kept.push_back(u);
  return kept;
}

// The player's side at the least Chebyshev distance from the user.
std::vector<unit_ref> nearest_allies(unit::unit_t& user, const std::vector<unit_ref>& units) {
  std::vector<unit_ref> allies = those(units, [](unit::unit_t& u) { return ally_flags(u) != 0; });
  // With no ally the least stays INT_MAX and the result is empty, which sends the cascade on.
  // Allies at equal least distance are all kept for the draw.
  int32_t least = INT_MAX;
  for (const unit_ref& u : allies) least = std::min(least, grid_distance(user.area(), u->area()));
  return those(allies, [&](unit::unit_t& u) { return grid_distance(user.area(), u.area()) == least; });
}

// Two questions pick the choosers: is the user a valet, and is the skill aimed at a unit. Neither:
// everyone but the user. Both: foes alone. Just one of them: the nearest allies, unless byte 76
// bit 0 rules them out, then foes. The lambdas hold a reference to the user, so the list must not
// outlive it.
std::vector<chooser_t> cascade(npc_use_state_t& s, const npc_candidate_t& c) {
  unit::unit_t& user = s.unit;
  const bool valet = (ally_flags(user) & 0x02) != 0;
  const bool at_unit = (skill_byte(c, 80) & kAimsAtUnit) != 0;
  const chooser_t any_foe = [](const std::vector<unit_ref>& units) {
    return those(units, [](unit::unit_t& u) { return foe_flags(u) != 0; });
  };
  if (!valet && !at_unit)
    return {[&user](const std::vector<unit_ref>& units) {
      return those(units, [&user](unit::unit_t& u) { return &u != &user; });
    }};
  // The battle keeps no guard target, marked units or tracked unit of its
  // own, so those choosers find nothing and the cascade goes on.
  if (valet && at_unit) return {any_foe};
  std::vector<chooser_t> list;
  if (!(skill_byte(c, 76) & kNoNearestAlly))
    list.push_back([&user](const std::vector<unit_ref>& units) { return nearest_allies(user, units); });
  list.push_back(any_foe);
  return list;
}

// The rows holding the most units, or those holding the unit nearest the user.
void cut_rows(unit::unit_t& user, const npc_candidate_t& c, std::vector<target_row_t>& rows) {
  if (rows.size() < 2) return;
  const int32_t reach = c.record ? c.record.value12() : 0;
  std::function<int64_t(const target_row_t&)> score;
  if (reach == kNearestReachA || reach == kNearestReachB) {
    score = [&user](const target_row_t& row) {
      int64_t least = INT64_MAX;
      for (const unit_ref& u : row.units)
        if (u) least = std::min<int64_t>(least, grid_distance(user.area(), u->area()));
      // Negated so that the highest score is the nearest row: distances 2 and 5 score -2 and -5.
      return -least;
    };
  } else {
    score = [](const target_row_t& row) { return static_cast<int64_t>(row.units.size()); };
  }
  // The best score is settled before any row goes, and equal rows all stay: rows of 3, 1 and 3
  // units leave the two of 3.
  int64_t best = INT64_MIN;
  for (const target_row_t& row : rows) best = std::max(best, score(row));
  rows.erase(
      std::remove_if(rows.begin(), rows.end(), [&](const target_row_t& row) { return score(row) != best; }),
      rows.end());
}

}  // namespace

std::shared_ptr<unit::unit_t> choose_target(npc_use_state_t& s, const npc_candidate_t& c,
                                            std::vector<target_row_t>& rows) {
  const std::vector<unit_ref> units = units_of(rows);
  for (const chooser_t& chooser : cascade(s, c)) {
    const std::vector<unit_ref> preferred = chooser(units);
    if (preferred.empty()) continue;
    unit_ref chosen = preferred.front();
    // Drawn from the log's own stream rather than a copy, so the step stays even if the use comes
    // to nothing; a single preferred unit takes no draw. With three units, a draw of 7 picks index
    // 1.
    if (preferred.size() > 1) chosen = preferred[s.log.stream1.next() % preferred.size()];
    // The chosen unit came from these rows, so at least one row survives.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const target_row_t& row) {
                                return std::find(row.units.begin(), row.units.end(), chosen) ==
                                       row.units.end();
                              }),
               rows.end());
    cut_rows(s.unit, c, rows);
    return chosen;
  }
  // The rows are left uncut in this case.
  return nullptr;
}

}  // namespace plovik::battle::logic
