// The block grid's text in the log, from hand-made layouts: each block and
// link character the dump can write.
#include <gtest/gtest.h>

#include <string>

#include "rogue_checks.h"
#include "stratum/rogue/rogue_map.h"

namespace stratum_test {
namespace {

using namespace ROGUE;

const std::string kDashes = "---------------------------------\n";

std::string dump(const CRogueMap& map) {
  log_text_t log;
  map.DumpLog();
  return log.take();
}

Block block(int32_t kind, int32_t room, std::initializer_list<int32_t> sides) {
  Block b;
  b.Init(kind, room);
  std::copy(sides.begin(), sides.end(), b.side);
  return b;
}

TEST(RogueDump, TheSouthLinkShowsWhichSidesAreWalls) {
  struct case_t {
    int32_t upper_south, lower_north;
    char middle;
  };
  for (const case_t c :
       {case_t{2, 2, '|'}, case_t{9, 2, ','}, case_t{2, 10, '|'}, case_t{2, 9, '\''}, case_t{9, 9, ' '}}) {
    CRogueMap map;
    map.cols = 1;
    map.rows = 2;
    map.blocks = {block(kPassage, -1, {9, 9, 9, c.upper_south}),
                  block(kPassage, -1, {9, c.lower_north, 9, 9})};
    const int areas = c.upper_south == 9 ? 2 : 1;  // the fill crosses a block's own side unless a wall
    EXPECT_EQ(dump(map), kDashes + "room: 0\nrink: " + std::to_string(areas) + "\n\n-+-   \n " + c.middle +
                             "    \n-+-   \n      \n\n" + kDashes)
        << c.upper_south << " " << c.lower_north;
  }
}

TEST(RogueDump, RoomsShowTheirNumberAcrossTheirInnerLinks) {
  // Room 1 of 2 x 2 blocks, a passage east of its top row (joined from the
  // room's side), a solid block below it, and a block of no kind.
  CRogueMap map;
  map.cols = 3;
  map.rows = 2;
  map.rooms = {Rect{0, 0, 2, 2}};
  map.blocks = {block(kRoomBlock, 1, {9, 9, 3, 3}), block(kRoomBlock, 1, {3, 9, 2, 3}),
                block(kPassage, -1, {10, 9, 9, 9}), block(kRoomBlock, 1, {9, 3, 3, 9}),
                block(kRoomBlock, 1, {3, 3, 9, 9}), block(kUndecided, 0, {9, 9, 9, 9})};
  EXPECT_EQ(dump(map), kDashes +
                           "room: 1\nrink: 2\n\n"  // the walled block of no kind is an area of its own
                           "001001001----+-   \n"
                           "001001001         \n"
                           "001001001   \\\\\\   \n"
                           "                  \n"
                           "\n" +
                           kDashes);
  map.blocks.clear();
  EXPECT_EQ(dump(map), "");  // nothing without blocks
}

}  // namespace
}  // namespace stratum_test
