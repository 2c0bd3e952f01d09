// The suborders that bring figures onto the field at the action's moments: a
// called or summoned unit's figure with its entrance, and the items an
// action drops, which rise and fall back once the action lets them go.
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/suborders/moment.h"
#include "battle/act/suborders/suborders.h"
#include "battle/act/support/effect_at.h"
#include "battle/act/support/makers.h"
#include "battle/battle_screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace arrival_suborders {

// The entrances by mode: 1 falls from above into a burst of light, 2 and 3
// appear behind an effect, 4 shows after a second hidden; any other appears.
constexpr int32_t kFallMode = 1;
constexpr int32_t kFirstEffectMode = 2;
constexpr int32_t kSecondEffectMode = 3;
constexpr int32_t kHiddenMode = 4;
constexpr float kFallHeight = 10.0f;
constexpr double kFallRate = 1.0;
constexpr int32_t kLandingEffect = 41;
constexpr int32_t kFirstEffect = 34;
constexpr int32_t kSecondEffect = 31;
constexpr double kBehindEffect = 0.2;
constexpr double kHiddenFor = 1.0;
// The new figure's footer shows the HP gauge.
constexpr int32_t kGaugeFooter = 0;
// Behind every request of its own kind: the lowest key wins.
constexpr int32_t kOwnOrderKey = -1;

// A dropped item rises this high and falls back at the normal rate.
constexpr float kItemRise = 1.5f;
constexpr double kItemFallRate = 1.0;

// The entrance of the figure after `at`; the node the rest follows.
node_ptr enter(add_actor_t& order, Interface::interface_t& screen, const node_ptr& at, unit::unit_t& unit) {
  using implement_t = system_t::implement_t;
  // The suborder gives its references up to the command.
  const auto discard = [&] {
    std::vector<node_ptr> handed = std::move(order.discards);
    order.discards.clear();
    return screen.discard(std::move(handed));
  };
  switch (order.mode) {
    case kFallMode: {
      implement_t::queue_unit_figure(screen, at, unit);
      node_ptr node = driver::push(at, screen.set_actor_height(order.unit, kFallHeight));
      node = driver::push(node, discard());
      node = driver::push(node, screen.subside(order.unit, kFallRate));
      driver::push(node, effect_at(screen, kLandingEffect, unit));
      return at;
    }
    case kFirstEffectMode:
    case kSecondEffectMode: {
      const int32_t effect = order.mode == kFirstEffectMode ? kFirstEffect : kSecondEffect;
      const node_ptr shown = driver::push(at, effect_at(screen, effect, unit));
      driver::push(shown, discard());
      const node_ptr wait = driver::push(at, screen.wait_time(kBehindEffect));
      implement_t::queue_unit_figure(screen, wait, unit);
      return wait;
    }
    default:
      driver::push(at, discard());
      implement_t::queue_unit_figure(screen, at, unit);
      if (order.mode == kHiddenMode) {
        // The figure is held hidden for a second by a token the wait drops.
        const std::shared_ptr<int32_t> token = make_token();
        driver::push(at, screen.hide_actor(order.unit, token, true, false, kOwnOrderKey));
        const node_ptr wait = driver::push(at, screen.wait_time(kHiddenFor));
        driver::push(wait, screen.callback(std::shared_ptr<void>(token)));
      }
      return at;
  }
}

}  // namespace arrival_suborders

void run(add_actor_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  using namespace arrival_suborders;
  // A unit gone before the moment came leaves no figure to put up.
  const std::shared_ptr<unit::unit_t> unit = order.unit_object.lock();
  if (!unit) return;
  const node_ptr node = enter(order, screen, node_at(timeline.b, times.react), *unit);
  if (!order.hidden_while.expired())
    driver::push(node, screen.hide_actor(order.unit, order.hidden_while, true, false, kOwnOrderKey));
  const node_ptr footer =
      driver::push(node, screen.footer_gauge(order.unit, kGaugeFooter, order.hp_after, order.hp_maximum));
  driver::push(footer, screen.set_conditions(order.unit, order.conditions, aura_requests_of(order.auras)));
}

void run(drop_items_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  using namespace arrival_suborders;
  // C: the action's object is released; each item falls only once C has run
  // and its own rise has gone.
  const node_ptr released = driver::push(node_at(timeline.b, times.late),
                                         screen.callback(std::shared_ptr<void>(std::move(order.object))));
  order.object.reset();
  for (const auto& [unit, weak_node] : order.items) {
    const node_ptr item_node = weak_node.lock();
    const node_ptr risen =
        driver::push(item_node ? item_node : released, screen.set_actor_height(unit, kItemRise));
    const node_ptr gate = driver::push(screen.driver_b(), node_ptr(make_stopper(released, risen)));
    driver::push(gate, screen.subside(unit, kItemFallRate));
  }
}

}  // namespace plovik::battle::act
