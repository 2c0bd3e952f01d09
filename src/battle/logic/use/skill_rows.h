// The effect rows of a skill in resolution order, and the target filter a
// row's byte 72 applies to a unit's side flags.
#pragma once

#include <cstdint>
#include <vector>

#include "data/records.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

// The bit that turns a skill id into the id of its effect rows.
inline constexpr int32_t kRowIdBit = 0x800000;

// The rows flagged to come first (byte 81 bit 5) in file order, the skill's
// own record, then the other rows in file order; never empty for a skill.
std::vector<data::skill_record_t> skill_rows(data::skill_record_t skill);

// Byte 72: bits 1 to 6 clear let every unit pass; otherwise bits 1 to 5 list
// classes (player, valets, hostile class 0, hostile class 1, rare) and bit 0
// says whether a unit must belong to one (set) or to none (clear).
bool filter_accepts(uint8_t filter, uint8_t ally_flags, uint8_t foe_flags);
bool filter_accepts(data::skill_record_t row, const unit::unit_t& unit);

}  // namespace plovik::battle::logic
