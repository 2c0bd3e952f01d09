// The text dump of a floor: the map's block dump, then the grid, one line a
// row: "#" a wall, the room index on a room cell, a blank on a passage and
// "X" on a floor cell no unit may stand on.
#include <ostream>
#include <string>

#include "plib/logstream.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"

namespace plovik::stratum {

void log_grid(const stratum_t& stratum) {
  const implement_t* impl = stratum.implementation();
  if (!impl) return;
  impl->map->DumpLog();
  const grid_size_t& size = grid_size();
  logstream& out = get_logstream();
  out << "grid        (" << size.width << "," << size.height << ")" << std::endl;
  std::string line;
  for (uint32_t y = 0; y < size.height; ++y) {
    line.assign(8, ' ');
    for (uint32_t x = 0; x < size.width; ++x) {
      const grid_no n = static_cast<grid_no>(x + y * size.width);
      const cell_t& cell = stratum.cell(n);
      if (cell.kind == kWallCell)
        line += '#';
      else if (!cell.open)
        line += 'X';
      else if (cell.room > 0)
        line += std::to_string(stratum.room_of(n));
      else
        line += ' ';
    }
    out << line << std::endl;
  }
}

}  // namespace plovik::stratum
