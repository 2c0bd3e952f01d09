/*
 * Decodes single values out of skill, effect and unit records, replacing special or out-of-range
 * input by a usable value where the rules define one.
 */
#include "battle/logic/support/row_values.h"

#include <algorithm>

#include "battle/logic/range/range_table.h"
#include "data/item.h"

namespace plovik::battle::logic {

int32_t count_or(int8_t count, int32_t fallback) {
  return std::max(count == 127 ? fallback : int32_t{count}, 1);
}

double row_param(const uint8_t* record, int32_t index) {
  using L = param_record_layout;
  // Index 3 reads fixed[2], so a stored 2500 gives 0.25; index 6 reads real[1], and 9 reads
  // real[3] just as 8 does.
  if (index <= 4)
    return layout::read(record, L::fixed, static_cast<size_t>(std::max(index, 1) - 1)) / 10000.0;
  return layout::read(record, L::real, static_cast<size_t>(std::min(index, 8) - 5));
}

bool skill_flag_test(data::skill_record_t skill) {
  return (skill.flags(4) & 0x80) || (skill.flags(0) & 0x40);
}

int32_t range_id_of(data::skill_record_t skill) {
  const int32_t id = skill.range_id();
  return id == kRangeRandomCell || id == kRangeRandomUnitCell ? kRangeWholeFloor : id;
}

bool has_range_id(data::skill_record_t skill) { return skill.range_id() != 0; }

uint8_t set_low_bits(uint8_t packed, int32_t first, int32_t second) {
  // With packed 0xFF, first 2 and second 1 the result is 0xFD: bit 1 is cleared because 2 is even.
  return static_cast<uint8_t>((packed & 0xF8) | 0x01 | (first & 1) << 1 | (second & 1) << 2);
}

bool is_equipment_type(data::unit_record_t record) {
  return record && data::is_equipment_type(record.type());
}

bool is_plain_item_type(data::unit_record_t record) {
  return record && data::is_stacking_type(record.type());
}

}  // namespace plovik::battle::logic
