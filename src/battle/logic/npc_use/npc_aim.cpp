// Where a non-player use aims: the target rows of each facing, narrowed by
// the user's passives, the row flags, its perception and the usefulness of
// the skill's effect rows; the first facing that keeps a row is used.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/npc_use/npc_targets.h"
#include "battle/logic/npc_use/npc_use_state.h"
#include "battle/logic/reach/reach.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/use/skill_rows.h"
#include "battle/unit/unit.h"
#include "data/random.h"

namespace plovik::battle::logic {

namespace {

// Picks a facing and a target for one candidate skill. aim_candidate takes the facings in the
// order of s.facings, resolves the target rows of each, and lets narrow_rows and then keep_useful
// shrink those rows in place. The first facing with a row left writes chosen_facing and
// chosen_target into the shared state; on a false result these two are not written here. Since
// narrowing runs once per facing, the aim chance is tested anew each time: at 0.5, two facings
// both fail about one time in four.
constexpr int32_t kNoTargetKind = 121;
constexpr int32_t kAimChanceKind = 99;
constexpr int32_t kDefaultArea = 0x220000f0;
constexpr int32_t kRandomCellA = 0x220000f6;
constexpr int32_t kRandomCellB = 0x220000f7;
constexpr uint8_t kSparesTarget = 0x40;  // byte 77 bit 6
constexpr uint8_t kSparesUser = 0x80;    // byte 77 bit 7

// A candidate without a record counts as area 0, and 0 and the two random-cell ids are all
// replaced, so none of the three reaches the range lookup as its source.
int32_t area_range_of(const npc_candidate_t& c) {
  const int32_t area = c.record ? c.record.range_id() : 0;
  return (area == 0 || area == kRandomCellA || area == kRandomCellB) ? kDefaultArea : area;
}

bool row_covers(const target_row_t& row, const area_t& area) {
  // One shared cell is enough; the row's unit list plays no part in this test.
  return std::any_of(row.cells.begin(), row.cells.end(),
                     [&](const point_t& cell) { return area_contains(area, cell); });
}

void drop_units(std::vector<target_row_t>& rows, auto&& leaves) {
  // Emptied rows stay in the list. Whether they count is settled later in aim_candidate, which
  // needs them for skills that may aim at nobody.
  for (target_row_t& row : rows)
    row.units.erase(std::remove_if(row.units.begin(), row.units.end(), leaves), row.units.end());
}

void drop_rows(std::vector<target_row_t>& rows, auto&& leaves) {
  rows.erase(std::remove_if(rows.begin(), rows.end(), leaves), rows.end());
}

// The largest kind-99 chance naming the skill; 1 without one.
double aim_chance(unit::unit_t& unit, int32_t id) {
  bool found = false;
  double largest = 0.0;
  for (const data::passive_record_t& entry : unit.passives_of(kAimChanceKind))
    if (entry.target() == id) {
      // The first match is taken as it is, so a lone chance of 0 stays 0 and does not fall back to
      // 1. Entries of 0.2 and 0.6 give 0.6.
      largest = found ? std::max(largest, static_cast<double>(entry.first_amount())) : entry.first_amount();
      found = true;
    }
  return found ? largest : 1.0;
}

void narrow_rows(npc_use_state_t& s, const npc_candidate_t& c, std::vector<target_row_t>& rows) {
  unit::unit_t& user = s.unit;
  const auto barred = user.passives_of(kNoTargetKind);
  if (!barred.empty())
    drop_units(rows, [&](const std::shared_ptr<unit::unit_t>& u) {
      // The null test comes first because race_id is read through the pointer.
      return !u || std::any_of(barred.begin(), barred.end(),
                               [&](const data::passive_record_t& e) { return e.target() == u->race_id(); });
    });
  // The whole row goes, with its other units, as soon as one of its cells touches the target's
  // area.
  if ((ally_flags(user) & 0x02) && (skill_byte(c, 77) & kSparesTarget))
    drop_rows(rows, [&](const target_row_t& row) { return row_covers(row, s.target.area()); });
  // A failed roll removes the rows themselves, not just their units, so this facing is lost even
  // for a skill that keeps empty rows.
  if (!Xorshift::chance(aim_chance(user, c.id), s.order_draws)) rows.clear();
  if (skill_byte(c, 77) & kSparesUser)
    drop_rows(rows, [&](const target_row_t& row) { return row_covers(row, user.area()); });
  if (!(race_flags(user) & kActsWithoutReach)) {
    // Sight is tested only in rows of two or more units; a lone unit is kept whatever its
    // distance. The size is read before the removal, so a row of several can still lose them all.
    const int32_t radius = npc_sight(user).radius;
    for (target_row_t& row : rows)
      if (row.units.size() > 1)
        row.units.erase(std::remove_if(row.units.begin(), row.units.end(),
                                       [&](const std::shared_ptr<unit::unit_t>& u) {
                                         return !near_unit_own_room(user, *u, radius, false);
                                       }),
                        row.units.end());
  }
}

// Keeps the units some evaluated effect row finds worth it; rows without an
// evaluator leave the units as they are.
void keep_useful(npc_use_state_t& s, const npc_candidate_t& c, int32_t facing,
                 std::vector<target_row_t>& rows) {
  // The units of all rows are merged into one entry for this facing, without duplicates, so a unit
  // standing in overlapping rows is handed over for judging once.
  std::vector<facing_entry_t> entries(1);
  entries[0].facing = facing;
  for (const target_row_t& row : rows)
    for (const auto& u : row.units)
      if (std::none_of(entries[0].candidates.begin(), entries[0].candidates.end(),
                       [&](const judge_candidate_t& j) { return j.target == u; }))
        entries[0].candidates.push_back({u, 0});
  bool judged = false;
  std::vector<const unit::unit_t*> worth;
  for (const data::skill_record_t effect : skill_rows(c.record)) {
    if (!row_evaluator(effect)) continue;
    judged = true;
    judge_memo_t& memo = s.memos[effect.data()];
    judge_row_facings(s.unit, entries, effect, memo, nullptr);
    // Verdicts 0 and 1 keep a unit, and one such verdict from one effect row is enough. Further
    // units in the memo change nothing, since the list is consulted only for units in the rows.
    for (const auto& [unit, verdict] : memo)
      if (verdict == 0 || verdict == 1) worth.push_back(unit);
  }
  // Without this return an unjudged skill would have an empty list of worthy units and lose every
  // target.
  if (!judged) return;
  drop_units(rows, [&](const std::shared_ptr<unit::unit_t>& u) {
    return std::find(worth.begin(), worth.end(), u.get()) == worth.end();
  });
}

}  // namespace

bool aim_candidate(npc_use_state_t& s, const npc_candidate_t& c) {
  const bool keeps_empty = (skill_byte(c, 83) & kShowsAlways) != 0;
  for (const int32_t facing : s.facings) {
    reach_t reach =
        resolve_range_for(c.record, nullptr, s.unit, facing, false, false, random_source_t(area_range_of(c)));
    std::vector<target_row_t>& rows = reach.rows;
    narrow_rows(s, c, rows);
    keep_useful(s, c, facing, rows);
    // Skills with the flag keep rows without units and can therefore be aimed where nobody stands.
    if (!keeps_empty) drop_rows(rows, [](const target_row_t& row) { return row.units.empty(); });
    if (rows.empty()) continue;
    s.chosen_facing = facing;
    s.chosen_target = choose_target(s, c, rows);
    return true;
  }
  return false;
}

}  // namespace plovik::battle::logic
