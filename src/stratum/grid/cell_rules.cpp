/*
 * Supplies one shared immutable wall cell, built on first call.
 */
#include "stratum/grid/cell_rules.h"

namespace plovik::stratum {

const cell_t& outside_cell() {
  static const cell_t cell{-1, kWallCell, -1, 0, 0, {0, 0}};
  return cell;
}

}  // namespace plovik::stratum
