// The reach entries the battle and its game-state interface call through the
// rules table: the screen's targets and previews, the attack reach laid out
// for a facing, the pointer's target area, the target probe and the reach
// value of a skill list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/reach_records.h"
#include "battle/rules_link.h"
#include "data/records.h"

namespace plovik::battle::logic {

std::vector<target_group_t> skill_target_groups(const data::skill_record_t& skill, unit::unit_t& user);
preview_targets_t skill_preview_targets(const data::skill_record_t& skill, unit::unit_t& user);
std::vector<cell_t> lay_out_reach(const range_t& range, unit::unit_t& unit, int32_t facing);
// The area the attack would hit at a cell: the unit standing there, or the
// cell; empty when the cell is out of reach.
std::shared_ptr<target_area_t> area_reach(unit::unit_t& unit, cell_t cell, const vision_t& vision);
std::shared_ptr<target_area_t> shaped_reach(cell_t cell, int32_t range, int32_t width, const vision_t& vision,
                                            unit::unit_t& unit);
// The first living unit of relation type `kind` in the attack reach toward the direction.
object_ptr probe_target(unit::unit_t& unit, int32_t kind, int32_t direction);
int32_t skill_list_reach(const unit::skill_list_t& list, unit::unit_t& unit);

// Fills the rules table's reach entries.
void register_reach_services(rules_table_t& rules);

}  // namespace plovik::battle::logic
