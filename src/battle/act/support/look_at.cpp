/*
 * Forwards camera requests to the screen, filling in a NaN height where the caller gives none.
 */
#include "battle/act/support/look_at.h"

#include <limits>

#include "battle/battle_screen.h"

namespace plovik::battle::act {
namespace {

// No height: the screen puts the look-at point on the ground.
constexpr float kNoHeight = std::numeric_limits<float>::quiet_NaN();

}  // namespace

node_ptr look_at_area(Interface::interface_t& screen, const area4_t& area) {
  return screen.look_at_area(area, kNoHeight);
}

node_ptr look_at_area(Interface::interface_t& screen, const area4_t& area, float height) {
  return screen.look_at_area(area, height);
}

node_ptr look_at_cell(Interface::interface_t& screen, float rate, horizontal_t<int> cell) {
  // The rate comes before the cell in this function but last in the screen's call, after the
  // height; both are floats, so swapping them would still compile.
  return screen.look_at_cell(cell, kNoHeight, rate);
}

node_ptr look_at_point(Interface::interface_t& screen, horizontal_t<float> point) {
  return look_at_point(screen, point, kNoHeight);
}

node_ptr look_at_point(Interface::interface_t& screen, horizontal_t<float> point, float height) {
  return screen.look_at_point(point.x, point.y, height);
}

}  // namespace plovik::battle::act
