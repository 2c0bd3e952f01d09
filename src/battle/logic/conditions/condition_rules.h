// The fixed rules of conditions: the dungeon record's engines they draw from,
// durations with their saturation, and the per-id message, reaction and end
// message tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/records.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

// Condition ids with rules of their own.
namespace condition_id {
inline constexpr int32_t kCharmed = 0x24000001;
inline constexpr int32_t kConfused = 0x24000006;
inline constexpr int32_t kHug = 0x24000007;
inline constexpr int32_t kSlowed = 0x24000008;
inline constexpr int32_t kSided = 0x24000009;
inline constexpr int32_t kLasting = 0x24000012;
inline constexpr int32_t kWeaponDown = 0x24000014;
inline constexpr int32_t kHiding = 0x24000019;
}  // namespace condition_id

inline constexpr int32_t kUnsetTurns = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t kEndlessTurns = 2147483647;

// Passive kinds and record bits the condition rules share.
inline constexpr int32_t kAnyKey = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t kResistPassive = 3;
inline constexpr int32_t kCleansingPassive = 38;
inline constexpr int32_t kBoostPassive = 100;
inline constexpr uint8_t kBad42 = 0x08;
inline constexpr uint8_t kReactingFlag70 = 0x20;

// Membership in a sorted id list.
bool holds_id(const std::vector<int32_t>& ids, int32_t id);

// The record's engines of condition draws: the landing test of a target
// without foe flags, of any other target, the turns and the facing.
enum class condition_engine : size_t { friends = 0, others = 1, turns = 2, direction = 3 };

// Each draw marks the dungeon record changed first, so a reloaded run rolls alike.
bool condition_chance(double p, condition_engine engine);
int32_t condition_between(int32_t lo, int32_t hi, condition_engine engine);
// The forward shuffle over the turns engine.
void shuffle_conditions(std::vector<data::condition_record_t>& records);
// The landing engine of a target.
condition_engine landing_engine(const unit::unit_t& target);

// Appends the unit to its battle's list of placed units, so the next
// collection of moves treats it as moved.
void note_placed_unit(unit::unit_t& unit);

// A table duration: 32767 or more is endless.
int32_t table_turns(int16_t raw);
// t + n, saturated; an endless t stays endless.
int32_t add_turns(int32_t t, int64_t n);
// Adjusts given turns: extra turns (at least 1 after them), the side bonus and
// the doubling, each only for a t above 0; endless stays endless, the rest saturates.
int32_t adjusted_turns(int32_t t, int32_t extra, int32_t side_bonus, bool doubled);

struct message_pair_t {
  int32_t before = 0;  // logged when the unit already had it
  int32_t fresh = 0;   // logged when it is new
  int32_t reaction = 0;
};
// The pair of a condition id; all zero for an id without messages.
message_pair_t condition_messages(int32_t id);

struct end_message_t {
  int32_t text = 0;  // 0: none
  int32_t extra_value = 0;
  uint8_t extra_flag = 0;
};
end_message_t condition_end_text(int32_t id, bool variant);

}  // namespace plovik::battle::logic
