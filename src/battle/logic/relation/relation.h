// Whether a unit may aim at another: the relation test by sides, the reach
// test with its line-of-fire rule, the searches for the first unit a user can
// hit, the proximity tests and the reach radius enemies look by.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/range/range_table.h"
#include "battle/rules_link.h"
#include "data/records.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

using unit_ptr = std::shared_ptr<unit::unit_t>;

// The side bytes: byte 0 of the type word (the player's side), byte 1 (the opponents).
uint8_t ally_flags(const unit::unit_t& unit);
uint8_t foe_flags(const unit::unit_t& unit);

// Relation types 0 to 8 of the candidate toward the user; other types never hold.
bool relation_holds(unit::unit_t& candidate, unit::unit_t& user, int32_t type);
// Whether a cell of the target area is among the reach cells (sorted in
// point order) and, with the line flag, the line between the two is clear.
bool in_reach(unit::unit_t& user, const area_t& target, bool line, const point_list_t& reach_cells);
// The line-of-fire rule alone, between the user's and the target's areas.
bool line_clear(unit::unit_t& user, const area_t& target);

bool can_hit(unit::unit_t& user, unit::unit_t& candidate, int32_t type, bool line,
             const point_list_t& reach_cells);
// Against the reach cells of a range entry for the user's facing.
bool can_hit_entry(unit::unit_t& user, unit::unit_t& candidate, int32_t type, bool line,
                   const rangeinf_t& entry, int32_t variant);
// Against the user's own attack reach for a facing.
bool can_hit_attack(unit::unit_t& user, unit::unit_t& candidate, int32_t type, bool line, int32_t facing);
// Type 2 with the line flag against the attack reach over all facings.
bool can_hit_attack_union(unit::unit_t& user, unit::unit_t& candidate);
// A skill row's relation type (byte 80 bits 4-5) and line flag (bit 6)
// against the attack reach for the facing, or over all facings for -1.
bool can_hit_row(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t row, int32_t facing);

// The relation type and line flag of a skill row's target flags.
int32_t row_relation(data::skill_record_t row);
bool row_line(data::skill_record_t row);

// The first unit of the battle's unit list that passes; a distance limit of
// 0 or more also asks within_distance from the user.
inline constexpr int32_t kNoLimit = -1;
unit_ptr first_hittable_at(unit::unit_t& user, cell_t point, const point_list_t& reach_cells,
                           int32_t limit = kNoLimit);
unit_ptr first_hittable_at_entry(unit::unit_t& user, cell_t point, int32_t type, bool line,
                                 const rangeinf_t& entry, int32_t variant, int32_t limit = kNoLimit);
unit_ptr first_hittable(unit::unit_t& user, int32_t type, bool line, const point_list_t& reach_cells,
                        int32_t limit = kNoLimit);
unit_ptr first_hittable_alive(unit::unit_t& user, int32_t type, bool line, const point_list_t& reach_cells,
                              int32_t limit = kNoLimit);

// The object's area overlaps the unit's area grown by d cells (d below 0 is 0).
bool within_distance(int32_t distance, unit::unit_t& unit, const area_t& object);
// In the room (unless ignored or -1) by the other's top-left cell, else within the distance.
// What a non-player unit sees by: the distance around its area, or its room;
// a blind unit (passive 29) sees only what stands next to it.
struct npc_sight_t {
  int32_t radius = 0;
  bool blind = false;
};
npc_sight_t npc_sight(unit::unit_t& unit);

bool near_unit(unit::unit_t& user, unit::unit_t& other, int32_t room, int32_t distance, bool ignore_room);
bool near_unit_own_room(unit::unit_t& user, unit::unit_t& other, int32_t distance, bool ignore_room);

// How far a unit with a skill list looks for targets.
int32_t skill_reach_radius(unit::unit_t& unit, const std::vector<int32_t>& skill_ids);

}  // namespace plovik::battle::logic
