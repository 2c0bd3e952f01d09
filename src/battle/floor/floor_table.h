// The dungeon's floors from the "btFloor" table: choosing a dungeon, entering
// and advancing floors (the floor in play lives in script integers 6, 7, 18,
// 22 and 33 so that it is saved with them) and the floor-table queries the
// scripts make. The names are those of the floor-table entries of services_t.
#pragma once

#include <cstdint>
#include <string>

#include "data/records.h"

namespace plovik::battle::floor {

// Floor types (byte 2 of the floor word and the record's type byte).
enum floor_type_t : uint8_t { kNormal = 0, kMonster = 1, kRest = 2, kBoss = 3, kEvent = 4, kRescue = 5 };
// Floor flags (byte 3 of the floor word).
inline constexpr uint8_t kLastFloor = 0x01;
inline constexpr uint8_t kPreBoss = 0x02;
inline constexpr uint8_t kNoRest = 0x04;
// The record's room size (offsets 16 and 18) is the floor's.
inline constexpr uint8_t kFixedRoomSize = 0x20;

// Sets the dungeon-mode globals (mode only when `special` is set) and enters
// the floor: its dungeon key, or 0 (logged) when the serial has no record.
int32_t init_floor(int32_t serial, int32_t special, int32_t floor_data, bool flag);
// Writes a floor record into the floor variables; always true.
bool enter_floor(data::floor_record_t record);
// The next floor, or the same floor in its next form; false without a floor
// in play or at the end of the table (only the jump variable cleared then).
bool next_floor(bool keep_rest, bool allow_monster, bool to_event);

// Queries by exact serial. The texts stay valid until the next call.
const char* get_floor_name(int32_t serial);
const char* get_floor_name_ex(int32_t serial);
int32_t find_entry_floor_serial(int32_t id);
int32_t find_boss_floor_serial(int32_t id);
int32_t get_terrain(int32_t serial);
int32_t get_floor_no(int32_t serial);
int32_t get_floor_level(int32_t serial);
// Serial 0 is the running battle's own flag, answered by the battle.
bool is_accel_hungry(int32_t serial);

// The record of exactly that serial (dungeon keys are no serials), or null.
data::floor_record_t exact_floor_record(int32_t serial);
// The field-table name of a floor: the last folder of its path and its file
// name joined by a backslash ("dungeon\cave\cave" -> "cave\cave"; "cave" ->
// "cave\cave").
std::string floor_field_path(data::floor_record_t record);
// The field-table row of a floor, or null.
const uint8_t* floor_field_row(data::floor_record_t record);

}  // namespace plovik::battle::floor
