// Levels of valets: caps (a second cap once the valet has learned the skill
// that lifts it), experience and level changes with their clamps, the
// experience left to the next level, and which master entries a valet has
// learned at its level and youriki rank.
#pragma once

#include <cstdint>

#include "data/queries.h"
#include "data/valet.h"

namespace plovik::data {

// The master skill that lifts a valet's cap to its record's second cap.
constexpr int32_t kSecondCapSkill = 0x1008E004;

// Whether an entry is learned at (level, rank): first <= level < end, or for a
// rank entry (first 0x7FFF) rank >= end. Entries without a skill never are.
bool is_learned(master_entry_t entry, int32_t level, int32_t rank);
// The master entries of a unit learned at (level, rank), in record order.
master_list_t learned_entries(int32_t unit_id, int32_t level, int32_t rank);
// The learned list of a valet at its level and youriki rank (empty when absent).
master_list_t valet_learned_entries(int32_t unit_id);

// Cap of a unit without a btUnit record: config 6, defaulting to config 7 (99).
int32_t default_level_cap();
int32_t valet_level_cap_value(const valet_t& valet);
// The cap of the valet of that record at its own level and rank.
int32_t get_valet_max_level(unit_record_t unit);
int32_t get_valet_max_level(int32_t unit_id, int32_t level, int32_t rank);
// The battle's form: the second cap when any learned entry is the lifting skill.
int32_t get_valet_max_level(unit_record_t unit, const master_list_t& learned);

// Level changes on a valet's record with its cap; {0, 0, 0} for a missing valet.
level_change_t set_valet_level(int32_t id, int32_t level);
level_change_t set_valet_level(int32_t id, int32_t level, bool reset_exp);
level_change_t set_valet_exp(int32_t id, int32_t experience);
level_change_t add_valet_exp(int32_t id, int32_t amount);

// With reset experience is 0 first; then clamped into the level's range and
// the best level raised to the level.
void clamp_valet_exp(level_state_t& valet, bool reset);

// Experience still needed for the next level (0 at the cap or past the table).
int32_t get_remain_exp(int32_t id);
// Experience the valet's level spans: row L + 1's total less level_exp(L).
int32_t get_tender_exp(int32_t id);

}  // namespace plovik::data
