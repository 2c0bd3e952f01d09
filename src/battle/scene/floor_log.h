// Diagnostic texts of a running floor: the floor log lines the developer
// console writes to the log, and the three position lines of the debug
// overlay (the pointer, its floor point and its cell).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "battle/battle_holder.h"

namespace plovik::data {
class floor_record_t;
}

namespace plovik::battle {

class main_t;

// "North", "NE", ... "NW" for 0 to 7, "Unknown" for -1, else the number.
std::string direction_name(int32_t direction);

// The 32 floor words as the battle keeps them: bits 0-15 the floor number,
// 16-23 the floor type, 24-31 its flags.
uint32_t floor_words_of(const data::floor_record_t& record);

// One floor description without a line end: the prefix and a TAB when a
// prefix is given, then serial, floor, level, the type name and its flags.
void log_floor(std::ostream& out, const char* prefix, int32_t serial, int32_t level, uint32_t floor_words);
// The running floor's description with its style, item and trap tables,
// maze rank and difficulty; nothing without a floor.
void describe_current_floor(std::ostream& out, system_t::implement_t& battle, const char* prefix);

// Full log lines: a floor record prefixed "after ", and the running floor.
void log_floor_after(const data::floor_record_t& record);
void log_current_floor(system_t::implement_t& battle, const char* prefix);

// The position texts of the debug overlay.
std::string pointer_state_text(const main_t& main);
std::string pointer_float_text(const main_t& main);
std::string pointer_cell_text(const main_t& main);

}  // namespace plovik::battle
