/*
 * Decodes one of the six entries packed in a glyph table row and finds the rows of a font; callers
 * walk the rows and read entries 0 to 5 of each.
 */
#include "data/bt_ch_code.h"

namespace plovik::data {

chcode_entry_t chcode_entry(const chcode_record_t& row, int index) {
  using L = chcode_layout;
  const uint8_t* p = row.data();
  // The index is not checked here.
  const auto i = static_cast<size_t>(index);
  chcode_entry_t entry;
  const uint32_t code = layout::read(p, L::code, i);
  // All bits set marks a kerning pair; the glyph fields then keep their zero defaults.
  if (code == 0xFFFFFFFFu) {
    entry.kerning = true;
    entry.first = layout::read(p, L::kerning_first, i);
    entry.second = layout::read(p, L::kerning_second, i);
    entry.adjustment = layout::read(p, L::kerning_adjustment, i);
  } else {
    entry.code = code;
    entry.image_id = layout::read(p, L::image_id, i);
    entry.bearing = layout::read(p, L::bearing, i);
    entry.advance = layout::read(p, L::advance, i);
    entry.width = layout::read(p, L::width, i);
  }
  return entry;
}

record_range_t<chcode_record_t> chcode_rows(int32_t font_id) {
  return equal_records<chcode_record_t>(table_id::chcode, font_id);
}

}  // namespace plovik::data
