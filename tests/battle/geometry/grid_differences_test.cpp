// Whether two areas differ and the difference of two float grid points.
#include "battle/geometry/grid_differences.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace grid_differences_test {

using plovik::Interface::cell_differs;
using plovik::Interface::point2_sub;
using area_t = plovik::h_rect_t<int>;
using point_t = plovik::horizontal_t<float>;

// Each differing row but the last changes a single coordinate, so a comparison that left one out
// would fail on exactly that row. The unset area must differ from a set one yet equal another
// unset one.
TEST(GridDifferencesTest, AreasDifferInAnyOneCoordinate) {
  const area_t base{2, 3, 4, 5};
  struct case_t {
    area_t other;
    bool differs;
  } cases[] = {
      {{2, 3, 4, 5}, false}, {{9, 3, 4, 5}, true}, {{2, 9, 4, 5}, true},
      {{2, 3, 9, 5}, true},  {{2, 3, 4, 9}, true}, {area_t{}, true},
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(cell_differs(base, c.other), c.differs) << c.other.x0 << "," << c.other.y0;
    // The answer may not depend on which area comes first.
    EXPECT_EQ(cell_differs(c.other, base), c.differs);
  }
  // Two unset areas are the same area.
  EXPECT_FALSE(cell_differs(area_t{}, area_t{}));
}

// The second point is taken from the first, axis by axis: 5.5 - 2 is 3.5 and 1 - 3.5 is -2.5. A
// NaN stays on its own axis, so the unset x does not spoil y.
TEST(GridDifferencesTest, PointDifferenceKeepsItsOrderAndNaN) {
  const point_t d = point2_sub({5.5f, 1.0f}, {2.0f, 3.5f});
  EXPECT_FLOAT_EQ(d.x, 3.5f);
  EXPECT_FLOAT_EQ(d.y, -2.5f);
  const point_t unset = point2_sub({NAN, 1.0f}, {2.0f, 3.0f});
  EXPECT_TRUE(std::isnan(unset.x));
  EXPECT_FLOAT_EQ(unset.y, -2.0f);
}

}  // namespace grid_differences_test
