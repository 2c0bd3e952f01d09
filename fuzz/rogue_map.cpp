// The floor map's saved form (the battle save's "radar" bytes): any bytes
// read without a crash; refused bytes leave the map as it was; accepted bytes
// written out again are the bytes read, but for the cells' reserved words,
// which always read and write as 0; the dump and the room queries answer
// whatever blocks and rooms were read.
#include "stratum/rogue/rogue_map.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/le_bytes.h"
#include "fuzz_fail.h"
#include "plib/log.h"

using fuzz_support::fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  // A buffer of exactly the input's size, so a read past it is caught.
  const std::vector<uint8_t> input(data, data + size);
  ROGUE::CRogueMap map;
  map.CreateFromCells(2, 1, std::vector<plovik::stratum::cell_t>(2));
  std::vector<uint8_t> before;
  map.Serialize(before);
  const uint8_t* end = map.Deserialize(input.data(), input.data() + input.size());
  std::vector<uint8_t> written;
  map.Serialize(written);
  if (!end) {
    if (written != before) fail("refused bytes changed the map");
    return 0;
  }
  if (end < input.data() || end > input.data() + input.size()) fail("the end lies outside the bytes");
  const auto consumed = static_cast<size_t>(end - input.data());
  if (written.size() != consumed) fail("the map writes another length than it read");
  if (map.blocks.size() != static_cast<size_t>(map.cols) * static_cast<size_t>(map.rows) ||
      map.cells.size() != static_cast<size_t>(map.width) * static_cast<size_t>(map.height) ||
      map.room_cells.size() != map.rooms.size())
    fail("an accepted map does not hold together");
  // The reserved words of each cell (bytes 17 to 24) are written as 0.
  const size_t rooms_at = 12 + 4 + 60 * map.blocks.size();
  const size_t cells_at = rooms_at + 4 + 16 * map.rooms.size() + 8;
  if (static_cast<size_t>(plovik::data::le::i32(written.data() + cells_at)) != map.cells.size())
    fail("the cell count moved");
  for (size_t i = 0; i < consumed; ++i) {
    const bool reserved =
        i >= cells_at + 4 && i < cells_at + 4 + 25 * map.cells.size() && (i - cells_at - 4) % 25 >= 17;
    if (reserved ? written[i] != 0 : written[i] != input[i]) fail("written bytes differ from the bytes read");
  }
  // The queries a restored floor makes of whatever blocks and rooms it read.
  map.DumpLog();
  for (size_t room = 0; room <= std::min<size_t>(map.rooms.size() + 1, 16); ++room) {
    std::vector<plovik::horizontal_t<int>> doors;
    map.GetRoomDoors(static_cast<int>(room), doors);
    int x0, y0, x1, y1;
    map.GetRoomBounds(static_cast<int>(room), &x0, &y0, &x1, &y1);
  }
  return 0;
}
