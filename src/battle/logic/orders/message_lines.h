// Battle messages written as log lines of an act action: the text at a
// timing point, left out when the text table has none for the message.
#pragma once

#include <cstdint>
#include <utility>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {

// The message's text as a line at timing point N; false when it is empty.
template <int N>
bool push_message_line(act::action_t& act, const message_t& message) {
  act::text_t line = to_string_t(message.str());
  if (line.empty()) return false;
  act.push_show_log<N>(std::move(line));
  return true;
}

// Message `id` with the unit's coloured name, as a line at timing point N.
template <int N>
bool push_unit_line(act::action_t& act, int32_t id, unit::unit_t& unit) {
  message_t message(id, 0);
  return push_message_line<N>(act, unit::coloured_name(message, unit));
}

}  // namespace plovik::battle::logic
