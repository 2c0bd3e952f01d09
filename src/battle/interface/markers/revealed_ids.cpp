/*
 * Reads unit ids out of a saved array, element by element: each number is checked for kind, range
 * and zero, and one that fails is counted without ending the read. Duplicates collapse in the set
 * and are not counted as skipped.
 */
#include "battle/interface/markers/revealed_ids.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>

#include "plib/pdl.h"

namespace plovik::Interface {

namespace {

bool saved_unit_id(const pdlValue& element, unit_id_t& id) {
  constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHighest = std::numeric_limits<uint32_t>::max();
  int64_t value = 0;
  switch (element.scalar_kind()) {
    case pdl_int: {
      const pdl_result_t<int64_t> read = pdl_get_int64(element);
      if (!read.ok) return false;
      value = read.value;
      break;
    }
    case pdl_uint: {
      const pdl_result_t<uint64_t> read = pdl_get_uint64(element);
      if (!read.ok || read.value > static_cast<uint64_t>(kHighest)) return false;
      value = static_cast<int64_t>(read.value);
      break;
    }
    case pdl_real: {
      const pdl_result_t<double> read = pdl_get_double(element);
      if (!read.ok || !std::isfinite(read.value) || std::trunc(read.value) != read.value) return false;
      // Checked before the cast, because converting a double beyond the range of int64_t is
      // undefined.
      if (read.value < static_cast<double>(kLowest) || read.value > static_cast<double>(kHighest))
        return false;
      value = static_cast<int64_t>(read.value);
      break;
    }
    default:
      return false;
  }
  if (value < kLowest || value > kHighest || value == 0) return false;
  // Negative values wrap to the upper half: a saved -2 becomes 4294967294, the same id as that
  // number saved unsigned.
  id = static_cast<unit_id_t>(value);
  return true;
}

}  // namespace

std::set<unit_id_t> saved_revealed_ids(const pdl_array_t& elements, size_t& skipped) {
  std::set<unit_id_t> ids;
  skipped = 0;
  for (const pdlValue& element : elements) {
    unit_id_t id = 0;
    if (saved_unit_id(element, id))
      ids.insert(id);
    else
      ++skipped;
  }
  return ids;
}

}  // namespace plovik::Interface
