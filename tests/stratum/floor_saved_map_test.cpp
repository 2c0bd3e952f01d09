// The floor's saved map read back, and the text dump of the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/floor_art.h"
#include "platform/base/debug_output.h"
#include "stratum/grid/grid_size.h"
#include "support/log_lines.h"

namespace floor_saved_map_test {

using namespace plovik::stratum;
using floor_art::floor_t;

const std::vector<std::string_view>& kFloor = floor_art::kTwoRooms;
using floor_art::seen_words;

std::vector<uint8_t> saved(const ROGUE::CRogueMap& map) {
  std::vector<uint8_t> bytes;
  map.Serialize(bytes);
  return bytes;
}

TEST(FloorSavedMapTest, TheSavedMarksComeBack) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kFloor));
  // The two calls leave different marks: the room's cells are only in sight, while cell (4, 1) is
  // also stood on. Both kinds have to survive the save.
  floor.stratum.enter_room(0);
  floor.stratum.mark_visited({4, 1}, 0);
  const std::vector<int32_t> marked = seen_words(floor.map());
  const std::vector<uint8_t> bytes = saved(floor.map());
  // The live marks go first, so the comparison below can match only through what the bytes bring
  // back.
  floor.map().ForgetAll();
  ASSERT_TRUE(floor.stratum.restore_map(bytes));
  EXPECT_EQ(seen_words(floor.map()), marked);
  EXPECT_EQ(grid_size().width, 9u);
  EXPECT_EQ(grid_size().cells, 36u);
  // With cells numbered x + y * 9, this runs from (1, 1) in the first room to (7, 2) in the
  // second: the routes still work after the restore.
  EXPECT_EQ(floor.stratum.route(grid_no{10}, grid_no{25}, {}).size(), 4u);
}

TEST(FloorSavedMapTest, AMapOfAnotherSizeOrRefusedBytesLeaveTheFloorAsItIs) {
  floor_t other;
  // The smaller floor is built first because the grid size is shared by all floors; built last, it
  // would leave 6x3 for the checks at the end.
  ASSERT_TRUE(other.build({"######", "#1..2#", "######"}));
  const std::vector<uint8_t> smaller = saved(other.map());
  floor_t floor;
  ASSERT_TRUE(floor.build(kFloor));
  floor.stratum.mark_visited({1, 1}, 1);
  const std::vector<int32_t> marked = seen_words(floor.map());
  std::vector<uint8_t> cut = saved(floor.map());
  cut.resize(cut.size() - 3);

  test_support::log_lines_t log;
  EXPECT_FALSE(floor.stratum.restore_map(smaller));
  EXPECT_EQ(log.count("stratum: the saved map is 6x3 but the floor 9x4; the floor is kept as it is"), 1u);
  EXPECT_FALSE(floor.stratum.restore_map(cut));
  EXPECT_FALSE(floor.stratum.restore_map({}));
  // The cut bytes and the empty ones count together here; the smaller map had a message of its
  // own.
  EXPECT_EQ(log.count("stratum: the saved map was refused; the floor is kept as it is"), 2u);
  EXPECT_EQ(floor.map().width, 9);
  EXPECT_EQ(grid_size().width, 9u);
  EXPECT_EQ(grid_size().height, 4u);
  EXPECT_EQ(seen_words(floor.map()), marked);

  plovik::stratum::stratum_t empty;
  // These bytes are a whole map, so it is the absent floor that refuses them.
  EXPECT_FALSE(empty.restore_map(smaller));
  EXPECT_EQ(log.count("stratum: no floor to restore the saved map into"), 1u);
}

TEST(FloorSavedMapTest, TheGridDumpFollowsTheBlockDump) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kFloor));
  std::vector<std::string> lines;
  platform::set_debug_output_hook([&lines](std::string_view text) { lines.emplace_back(text); });
  log_grid(floor.stratum);
  // The hook holds a reference to the local lines, so it is taken off before they go out of scope.
  platform::set_debug_output_hook(nullptr);
  // Digits are room indexes from 0, blanks are open passage cells, and X is the closed one, cell
  // 14 at (5, 1).
  const std::vector<std::string> grid = {
      "grid        (9,4)\n", "        #########\n", "        #00  X 1#\n",
      "        #00####1#\n", "        #########\n",
  };
  // Guards the iterator arithmetic and lines[0] below, and demands at least one line ahead of the
  // grid's five.
  ASSERT_GT(lines.size(), grid.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(grid.size()), lines.end()),
            grid);
  EXPECT_EQ(lines[0].rfind("---------------------------------", 0), 0u) << lines[0];
  // No floor: nothing.
  lines.clear();
  plovik::stratum::stratum_t empty;
  platform::set_debug_output_hook([&lines](std::string_view text) { lines.emplace_back(text); });
  log_grid(empty);
  platform::set_debug_output_hook(nullptr);
  EXPECT_TRUE(lines.empty());
}

}  // namespace floor_saved_map_test
