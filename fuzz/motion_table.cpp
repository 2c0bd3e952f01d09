// The motion table reader over decoded outside bytes: every row read has its
// part lists walked (each part asked its three answers) and its selectors'
// times computed on a set of times with a NaN and an infinite mark, so what
// the reader stored must be safe for the action's loops to use.
#include "battle/act/motion/motion_table.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "fuzz_fail.h"
#include "plib/log.h"
#include "plib/pdl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace act = plovik::battle::act;
  LogEnabled = 0;
  const pdlValue root = pdl_decode_range(data, data + size, false);
  const act::motion_read_t read = act::read_motion_document(root);
  volatile size_t sink = static_cast<size_t>(read.faults) + read.first_fault.size();
  act::timing_t times;
  times.strike = std::numeric_limits<double>::quiet_NaN();
  times.react = std::numeric_limits<double>::infinity();
  times.recover = 0.5;
  times.finish = 1.0;
  for (const auto& [key, row] : read.table) {
    sink = sink + row.name.size() + (row.moves_user ? 1u : 0u) + (row.has_damage ? 2u : 0u);
    if (!std::isfinite(row.own_time)) fuzz_support::fail("a row's own time is not finite");
    for (const act::part_times_t& list : row.lists)
      for (const auto& [selector, offsets] : list)
        for (const auto& [offset, parts] : offsets) {
          // Stored offsets are finite: a map keyed by NaN would lose its order.
          if (!std::isfinite(offset)) fuzz_support::fail("a part's offset is not finite");
          const double t = act::time_of(times, selector, offset);
          sink = sink + (std::isfinite(t) ? 1u : 0u);
          for (const auto& part : parts)
            sink = sink + (part->is_damage() ? 1u : 0u) + (part->is_valet_flash() ? 1u : 0u) +
                   (part->moves_actor() ? 1u : 0u);
        }
  }
  return 0;
}
