// The follow check and its found and lost outcomes.
#include "battle/logic/follow/follow.h"

#include "battle/display_token.h"
#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/replace/replacement.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/npc_unit.h"

namespace plovik::battle::logic {
namespace follow_local {

// Within this grid distance of the player a follower is found.
constexpr int32_t kFollowReach = 4;
// The old token of a follower shown again goes this long after the show.
constexpr double kTokenWait = 0.1;
// What the screen's hide and show take besides the token: at once, not the
// next one at once, the follow key.
constexpr bool kAtOnce = true;
constexpr bool kNextAtOnce = false;
constexpr int32_t kFollowKey = 1;

unit::npc_unit_t* follower(unit::unit_t& unit) { return dynamic_cast<unit::npc_unit_t*>(&unit); }

// decision_log_of runs before `ai_log` is read, and the callers still test the result for null.
ai_t* follower_log(unit::unit_t& unit) {
  unit::decision_log_of(unit);
  return unit.ai_log.get();
}

void set_found(unit::unit_t& unit, bool found) {
  if (ai_t* log = follower_log(unit)) log->follow_found = found ? 1 : 0;
}

act::node_ptr token_node(const std::shared_ptr<void>& token) {
  // The cast is unchecked, so `rules_ref` must hold nothing but a driver::node_t. The result
  // shares ownership with it.
  return std::static_pointer_cast<driver::node_t>(token);
}

// The follower's token, made when it holds none; null for a unit that cannot follow.
act::node_ptr ensure_token(unit::unit_t& unit) {
  unit::npc_unit_t* npc = follower(unit);
  if (!npc) return nullptr;
  if (!npc->rules_ref) npc->rules_ref = new_display_token();
  return token_node(npc->rules_ref);
}

// Takes the follower's token away; null when it held none.
act::node_ptr take_token(unit::unit_t& unit) {
  unit::npc_unit_t* npc = follower(unit);
  if (!npc || !npc->rules_ref) return nullptr;
  // The node is copied out before the reset, so it lives on in the caller's hands until a discard
  // order takes it over.
  act::node_ptr token = token_node(npc->rules_ref);
  npc->rules_ref.reset();
  return token;
}

bool holds_token(unit::unit_t& unit) {
  const unit::npc_unit_t* npc = follower(unit);
  return npc && npc->rules_ref;
}

}  // namespace follow_local
using namespace follow_local;

// Gives found, lost or nothing without touching the token or `follow_found`; the on_follow_
// functions apply the outcome.
int32_t check_follow(unit::unit_t& unit, bool force) {
  unit::npc_unit_t* npc = follower(unit);
  if (!npc || !npc->follows || !unit.owner) return kFollowNothing;
  system_t::implement_t& battle = *unit.owner;
  ai_t* log = follower_log(unit);
  const int64_t turn = battle.turn;
  const bool started = !battle.first_turn;
  // A newly placed follower is measured at once; others wait until turn 1 is past or `first_turn`
  // is clear. The placement mark is used up even when the player turns out to be too far away.
  if (npc->just_placed || turn > 1 || started) {
    npc->just_placed = 0;
    const auto player = battle.player();
    if (player && grid_distance(unit.area(), player->area()) <= kFollowReach) {
      // Remembers the turn of the latest contact, from which the grace period below is counted.
      if (log) log->follow_turn = static_cast<uint32_t>(battle.turn);
      return kFollowFound;
    }
  }
  if (force) return kFollowLost;
  // One missed turn is forgiven: last found on turn 5, turn 6 gives nothing (6 < 6 fails) and turn
  // 7 gives lost. With no log the count starts from 0, so turn 2 is already lost. The sum is
  // 64-bit, so adding 1 cannot wrap the 32-bit field.
  const int64_t seen = log ? int64_t{log->follow_turn} : 0;
  return seen + 1 < turn ? kFollowLost : kFollowNothing;
}

void on_follow_found(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* second) {
  set_found(unit, true);
  // A held token means the unit was already given one, so repeated finds push no second hide. The
  // found mark is set before this either way.
  if (holds_token(unit)) return;
  const act::node_ptr token = ensure_token(unit);
  if (!token) return;
  // Aimed at the second unit unless the screen still plays the unit's own figure.
  const auto& busy = replace_links().figure_busy;
  // With a second unit and no `figure_busy` hook installed, the order is aimed at the second unit.
  const bool own = !second || (busy && busy(unit));
  const act::toppable_t::form_t form = own ? act::synced(unit.id()) : act::plain(second->id());
  // The order and the unit share one token, which lets on_follow_lost discard that same node
  // later.
  orders.push_back(std::make_shared<act::hide_t>(form, unit.id(), token, kAtOnce, kNextAtOnce, kFollowKey));
}

void on_follow_found(unit::unit_t& unit, act::action_t& action) {
  set_found(unit, true);
  if (holds_token(unit)) return;
  const act::node_ptr token = ensure_token(unit);
  if (!token) return;
  // The action form carries the unit and token as a list entry and has no second unit to aim at.
  action.push<act::hides_so<7>>(std::vector<act::token_entry_t>{{unit.id(), token}}, kAtOnce, kNextAtOnce,
                                kFollowKey);
}

void on_follow_lost(unit::unit_t& unit, act::order_list_t& orders, bool show, unit::unit_t* second) {
  // Without a token there is nothing to show or discard, and only the found mark is cleared at the
  // end.
  if (act::node_ptr old = take_token(unit)) {
    if (show) {
      const unit::unit_id_t id = unit.id();
      // The show needs a token of its own. It is never stored in the unit, so it has to be
      // discarded here too, after the old one.
      act::node_ptr fresh = new_display_token();
      orders.push_back(
          std::make_shared<act::show_t>(act::synced(id), id, fresh, kAtOnce, kNextAtOnce, kFollowKey));
      orders.push_back(std::make_shared<act::waited_discard_t>(act::synced(id), std::move(old), kTokenWait));
      // `fresh` is moved only in this last order, because the show above still needs its copy.
      orders.push_back(std::make_shared<act::discard_t>(act::synced(id), std::move(fresh)));
    } else {
      // Nothing is shown, so the old token goes without a wait, in an order aimed at the second
      // unit when there is one.
      const unit::unit_id_t target = second ? second->id() : unit.id();
      orders.push_back(std::make_shared<act::discard_t>(act::plain(target), std::move(old)));
    }
  }
  set_found(unit, false);
}

void on_follow_lost(unit::unit_t& unit, act::action_t& action, bool show) {
  if (act::node_ptr old = take_token(unit)) {
    if (show) {
      act::node_ptr fresh = new_display_token();
      action.push<act::shows_so<3>>(std::vector<act::token_entry_t>{{unit.id(), fresh}}, kAtOnce, kNextAtOnce,
                                    kFollowKey);
      // Unlike the order list form, no wait is passed for the old token; it is pushed ahead of the
      // fresh one.
      action.push<act::discard_object_t<6>>(std::move(old));
      action.push<act::discard_object_t<6>>(std::move(fresh));
    } else {
      action.push<act::discard_object_t<3>>(std::move(old));
    }
  }
  set_found(unit, false);
}

// True while a following unit's log still has `follow_found` set, the mark on_follow_found leaves
// and on_follow_lost clears.
bool follow_lost(unit::unit_t& unit) {
  const unit::npc_unit_t* npc = follower(unit);
  if (!npc || !npc->follows) return false;
  const ai_t* log = follower_log(unit);
  return log && log->follow_found != 0;
}

std::shared_ptr<void> follow_token_of(unit::unit_t& unit) {
  if (!follow_lost(unit)) return {};
  // May create the token and store it in the unit without pushing a hide; a later on_follow_found
  // then sees it held and pushes none either.
  return ensure_token(unit);
}

}  // namespace plovik::battle::logic
