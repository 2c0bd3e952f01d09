// The cells of the title's item records and the animation records: which
// cells a record makes on the current page, with their positions, results and
// name entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "system/title_state.h"

// One cell to make into an item.
struct title_cell_t {
  const uint8_t* record;  // the item record it belongs to
  int32_t i, j;           // position indices in the grid
  int32_t result;         // −1: cannot be chosen
  int32_t right;          // −1: no right value
  int32_t name_index;     // −1: no name tie
};

// Calls `make` for every cell of the records (whole 252-byte records only)
// that the current page and the name ties let through; false as soon as
// `make` fails.
bool ForEachTitleCell(const uint8_t* items, size_t size,
                      const std::function<bool(const title_cell_t&)>& make);

// The whole 48-byte records of an animation file (null: none).
std::vector<TitleAnimation> ReadTitleAnimations(const uint8_t* bytes, size_t size);
