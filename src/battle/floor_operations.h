// The battle's operations as the script functions call them: cells are the
// scripts' (the battle adds its border of two), 0x80000000 stays "unset",
// and without a battle each answers false, 0 or nothing as it says.
#pragma once

#include <array>
#include <cstdint>

#include "battle/battle_holder.h"

namespace plovik::battle {

// ---- The floor table and the dungeon set-up ----

int32_t init_floor(int32_t serial, int32_t mode, int32_t value, bool flag);
bool next_floor(bool advance_from_rest, bool allow_monster, bool to_event);
const char* get_floor_name(int32_t serial);
const char* get_floor_name_ex(int32_t serial);
// The drop table of the dungeon set-up ("droppedinf_normal_t" by default).
const char* get_drop_inf_name();
int32_t find_entry_floor_serial(int32_t serial);
int32_t find_boss_floor_serial(int32_t serial);
int32_t get_terrain(int32_t serial);
int32_t get_floor_no(int32_t serial);
int32_t get_floor_level(int32_t serial);
// Serial 0: the running battle's own flag.
bool is_accel_hungry(int32_t serial);

// ---- The battle's lifetime ----

bool initialize(bool option, bool restore_mp);
void mark_initialized();
bool restore_data();
// Drops the battle, resets the screen's pacing, hides the guide panels at
// once, lets the scripts' parked battle resources go and clears the dungeon
// set-up.
void release();
// False without a battle or when the run throws.
bool run();
void set_active(bool active, bool second);
void set_visible(bool visible);

// ---- Layout and placements ----

bool load_stratum(system_t& system, bool flag);
bool load_raw_stratum(int32_t kind, const char* folder, bool flag);
int32_t get_opposite_dir(int32_t x, int32_t z, int32_t unit_id);
// Makes the active player an existing character first (the lowest id when
// it is not one; variable 0 becomes 0 and the answer false without any).
bool set_player(int32_t x, int32_t z, int32_t direction);
// On a running floor the battle makes the switch and may refuse it; without
// a battle variable 0 alone names the active player.
bool set_active_player(int32_t character_id);
// The existing character after (before) the active one in id order,
// wrapping; 0 when none, when that is the active one or the switch is
// refused. The running camp is told of the new one.
int32_t next_active_player();
int32_t prev_active_player();
// Refused (false) while a floor runs; a valet that is not owned is taken
// out of the active set and the answer is false.
bool set_valet_active(int32_t valet_id, bool active);
// A positive amount raises the stored MP from its clamped value and the
// cockpit shows the MP; anything else does nothing.
void on_change_mp(int32_t amount);
// The latest battle result's boss flag while there is one; else whether a
// live boss stands on the floor.
bool is_boss_alive();
int32_t get_player_x();
int32_t get_player_z();
int32_t get_player_dir();
// Monsters take bits 0 and 1 of the flags as their markers; object kinds
// take the whole flags as the trap's visibility.
bool add_any_unit(int32_t unit_id, int32_t x, int32_t z, int32_t direction, int32_t level, int32_t flags);
bool add_select_item(int32_t x, int32_t z);
// A count under 1 (other than "unset") places nothing.
bool add_initial_enemy(system_t& system, int32_t mode, int32_t count);
bool add_initial_stop(system_t& system);
bool add_initial_trap(system_t& system, bool most, bool option);
bool add_initial_item(system_t& system, bool most);
// A style outside 0 to 7 counts as 4.
int32_t add_reward_item(int32_t x, int32_t z, int32_t style, int32_t id, float percent);
// The kotodama item of a value and kind: 0x08000000 | (kind & 15) << 20 |
// the value's low 24 bits rounded down to tens; 0 when both parts are 0.
int32_t kotodama_item_id(int32_t value, int32_t kind);
void popup_kotodama(int32_t value, int32_t kind, bool message);
bool look_player(system_t& system, float seconds);
// values[4], [5] and [7] are degrees, turned into radians unless NaN.
bool look_boss(int32_t mode, const std::array<float, 9>& values);
void preload(int32_t unit_id);

// ---- Texts ----

// Keys below 1000 name a key of the device the type gives (2 keyboard,
// 3 pad, any other none); keys from 1000 are game controls shown by the
// battle screen.
const char* get_input_key_text(int32_t key, int32_t type, bool a, bool b);

}  // namespace plovik::battle

// The battle screen's operation guide and control texts.
namespace plovik::Interface {
bool is_operation_guide();
void set_operation_guide(bool show, float a, double seconds);
const char* control_text(int32_t device_type, int32_t variant, bool flag, int32_t control);
}  // namespace plovik::Interface
