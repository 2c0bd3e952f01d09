/*
 * Loads the field table on first use, puts its rows in place into upper-case name order, and
 * answers path lookups by bisection. Lookups go through rows(), which compares the table's load
 * counter with the one kept in a static record and repeats the preparation after a reload. The
 * default row is copied at the same moment, so it is current only once rows() has run. Releasing
 * the tables clears that record as well.
 */
#include "stratum/source/field_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "data/log_line.h"
#include "data/records.h"
#include "data/tables.h"
#include "platform/base/mbcs.h"

namespace plovik::stratum {

namespace {

using data::field_layout;
using data::field_record_t;
constexpr size_t kRow = field_layout::size;

// Character order of code page 932 text: a double-byte character compares
// as its two bytes in one word, so it sorts after every single byte.
int compare_names(std::string_view a, std::string_view b) {
  // A lead byte at the very end of a name has no partner and compares as a single byte. When one
  // name is the beginning of the other, the shorter sorts first.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    uint32_t wa = ca, wb = cb;
    if (IsCp932LeadByte(ca) && i + 1 < a.size()) wa = ca << 8 | static_cast<unsigned char>(a[++i]);
    if (IsCp932LeadByte(cb) && j + 1 < b.size()) wb = cb << 8 | static_cast<unsigned char>(b[++j]);
    if (wa != wb) return wa < wb ? -1 : 1;
    ++i, ++j;
  }
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

std::string_view name_of(const uint8_t* row) { return field_record_t(row).name(); }

// What this file derives from the loaded rows, valid for one load.
struct derived_t {
  uint32_t load = 0;  // table_t::loads when derived; 0 never matches a load
  field_row_t default_row{};
};

derived_t& derived() {
  static derived_t d;
  return d;
}

// The table's rows, prepared once per load.
std::pair<const uint8_t*, size_t> rows() {
  data::table_t& t = data::get_table(data::table_id::field);
  t.ensure();
  derived_t& d = derived();
  if (d.load != t.loads) {
    d.load = t.loads;
    if (t.stray_bytes != 0) {
      data::log_line_t("stratum\\btField", 0, false)
          << "btField is damaged: " << t.stray_bytes << " bytes after the last whole row of " << kRow
          << ". no rows are used.";
      t.discard();
    }
    if (t.begin) prepare_field_rows(t.begin, static_cast<size_t>(t.end - t.begin));
    // Cleared first, so a table without a nameless row leaves zeros here and not the previous
    // load's default.
    d.default_row = {};
    if (const uint8_t* row = search_field_rows(t.begin, t.size(), {}))
      std::memcpy(d.default_row.data(), row, kRow);
  }
  return {t.begin, t.size()};
}

}  // namespace

void prepare_field_rows(uint8_t* rows, size_t bytes) {
  const size_t count = bytes / kRow;
  for (size_t n = 0; n < count; ++n) {
    uint8_t* row = rows + n * kRow;
    if (field_record_t(row).id() == kUnmatchedFieldId) {
      layout::write(row, field_layout::name, ":");
    } else {
      auto* text = reinterpret_cast<char*>(row + field_layout::name.offset);
      platform::mbs_upper(text, name_of(row).size());
    }
  }
  // Row numbers are sorted instead of the rows. Stability matters: among equal names the row that
  // came first in the table stays first, and the search returns that one.
  std::vector<uint32_t> order(count);
  for (size_t n = 0; n < count; ++n) order[n] = static_cast<uint32_t>(n);
  const auto before = [rows](uint32_t a, uint32_t b) {
    return compare_names(name_of(rows + a * kRow), name_of(rows + b * kRow)) < 0;
  };
  if (std::is_sorted(order.begin(), order.end(), before)) return;
  std::stable_sort(order.begin(), order.end(), before);
  std::vector<uint8_t> sorted(count * kRow);
  for (size_t n = 0; n < count; ++n) std::memcpy(sorted.data() + n * kRow, rows + order[n] * kRow, kRow);
  std::memcpy(rows, sorted.data(), sorted.size());
}

const uint8_t* search_field_rows(const uint8_t* rows, size_t count, std::string_view upper_name) {
  size_t lo = 0, hi = count;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (compare_names(name_of(rows + mid * kRow), upper_name) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo is now the first row not below the name, and equal names stand together from here on.
  for (; lo < count && compare_names(name_of(rows + lo * kRow), upper_name) == 0; ++lo)
    if (field_record_t(rows + lo * kRow).id() != kUnmatchedFieldId) return rows + lo * kRow;
  return nullptr;
}

std::string_view upper_field_path(std::string_view path, std::array<char, 256>& buffer) {
  size_t n = 0;
  while (n < path.size() && n + 1 < buffer.size() && path[n] != '\0') {
    buffer[n] = path[n];
    ++n;
  }
  buffer[n] = '\0';
  platform::mbs_upper(buffer.data(), n);
  return {buffer.data(), n};
}

// The result points into the loaded table, so it must not be kept across release_floor_tables or a
// reload.
const uint8_t* find_field_row(std::string_view path) {
  std::array<char, 256> buffer;
  const auto [first, count] = rows();
  return search_field_rows(first, count, upper_field_path(path, buffer));
}

field_row_t default_field_record() {
  rows();
  return derived().default_row;
}

field_row_t field_record(std::string_view path) {
  const uint8_t* row = find_field_row(path);
  // Must follow find_field_row, whose call to rows() brings the default row up to date.
  const field_row_t& fallback = derived().default_row;
  if (!row) return fallback;
  field_row_t record;
  std::memcpy(record.data(), row, kRow);
  // Only the value is taken from the default row, and only in the copy; id, flags and the table
  // itself stay as they are.
  if (std::isnan(field_record_t(row).value()))
    std::memcpy(record.data() + field_layout::value.offset, fallback.data() + field_layout::value.offset,
                sizeof(double));
  return record;
}

void release_floor_tables() {
  data::get_table(data::table_id::field).reset();
  data::get_table(data::table_id::room).reset();
  derived() = {};
}

}  // namespace plovik::stratum
