// What the map and alarm kinds share: the battle a use runs in, and their
// log line, a battle message at the action's fourth timing point unless its
// text is empty.
#pragma once

#include <utility>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/use/action_base.h"
#include "battle/mode/battle_mode.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic::map_lines {

// The user's battle, else the act action's.
inline system_t::implement_t* battle_of(const action_t& kind) {
  if (kind.system) return kind.system;
  return kind.act ? kind.act->system : nullptr;
}

inline void log(act::action_t& act, const plovik::battle::message_t& message) {
  act::text_t line = to_string_t(message.str());
  if (!line.empty()) act.push_show_log<4>(std::move(line));
}

}  // namespace plovik::battle::logic::map_lines
