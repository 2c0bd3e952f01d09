#include "battle/act/timeline/timeline.h"

#include <cmath>

#include "battle/act/support/makers.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {
namespace {

// Half B's base: a wait on queue 2 for a token that a callback after the
// wait node drops.
node_ptr second_base(Interface::interface_t& screen, const node_ptr& base) {
  auto token = make_token();
  node_ptr wait = driver::push(screen.driver_b(), screen.wait_watch(token));
  driver::push(base, screen.callback(std::move(token)));
  return wait;
}

void delete_timeline(timeline_t* timeline) { delete timeline; }

}  // namespace

node_ptr timeline_t::half_t::at(double t) {
  // A time that is no number, or infinite, would make a wait that never
  // ends and hold its queue for good: what hangs at it goes on the base.
  if (!std::isfinite(t)) return base_;
  node_ptr& node = nodes_[t];
  if (!node) node = driver::push(base_, screen_->wait_time(t));
  return node;
}

void timeline_t::half_t::rebase(double t) {
  if (!std::isfinite(t)) return;
  base_ = driver::push(base_, screen_->wait_time(t));
  nodes_.clear();
}

timeline_t::timeline_t(Interface::interface_t& screen, node_ptr base)
    : a(screen, base), b(screen, second_base(screen, base)) {}

std::pair<node_ptr, node_ptr> timeline_t::nodes_at(double t) { return {a.at(t), b.at(t)}; }

void timeline_t::rebase(double t) {
  a.rebase(t);
  b.rebase(t);
}

timeline_t& make_timeline(action_t& action, Interface::interface_t& screen, node_ptr base) {
  action.timeline = decltype(action.timeline)(new timeline_t(screen, std::move(base)), &delete_timeline);
  return *action.timeline;
}

}  // namespace plovik::battle::act
