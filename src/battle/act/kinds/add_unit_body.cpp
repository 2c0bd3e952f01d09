// A unit's figure put on the field in play; in mode 1 it drops from above
// into place with a burst of light.
#include <memory>

#include "battle/act/kinds/bodies.h"
#include "battle/act/support/effect_at.h"
#include "battle/battle_screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace add_unit_body {

constexpr int32_t kFallingMode = 1;
constexpr float kFallHeight = 10.0f;
constexpr double kFallRate = 1.0;
constexpr int32_t kLandingEffect = 41;

}  // namespace add_unit_body

node_ptr body(add_unit_actor_t& order, Interface::interface_t& screen, node_ptr after) {
  using namespace add_unit_body;
  // A unit gone before its turn came leaves no figure to put up.
  const std::shared_ptr<unit::unit_t> unit = order.unit.lock();
  if (!unit) return after;
  node_ptr node = system_t::implement_t::queue_unit_figure(screen, after, *unit);
  if (order.mode == kFallingMode) {
    node = driver::push(node, screen.set_actor_height(unit->id(), kFallHeight));
    node = driver::push(node, screen.subside(unit->id(), kFallRate));
    driver::push(node, effect_at(screen, kLandingEffect, *unit));
  }
  return after;
}

}  // namespace plovik::battle::act
