// The rules table's reach entries, over resolve_range and the attack reach.
#include "battle/logic/reach/reach_services.h"

#include <cmath>

#include "battle/logic/reach/reach.h"
#include "battle/logic/reach/reach_points.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/support/angles.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/skill_list.h"
#include "battle/unit/unit.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::logic {
namespace reach_services_local {
using namespace reach_points;

// The facing from the unit's centre toward a cell; the unit's own facing on its own cells.
int32_t facing_toward(unit::unit_t& unit, cell_t cell) {
  const stratum::float_point_t c = stratum::center_of(unit.area());
  const float dx = static_cast<float>(cell.x) - c.x, dy = static_cast<float>(cell.y) - c.y;
  const int32_t facing = direction_of_f(dx, dy);
  return facing < 0 ? unit.dir : facing;
}

// The result pointer is set even on failure: with no range entry, no owner or a cell outside the
// reach, the caller gets the area as constructed, with no rect written.
std::shared_ptr<target_area_t> target_at(unit::unit_t& unit, cell_t cell, const range_key_t& key,
                                         int32_t size) {
  auto out = std::make_shared<target_area_t>();
  const rangeinf_t* entry = find_range(key, size);
  if (!entry || !unit.owner) return out;
  // The reach is laid out as if the unit already faced the cell, so pointing behind a unit works
  // without changing its stored facing.
  const int32_t facing = facing_toward(unit, cell);
  point_list_t cells = reach_cells(*entry, *unit.owner, unit.area(),
                                   reach_variant(key, unit.attack_record().skill, unit), facing);
  // sorted_has looks the cell up in ordered points, so the sort must come before it.
  sort_points(cells);
  if (!sorted_has(cells, cell)) return out;
  out->rect = cell_area(cell);
  // A living unit on the cell widens the rect from that one cell to the unit's whole area. The
  // acting unit itself and units below 1 HP are passed over, and the first match ends the search.
  for (const auto& [id, other] : unit.owner->units)
    if (other && other.get() != &unit && other->hp() >= 1.0 && area_contains(other->area(), cell)) {
      out->rect = other->area();
      break;
    }
  return out;
}

}  // namespace reach_services_local
using namespace reach_services_local;

// Makes one group for each row of the reach, in row order, using the user's current facing. The
// rows belong to a local copy, so their cells can be moved out.
std::vector<target_group_t> skill_target_groups(const data::skill_record_t& skill, unit::unit_t& user) {
  std::vector<target_group_t> groups;
  reach_t reach = targets_of_skill(skill, user, user.dir);
  for (target_row_t& row : reach.rows) {
    target_group_t group;
    group.cells = std::move(row.cells);
    group.objects.assign(row.units.begin(), row.units.end());
    groups.push_back(std::move(group));
  }
  return groups;
}

preview_targets_t skill_preview_targets(const data::skill_record_t& skill, unit::unit_t& user) {
  preview_targets_t out;
  reach_t reach = targets_of_skill(skill, user, user.dir);
  // The preview keeps one group: the alternative nearest to the user.
  out.nearest_only = true;
  for (target_row_t& row : reach.rows) {
    preview_group_t group;
    // The shared cells are copied rather than moved, because the next row needs them again.
    group.cells = reach.cells;
    group.cells.insert(group.cells.end(), row.cells.begin(), row.cells.end());
    sort_points(group.cells);
    group.objects.assign(row.units.begin(), row.units.end());
    group.first_point = {row.area.x0, row.area.y0};
    // The area's upper bounds lie one past its last cell: x0 = 4 and x1 = 6 give points at 4 and
    // 5. A one-cell area gives the same point twice.
    group.second_point = {row.area.x1 - 1, row.area.y1 - 1};
    out.groups.push_back(std::move(group));
  }
  return out;
}

// Rebuilds a range key from the stored range, then takes the size, area and attack skill from the
// unit. Without a matching entry or an owner the list is empty.
std::vector<cell_t> lay_out_reach(const range_t& range, unit::unit_t& unit, int32_t facing) {
  range_key_t key;
  key.id = range.reach.reach_id;
  key.open = range.reach.open ? 1 : 0;
  for (const auto& [row, count] : range.reach.kind86)
    key.boosts.emplace_back(row, static_cast<int32_t>(count));
  const rangeinf_t* entry = find_range(key, unit.size);
  if (!entry || !unit.owner) return {};
  return reach_cells(*entry, *unit.owner, unit.area(), reach_variant(key, unit.attack_record().skill, unit),
                     facing);
}

std::shared_ptr<target_area_t> area_reach(unit::unit_t& unit, cell_t cell, const vision_t&) {
  return target_at(unit, cell, attack_key(unit), unit.size);
}

std::shared_ptr<target_area_t> shaped_reach(cell_t cell, int32_t range, int32_t width, const vision_t&,
                                            unit::unit_t& unit) {
  // Only the id is replaced, so the rest of the unit's attack key still applies. The width stands
  // in for the unit's size in the range lookup alone; the cells are still laid out from the unit's
  // real area.
  range_key_t key = attack_key(unit);
  key.id = range;
  return target_at(unit, cell, key, width);
}

object_ptr probe_target(unit::unit_t& unit, int32_t kind, int32_t direction) {
  // The reach follows the direction passed in, not the unit's current facing.
  point_list_t cells = attack_reach(unit, direction);
  sort_points(cells);
  return first_hittable_alive(unit, kind, true, cells);
}

int32_t skill_list_reach(const unit::skill_list_t& list, unit::unit_t& unit) {
  std::vector<int32_t> ids;
  ids.reserve(list.list.size());
  for (const data::master_grant_t& grant : list.list) ids.push_back(grant.entry.skill());
  return skill_reach_radius(unit, ids);
}

void register_reach_services(rules_table_t& rules) {
  rules.targets_of_skill = skill_target_groups;
  rules.skill_targets = skill_preview_targets;
  rules.lay_out_reach = lay_out_reach;
  rules.area_reach = area_reach;
  rules.shaped_reach = shaped_reach;
  // The table's signature carries an order list and a vision that the probe does not use, so a
  // lambda drops them.
  rules.probe_target = [](act::order_list_t&, unit::unit_t& unit, int32_t kind, const vision_t&,
                          int32_t direction) { return probe_target(unit, kind, direction); };
  rules.skill_list_reach = skill_list_reach;
}

}  // namespace plovik::battle::logic
