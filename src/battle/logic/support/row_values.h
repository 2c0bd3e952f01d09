// Small readings of the rules' records: counts with a stand-in value, the
// parameters of an effect row's parameter record, skill-row flag and range
// tests, the side bits of a range record's flag byte, packed flag bytes and
// the item classes of unit records.
#pragma once

#include <cstdint>

#include "data/records.h"
#include "plib/record_layout.h"

namespace plovik::battle::logic {

// The count byte's value, 127 standing for `fallback`; at least 1.
int32_t count_or(int8_t count, int32_t fallback);

// A parameter record: 8 bytes of other fields, four signed 16-bit parameters
// (numbered 1 to 4) and four reals (numbered 5 to 8).
struct param_record_layout {
  static constexpr size_t size = 32;
  static constexpr layout::field_t<int16_t> fixed{"fixed", 8, 4};
  static constexpr layout::field_t<float> real{"real", 16, 4};
};
static_assert(layout::fits(param_record_layout::size, param_record_layout::fixed, param_record_layout::real));

// Parameter `index` of the record: up to 4 the 16-bit parameter max(index, 1)
// in ten-thousandths; from 5 the real parameter min(index, 8).
double row_param(const uint8_t* record, int32_t index);

// Byte 80 bit 0x80 or byte 76 bit 0x40 of the skill row.
bool skill_flag_test(data::skill_record_t skill);
// The row's range id (+16), with 0x220000F6 and 0x220000F7 folded into 0x220000F0.
int32_t range_id_of(data::skill_record_t skill);
bool has_range_id(data::skill_record_t skill);

// The packed byte with bits 3 to 7 kept, bit 0 set, bit 1 from bit 0 of
// `first` and bit 2 from bit 0 of `second`.
uint8_t set_low_bits(uint8_t packed, int32_t first, int32_t second);

// A weapon, protector or accessory (types 7 to 9); false without a record.
bool is_equipment_type(data::unit_record_t record);
// A stacking item (types 6, 10 and 11); false without a record.
bool is_plain_item_type(data::unit_record_t record);

}  // namespace plovik::battle::logic

namespace plovik::battle::unit {

// Bits 4 and 5 of a range record's flag byte as 0 to 3 (bit 4 gives 1, bit 5 gives 2).
constexpr int32_t side_bits(uint8_t flags) { return flags >> 4 & 3; }

}  // namespace plovik::battle::unit
