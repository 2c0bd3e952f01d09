#include "data/bt_ch_code.h"

#include "data/le_bytes.h"

namespace plovik::data {

chcode_entry_t chcode_entry(const chcode_record_t& row, int index) {
  const uint8_t* p = row.data() + 4 + 20 * static_cast<size_t>(index);
  chcode_entry_t entry;
  if (le::i32(p) == -1) {
    entry.kerning = true;
    entry.first = le::u16(p + 4);
    entry.second = le::u16(p + 6);
    entry.adjustment = le::f32(p + 8);
  } else {
    entry.code = le::u32(p);
    entry.image_id = le::i32(p + 4);
    entry.bearing = le::f32(p + 8);
    entry.advance = le::f32(p + 12);
    entry.width = le::f32(p + 16);
  }
  return entry;
}

record_range_t<chcode_record_t> chcode_rows(int32_t font_id) {
  return equal_records<chcode_record_t>(table_id::chcode, font_id);
}

}  // namespace plovik::data
