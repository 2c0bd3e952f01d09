// The names of the battle's unit classes, for headers that only hold units
// by pointer (the battle mode object's maps, the rules table).
#pragma once

#include <cstdint>

namespace plovik::battle::unit {

// A unit's or floor object's instance id within its battle.
using unit_id_t = uint32_t;

class object_t;
class unit_t;
class npc_unit_t;
class player_unit_t;
class valet_unit_t;
class enemy_unit_t;
class lower_t;  // a floor object (trap, item, zone)
struct hug_t;
struct unit_init_t;
struct skill_list_t;
struct reaction_t;

}  // namespace plovik::battle::unit
