// Which model a cell of the floor gets: a tile kind that fits the walls,
// rooms and passages around it, or a passage piece for a passage cell.
#pragma once

#include <cstdint>

#include "stratum/grid/cell_rules.h"

namespace plovik::stratum {

struct tile_choice_t {
  enum family_t : uint8_t { tile, piece } family = tile;
  // The tile kind 0..14 or the passage piece 1..5.
  int32_t number = 0;
  // A piece's letter; a tile's letter is drawn among its variants.
  char letter = 'a';
  friend bool operator==(const tile_choice_t&, const tile_choice_t&) = default;
};

// The choice for the cell (x, y), which has all eight neighbours inside the
// grid. `passage_set`: piece 5 "a" exists; `straight_pieces`: piece 1 "a".
tile_choice_t choose_tile(const cell_grid_t& grid, int x, int y, bool passage_set, bool straight_pieces);

}  // namespace plovik::stratum
