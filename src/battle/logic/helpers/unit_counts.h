// Counts and finders over the battle's units and floor objects, the phase
// lists of the turn and its extra-turn gates, and the unit kind casts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/range/range_table.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::logic {

using battle_t = system_t::implement_t;

// Live units (HP at least 1) of the unit map with ally bit 0 (the player),
// with ally bit 1 (valets), and valets that are no objects (race flag clear).
int32_t count_players(battle_t& battle);
int32_t count_valets(battle_t& battle);
int32_t count_valet_units(battle_t& battle);

// Traps of trap kind 4 (the record's word at +20) on the floor, and those
// among them that are still hidden (not yet set off).
struct trap_count_t {
  int32_t all = 0;
  int32_t hidden = 0;
};
trap_count_t count_kind4_traps(battle_t& battle);

// The first live valet that counts as an object (race flag set).
std::shared_ptr<unit::unit_t> first_valet_object(battle_t& battle);
// The first unit that counts as an object whose area overlaps the rectangle.
std::shared_ptr<unit::unit_t> first_object_in(battle_t& battle, const grid_area_t& rect);
// The first point inside, or outside, the rectangle.
std::optional<point_t> first_point_inside(const point_list_t& points, const grid_area_t& rect);
std::optional<point_t> first_point_outside(const point_list_t& points, const grid_area_t& rect);

// A unit as a valet or as an enemy; empty when it is not one.
std::shared_ptr<unit::valet_unit_t> as_valet(const std::shared_ptr<unit::unit_t>& unit);
std::shared_ptr<unit::enemy_unit_t> as_enemy(const std::shared_ptr<unit::unit_t>& unit);

// The phase lists, in the unit map's order: the valets whose decision log has
// `skip_turn` clear; the enemies whose current race record lacks flag
// 0x20000 (immovable) and whose `skip_turn` is clear. The second forms also
// require the phase's own test.
using phase_test_t = std::function<bool(unit::unit_t& unit)>;
std::vector<std::shared_ptr<unit::valet_unit_t>> valet_phase_list(battle_t& battle,
                                                                  const phase_test_t& test = {});
std::vector<std::shared_ptr<unit::enemy_unit_t>> enemy_phase_list(battle_t& battle,
                                                                  const phase_test_t& test = {});

// The extra-turn gates: every valet (enemy) with a non-zero extra-action
// state whose log has `cond_flag` clear and, for a negative state,
// `used_skill` clear gets its log reset (`moved_flag2` kept), leaves `acted`,
// and sets `reopened`. Answers whether any was reopened.
bool reopen_valets(battle_t& battle, std::set<unit::unit_id_t>& acted, bool& reopened);
bool reopen_enemies(battle_t& battle, std::set<unit::unit_id_t>& acted, bool& reopened);

}  // namespace plovik::battle::logic
