// Unit-table rows for the floor benchmarks: one record of a kind with a
// flat 50 in its base values, and the table file ("FLD1") that holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/tables.h"
#include "plib/record_layout.h"

namespace bench_rows {

inline std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

inline std::string unit_row(int32_t id, int32_t kind) {
  using L = plovik::data::unit_layout;
  std::string r(L::size, '\0');
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  plovik::layout::write(p, L::id, id);
  plovik::layout::write(p, L::type, kind);
  plovik::layout::write(p, L::create_value, 1);
  plovik::layout::write(p, L::base, 50.0f, 0);
  return r;
}

inline std::string fld1(const std::vector<std::string>& records) {
  std::string body;
  for (const std::string& r : records) body += r;
  return "FLD1" + u32(static_cast<uint32_t>(16 + body.size())) + u32(plovik::data::unit_layout::size) +
         u32(static_cast<uint32_t>(records.size())) + body;
}

}  // namespace bench_rows
