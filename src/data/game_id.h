// Game ids: signed 32-bit values whose top byte gives the kind of object and
// whose low 24 bits number it within the kind.
#pragma once

#include <cstdint>

namespace gameid {

// A unit kind: the unit-table id of a character, monster or object.
enum RACE_ID : int32_t {};

}  // namespace gameid

namespace plovik::data {

enum id_kind_t : uint32_t {
  kind_unit = 0x00,
  kind_trap = 0x01,
  kind_item_first = 0x02,
  kind_item_last = 0x08,
  kind_skill = 0x10,
  kind_skill2 = 0x12,
  kind_category = 0x21,
  kind_range = 0x22,
  kind_passive = 0x24,
  kind_floor_key = 0x25,
  kind_stopper = 0x26,       // selector zero
  kind_stopper_low = 0x29,   // selector negative
  kind_stopper_high = 0x2A,  // selector positive
  kind_youkon_passive = 0x2C,
};

constexpr uint32_t id_kind(int32_t id) { return static_cast<uint32_t>(id) >> 24; }
constexpr int32_t id_number(int32_t id) { return id & 0xFFFFFF; }
// The low 24 bits sign-extended: the unit id a stopper row of a drop table names.
constexpr int32_t id_number_signed(int32_t id) {
  return static_cast<int32_t>(static_cast<uint32_t>(id) << 8) >> 8;
}
constexpr int32_t make_id(uint32_t kind, uint32_t number) {
  return static_cast<int32_t>(kind << 24 | (number & 0xFFFFFF));
}
constexpr bool is_unit_id(int32_t id) { return id >= 0 && id_kind(id) == kind_unit; }
constexpr bool is_trap_id(int32_t id) { return id_kind(id) == kind_trap; }
constexpr bool is_item_id(int32_t id) {
  return id_kind(id) >= kind_item_first && id_kind(id) <= kind_item_last;
}
constexpr bool is_skill_id(int32_t id) { return id_kind(id) == kind_skill || id_kind(id) == kind_skill2; }
constexpr bool is_stopper_id(int32_t id) {
  return id_kind(id) == kind_stopper || id_kind(id) == kind_stopper_low || id_kind(id) == kind_stopper_high;
}

// A skill id with this bit names one of the skill's effect rows.
constexpr int32_t kSkillRowBit = 0x800000;

}  // namespace plovik::data
