// Placing, raising and changing a figure through the facade: the cell and
// the marker's cell change together, the height stays, unset values change
// nothing, and another look takes the marker kind asked for.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include "battle/interface/actor/actor.h"
#include "operations_fixture.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "stratum/grid/coordinates.h"

namespace placing_test {

using plovik::Interface::cell_t;

// Compares each component with a small tolerance for rounding. A NaN in either vector fails the
// check.
void expect_at(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.z, expected.z);
}

class Placing : public operations_test::OperationsFixture {};

TEST_F(Placing, AFigureMovesToTheCellAtItsHeightWithItsMarker) {
  const auto figure = add(5, actor_rows::kSlime, {2, 3});
  D3DXVECTOR3 expected = plovik::stratum::world_of_point({2, 3});
  expected.y = 1.5f;
  // The height is raised before the move, so the move has to carry it over; a plain copy of the
  // cell's position would lose it.
  run(screen().set_actor_height(5, 1.5f));
  expect_at(figure->ground_position(), expected);

  run(screen().place_actor(5, {3, 4}));
  expected = plovik::stratum::world_of_point({3, 4});
  expected.y = 1.5f;
  expect_at(figure->ground_position(), expected);
  // The body that is drawn must move along with the figure's own ground position.
  expect_at(figure->puppet->body->position, expected);
  EXPECT_EQ(figure->marker.cell, (cell_t{3, 4}));
}

TEST_F(Placing, UnsetValuesLeaveTheFigureWhereItIs) {
  const auto figure = add(5, actor_rows::kSlime, {2, 3});
  const D3DXVECTOR3 ground = figure->ground_position();
  // INT_MIN marks a coordinate as not given. The other one is valid and differs from the present
  // cell, so a place applied by halves would show in the checks below.
  run(screen().place_actor(5, {3, INT_MIN}));
  run(screen().place_actor(5, {INT_MIN, 4}));
  // If the NaN were stored as the height, the comparison of y would fail.
  run(screen().set_actor_height(5, std::nanf("")));
  expect_at(figure->ground_position(), ground);
  EXPECT_EQ(figure->marker.cell, (cell_t{2, 3}));
}

TEST_F(Placing, AnotherLookTakesTheMarkerKindAskedForOrTheFirstOne) {
  const auto figure = add(5, actor_rows::kSlime);
  run(screen().modify_actor(5, actor_rows::kSprite, 3.0f, false, 4));
  EXPECT_EQ(figure->actor_kind, actor_rows::kSprite);
  EXPECT_FLOAT_EQ(figure->scale_now, 3.0f);
  EXPECT_EQ(figure->marker.kind, 4);
  // A marker kind of 0 does not mean kind 0 but a return to the base kind.
  run(screen().modify_actor(5, actor_rows::kSlime, 1.0f, true, 0));
  EXPECT_EQ(figure->actor_kind, actor_rows::kSlime);
  EXPECT_EQ(figure->marker.kind, figure->marker.base_kind) << "0 gives the first kind back";
  // The base kind must still be 7 after the change to kind 4; otherwise the comparison above could
  // hold with the wrong kind on both sides.
  EXPECT_EQ(figure->marker.base_kind, 7);
}

}  // namespace placing_test
