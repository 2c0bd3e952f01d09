// The field table's rows as loaded from a file: any whole rows are prepared
// in place without a crash; afterwards the rows are in name order, no name
// runs past its 16 bytes, every row's name finds a row of that name unless
// all rows of it are the unmatched kind, and preparing again changes nothing.
#include "stratum/source/field_table.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/records.h"
#include "fuzz_fail.h"
#include "plib/log.h"

using fuzz_support::fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  using plovik::data::field_record_t;
  using plovik::stratum::kUnmatchedFieldId;
  constexpr size_t kRow = plovik::data::field_layout::size;
  const size_t count = size / kRow;
  // A block of exactly the whole rows, so a read past them is caught.
  std::vector<uint8_t> rows(data, data + count * kRow);
  plovik::stratum::prepare_field_rows(rows.data(), rows.size());
  const std::vector<uint8_t> prepared = rows;
  plovik::stratum::prepare_field_rows(rows.data(), rows.size());
  if (rows != prepared) fail("preparing prepared rows changed them");
  for (size_t n = 0; n < count; ++n) {
    const field_record_t row(rows.data() + n * kRow);
    if (row.name().size() > 16) fail("a name runs past its field");
    if (row.id() == kUnmatchedFieldId && row.name() != ":") fail("an unmatched row keeps its name");
    const uint8_t* found = plovik::stratum::search_field_rows(rows.data(), count, row.name());
    if (found && field_record_t(found).name() != row.name()) fail("a name finds a row of another name");
    if (found && field_record_t(found).id() == kUnmatchedFieldId) fail("an unmatched row was found");
    if (!found && row.id() != kUnmatchedFieldId) fail("a row's own name does not find it");
    // The same name as a path: upper-casing an upper-case name keeps it.
    std::array<char, 256> buffer;
    if (plovik::stratum::upper_field_path(row.name(), buffer) != row.name() && row.id() != kUnmatchedFieldId)
      fail("a prepared name is not in upper case");
  }
  // The rest of the input as a path.
  std::array<char, 256> buffer;
  const std::string_view tail(reinterpret_cast<const char*>(data) + count * kRow, size - count * kRow);
  const std::string_view upper = plovik::stratum::upper_field_path(tail, buffer);
  if (const uint8_t* found = plovik::stratum::search_field_rows(rows.data(), count, upper))
    if (field_record_t(found).name() != upper) fail("a path finds a row of another name");
  return 0;
}
