// The facing of a grid offset, and which row codes the factory makes a
// figure part of.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/motion/part.h"
#include "parts_fixture.h"

namespace direction_test {

namespace act = plovik::battle::act;
using parts_fixture::make_part;

// Pins down two pure lookups by table: the direction number of a grid offset, and the kinds for
// which the factory makes a part, with what each part says of itself.
TEST(DirectionOf, EightNeighboursClockwiseFromNorthAndLongerOffsetsToTheNearest) {
  struct row_t {
    int32_t dx, dz, direction;
  };
  // A long offset goes to the nearest of eight directions by angle: (2, -1) lies about 27 degrees
  // off east, past the 22.5 degree border, and gives 1, while (3, -1) at about 18 degrees stays 2.
  const std::vector<row_t> rows{
      {0, 0, -1}, {0, -1, 0},  {1, -1, 1}, {1, 0, 2},  {1, 1, 3},  {0, 1, 4},  {-1, 1, 5},
      {-1, 0, 6}, {-1, -1, 7}, {0, -5, 0}, {3, -1, 2}, {2, -1, 1}, {-3, 2, 5}, {-1, -3, 0},
  };
  for (const row_t& row : rows)
    EXPECT_EQ(act::direction_of(row.dx, row.dz), row.direction) << row.dx << ", " << row.dz;
}

TEST(FigurePartFactory, MakesItsEightKindsWithTheirSlotsAndNothingElse) {
  struct row_t {
    int32_t kind;
    bool made, damage, moves;
  };
  const std::vector<row_t> rows{
      {1, true, false, true},   {2, true, true, false},    {12, true, false, false},
      {14, true, false, true},  {16, true, false, false},  {18, true, false, false},
      {20, true, false, false}, {21, true, false, false},  {0, false, false, false},
      {3, false, false, false}, {13, false, false, false}, {19, false, false, false},
      {22, false, false, false}};
  for (const row_t& row : rows) {
    const auto part = make_part(row.kind, {});
    ASSERT_EQ(part != nullptr, row.made) << row.kind;
    // A kind the factory refuses gives null, so its row ends here and its other flags go unread.
    if (!part) continue;
    EXPECT_EQ(part->is_damage(), row.damage) << row.kind;
    EXPECT_EQ(part->moves_actor(), row.moves) << row.kind;
    EXPECT_FALSE(part->is_valet_flash()) << row.kind;
  }
}

}  // namespace direction_test
