// The follow update over the followers list.
#include "battle/logic/helpers/follow_update.h"

#include <algorithm>
#include <memory>

#include "battle/link_call.h"
#include "battle/logic/follow/follow.h"
#include "battle/logic/helpers/leave_handling.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/follow.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"

namespace plovik::battle::logic {

namespace {

// The forced follow check.
constexpr int32_t kForced = 1;
constexpr int32_t kFound = 1;
constexpr int32_t kLost = 2;

// Calls `visit` for each live follower that follows (held for the call),
// then erases the entries whose unit has gone. By index: a call may add
// followers, which are visited too.
template <class Visit>
void walk_followers(Visit&& visit) {
  auto& list = unit::followers();
  for (size_t i = 0; i < list.size(); ++i) {
    const std::shared_ptr<unit::unit_t> held = list[i].lock();
    auto* npc = dynamic_cast<unit::npc_unit_t*>(held.get());
    if (npc && npc->follows) visit(*npc);
  }
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
}

}  // namespace

void update_followers(act::order_list_t& out) {
  walk_followers([&](unit::npc_unit_t& npc) {
    const auto player = npc.owner ? npc.owner->player_unit() : nullptr;
    unit::update_follow(npc, kForced, out, player.get());
  });
}

void update_followers(act::action_t& action) {
  walk_followers([&](unit::npc_unit_t& npc) {
    if (npc.follow_state < 0) npc.follow_state = 1;  // it is on the list already
    const int32_t found =
        call_or(rules_table().check_follow, int32_t{0}, static_cast<unit::unit_t&>(npc), kForced);
    if (found == kFound) {
      if (turn_hooks().follow_found_act) turn_hooks().follow_found_act(npc, action);
    } else if (found == kLost) {
      on_follow_lost(npc, action, false);
    }
  });
}

}  // namespace plovik::battle::logic
