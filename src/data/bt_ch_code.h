// The "btChCode" glyph table: per glyph font id, rows of six entries, each a
// glyph (code, image id, left bearing, advance, width) or a kerning pair
// (first word -1: two 16-bit codes and an adjustment).
#pragma once

#include <cstdint>

#include "data/records.h"
#include "data/tables.h"

namespace plovik::data {

struct chcode_entry_t {
  bool kerning = false;
  // Glyph.
  uint32_t code = 0;
  int32_t image_id = 0;
  float bearing = 0;
  float advance = 0;
  float width = 0;
  // Kerning pair.
  uint16_t first = 0;
  uint16_t second = 0;
  float adjustment = 0;
};

constexpr int kChCodeEntries = 6;

// Entry `index` (0-5) of a row.
chcode_entry_t chcode_entry(const chcode_record_t& row, int index);

// Every row of a glyph font id, in file order.
record_range_t<chcode_record_t> chcode_rows(int32_t font_id);

}  // namespace plovik::data
