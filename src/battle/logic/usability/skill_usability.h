// Whether a unit is fit to act and may use a skill: its kind-25 seals, the
// skill's own conditions and the MP or DP cost.
#pragma once

#include <cstdint>

#include "data/records.h"

namespace plovik::battle::unit {

class unit_t;

// The seal flags of a kind-25 passive (the word at +16); the item seal is bit
// 0 of the byte at +17, which is bit 8 of that word, the same bit as seal 8.
namespace seal {
constexpr uint32_t kAct = 0x2;          // seal bit 1: acting freely
constexpr uint32_t kRow80Bit7 = 0x8;    // seal bit 3
constexpr uint32_t kRow81Bit0 = 0x10;   // seal bit 4
constexpr uint32_t kRow81Bit3 = 0x20;   // seal bit 5
constexpr uint32_t kRow81Bit2 = 0x40;   // seal bit 6
constexpr uint32_t kHarmful = 0x80;     // seal bit 7: data::is_harmful_skill
constexpr uint32_t kEffectOne = 0x100;  // seal bit 8: effect code 1
constexpr uint32_t kItems = 0x100;      // byte 17 bit 0
// Every skill class and the items.
constexpr uint32_t kAllSkills = kRow80Bit7 | kRow81Bit0 | kRow81Bit3 | kRow81Bit2 | kItems;
}  // namespace seal

// 0 fit; 1 the unit counts as an object; with a kind-54 passive 2 to 5 by
// the own entries 0x24000004 and 0x24000002 (neither 2, only the first 3,
// only the second 4, both 5).
int32_t incapacity(unit_t& unit);
// Not an object, fit, not sealed from acting, and idle.
bool can_act(unit_t& unit);
// Fit, and the kind-25 passives together do not seal every skill class and the items.
bool can_use_any_skill(unit_t& unit);
// incapacity when not 0; else 6 when the kind-25 passives together seal
// acting, every skill class and the items; else 0.
int32_t all_sealed_code(unit_t& unit);
bool can_use_items(unit_t& unit);
// Seals, the kind-40 rule, the idle rule and the full-HP rule.
bool skill_not_sealed(unit_t& unit, data::skill_record_t skill);
// Not sealed and the player's MP covers the cost (nothing with the battle's
// free-cost flag; cost 127 takes all remaining MP, at least 1).
bool can_use_skill(unit_t& unit, data::skill_record_t skill);
// Not sealed and the player's stored DP covers the row's DP cost.
bool can_use_skill_dp(unit_t& unit, data::skill_record_t skill);

// Neither holding a grapple nor held by one.
bool is_idle(const unit_t& unit);

}  // namespace plovik::battle::unit
