// Readings of the records the attack rules look at: the parameter bytes of an
// effect row, the fields of a passive entry and the unit-record flags, plus
// the dungeon-record chance engines of the attack and its hit reactions.
#pragma once

#include <cstdint>
#include <cstring>

#include "battle/logic/conditions/condition_rules.h"
#include "battle/logic/resolve/dungeon_draws.h"
#include "data/records.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

class ai_t;

// The charm condition some rows leave alone.
inline constexpr int32_t kCharmCondition = 0x24000002;

template <class T, class R>
T field_at(R record, size_t offset) {
  T value{};
  std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}

// Byte 32 + n of an effect row (P[n]).
inline uint8_t row_param_byte(data::skill_record_t row, size_t n) { return field_at<uint8_t>(row, 32 + n); }
// The signed percent bytes 40 (strong), 41 (avoid) and 42 (critical).
inline int32_t row_percent(data::skill_record_t row, size_t byte) { return field_at<int8_t>(row, byte); }
// Row byte `byte` (76 to 83).
inline uint8_t row_flag_byte(data::skill_record_t row, int byte) { return row.flags(byte - 76); }
// The normal-attack bit of `target_flags`.
inline bool normal_attack_row(data::skill_record_t row) { return row_flag_byte(row, 80) & 0x80; }

// Passive entry fields.
inline int32_t key(data::passive_record_t e) { return field_at<int32_t>(e, 16); }
inline int32_t key2(data::passive_record_t e) { return field_at<int32_t>(e, 20); }
inline int32_t key3(data::passive_record_t e) { return field_at<int32_t>(e, 24); }
inline int32_t min_count(data::passive_record_t e) { return field_at<int32_t>(e, 28); }
// `rate_a`, `rate_b`, `rate_c` for n = 0, 1, 2: also the value by rank n.
inline float rate(data::passive_record_t e, int32_t n) { return field_at<float>(e, 32 + 4 * size_t(n & 3)); }
inline float rate_a(data::passive_record_t e) { return rate(e, 0); }
inline float rate_b(data::passive_record_t e) { return rate(e, 1); }

// Unit-record fields.
inline int32_t family_of(data::unit_record_t r) { return r ? field_at<int32_t>(r, 28) : 0; }
inline bool protected_record(data::unit_record_t r) { return r && (field_at<uint8_t>(r, 69) & 0x40); }
inline bool aloof_record(data::unit_record_t r) { return r && (field_at<uint8_t>(r, 70) & 0x02); }
inline bool reacting_record(data::unit_record_t r) { return r && (field_at<uint8_t>(r, 70) & 0x20); }
inline bool class_swap_record(data::unit_record_t r) { return r && (field_at<uint8_t>(r, 72) & 0x40); }

// The unit's current race record.
data::unit_record_t race_of(unit::unit_t& unit);
// 2 for a boss, 1 for another unit with foe flags, else 0.
int32_t rank_of(unit::unit_t& unit);
// Whether the row's class bit for the user is set: byte 32 bit 0, or bit 1
// for a user whose record swaps classes.
bool own_class(data::skill_record_t row, unit::unit_t& user);
// The unit is a computer-controlled unit with a decision log of its own.
bool is_npc(unit::unit_t& unit);
// Its decision log, made on first use; null for any other unit.
ai_t* npc_log(unit::unit_t& unit);
// The side-flag word: ally_flags in the low byte, foe_flags in the next.
uint32_t side_word(unit::unit_t& unit);
// A condition whose record has byte 42 bit 3.
bool is_bad_condition(int32_t condition_id);
// Whether the unit holds at least one condition.
bool has_any_condition(unit::unit_t& unit);
// The unit's live grapple partner, when it holds one.
bool has_grapple_partner(unit::unit_t& unit);

// The dungeon-record chance engines of the attack and its hit reactions.
inline constexpr dungeon_stream kStrongEngine = dungeon_stream::strong;
inline constexpr dungeon_stream kCriticalEngine = dungeon_stream::critical;
inline constexpr dungeon_stream kAvoidEngine = dungeon_stream::avoid;
inline constexpr dungeon_stream kDrainEngine = dungeon_stream::drain;
inline constexpr dungeon_stream kCallEngine = dungeon_stream::call;
inline dungeon_stream release_engine(int32_t rank) {
  return rank == 0 ? dungeon_stream::release_low : dungeon_stream::release_high;
}

}  // namespace plovik::battle::logic
