// The range table reader over decoded outside bytes: every entry read is
// asked for its cells in every facing (with the no-facing and out-of-range
// values), both variants, and its unions, so the derived facings, the
// straight-line copies and the union caches all run on what was read.
#include <cstddef>
#include <cstdint>

#include "battle/logic/range/range_document.h"
#include "battle/logic/range/range_table.h"
#include "plib/log.h"
#include "plib/pdl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  const pdlValue root = pdl_decode_range(data, data + size, false);
  plovik::battle::logic::range_read_t read = plovik::battle::logic::read_range_document(root);
  volatile size_t sink = static_cast<size_t>(read.faults) + read.first_fault.size();
  for (const auto& [key, entry] : read.table) {
    for (int32_t variant = 0; variant < 2; ++variant) {
      for (int32_t direction = -1; direction <= 8; ++direction) {
        const plovik::battle::logic::point_list_t cells =
            plovik::battle::logic::range_cells(entry, variant, direction);
        for (const auto& p : cells) sink = sink + static_cast<size_t>(p.x) + static_cast<size_t>(p.y);
      }
      sink = sink + plovik::battle::logic::range_union(entry, variant).size();
    }
  }
  return 0;
}
