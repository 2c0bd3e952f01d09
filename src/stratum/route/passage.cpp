/*
 * Tests whether a cell lies on a passage and orders passages for the walk's set, which drops
 * duplicates; the binary search needs sorted_cells ascending, as the walk leaves it.
 */
#include "stratum/route/passage.h"

#include <algorithm>
#include <tuple>

namespace plovik::stratum {

bool passage_t::contains(grid_no cell) const {
  return std::binary_search(sorted_cells.begin(), sorted_cells.end(), cell);
}

bool passage_less(const passage_t& a, const passage_t& b) {
  const auto key = [](const passage_t& p) {
    return std::tuple(static_cast<uint32_t>(p.to_room), static_cast<uint32_t>(p.from_room),
                      static_cast<uint32_t>(p.to_cell), static_cast<uint32_t>(p.from_cell));
  };
  const auto ka = key(a), kb = key(b);
  if (ka != kb) return ka < kb;
  // Keeps two different ways between the same end cells apart.
  return a.sorted_cells < b.sorted_cells;
}

}  // namespace plovik::stratum
