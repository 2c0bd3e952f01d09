// Passage discovery: from every door of every room, the walk follows each
// simple way through passage cells and records where it reaches a room or
// ends, giving the floor's distinct passages.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "stratum/grid/cell_rules.h"
#include "stratum/route/passage.h"

namespace plovik::stratum {

// The walk's work (cells entered plus cells copied into records) allowed for
// one floor. Passages that loop multiply the ways through them; a floor that
// needs more than this is refused rather than walked for minutes.
inline constexpr size_t kPassageWalkBudget = size_t{1} << 24;

class passage_walk_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The distinct passages in passage order (passage_less). `doors` holds each
// room's door cells, ascending; rooms and doors are walked in that order, and
// the four neighbours of a cell north, east, south, west. Throws
// passage_walk_error when the work exceeds `budget`.
std::vector<passage_t> discover_passages(const cell_grid_t& grid,
                                         const std::vector<std::vector<grid_no>>& doors,
                                         size_t budget = kPassageWalkBudget);

}  // namespace plovik::stratum
