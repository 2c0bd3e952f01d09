// The block grid drawn as text into the log, two lines per block row.
#include <cstdio>
#include <string>

#include "plib/log.h"
#include "stratum/rogue/block_grid.h"
#include "stratum/rogue/rogue_map.h"

namespace ROGUE {

namespace {

// Draws each block as three characters, followed by three more for the link to its east; the
// second line of a row holds the links to the south. Links are read from both blocks' sides, so
// one that is walled from one side only shows up as such. Areas are counted into a local vector,
// which leaves the blocks' marks as they were.
std::string digits(int32_t room) {
  char text[16];
  std::snprintf(text, sizeof(text), "%03d", room);
  return text;
}

std::string block_text(const Block& b) {
  switch (b.kind) {
    case kSolid:
      return "   ";
    case kPassage:
      return "-+-";
    case kRoomBlock:
      return digits(b.room);
    default:
      return "\\\\\\";
  }
}

// The kinds are compared too, because blocks outside rooms share the room value -1.
bool same_room(const Block& a, const Block& b) {
  return a.kind == kRoomBlock && b.kind == kRoomBlock && a.room == b.room;
}

}  // namespace

void CRogueMap::DumpLog() const {
  if (blocks.empty()) return;
  const char* const dashes = "---------------------------------";
  std::vector<int32_t> labels;
  LogPrintf("%s", dashes);
  LogPrintf("room: %d", static_cast<int>(rooms.size()));
  LogPrintf("rink: %d", grid::count_areas(blocks, cols, rows, labels));
  LogPrintf("%s", "");
  const auto at = [&](int x, int y) -> const Block& { return blocks[static_cast<size_t>(x + y * cols)]; };
  for (int y = 0; y < rows; ++y) {
    std::string top, bottom;
    for (int x = 0; x < cols; ++x) {
      const Block& b = at(x, y);
      top += block_text(b);
      if (x == cols - 1) {
        top += "   ";
      } else {
        const Block& east = at(x + 1, y);
        if (same_room(b, east)) {
          top += digits(b.room);
        } else {
          // Each outer character shows one block's own side, the middle one needs both open: a
          // wall on the west block alone gives two spaces and a dash.
          const bool wall = b.side[kEast] == kSideWall, far_wall = east.side[kWest] == kSideWall;
          top += wall ? ' ' : '-';
          top += wall || far_wall ? ' ' : '-';
          top += far_wall ? ' ' : '-';
        }
      }
      if (y == rows - 1) {
        bottom += "      ";
        continue;
      }
      const Block& south = at(x, y + 1);
      if (b.kind == kRoomBlock && south.room == b.room) {
        bottom += digits(b.room);
      } else {
        const bool up = south.side[kNorth] == kSideWall, down = b.side[kSouth] == kSideWall;
        bottom += ' ';
        // The mark sits by the block whose side is open: an apostrophe for the upper one, a comma
        // for the lower.
        bottom += up && down ? ' ' : up ? '\'' : down ? ',' : '|';
        bottom += ' ';
      }
      // Rooms are rectangles, so a diagonal match means this corner lies inside the room. The last
      // row has already been skipped, which keeps y + 1 on the grid.
      if (b.kind == kRoomBlock && x < cols - 1 && at(x + 1, y + 1).room == b.room)
        bottom += digits(b.room);
      else
        bottom += "   ";
    }
    LogPrintf("%s", top.c_str());
    LogPrintf("%s", bottom.c_str());
  }
  LogPrintf("%s", "");
  LogPrintf("%s", dashes);
}

}  // namespace ROGUE
