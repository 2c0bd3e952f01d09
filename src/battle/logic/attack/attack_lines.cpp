/*
 * Composes the battle messages of an attack and appends them to the act's log, where an empty text
 * leaves no order behind.
 */
#include "battle/logic/attack/attack_lines.h"

#include <cstdlib>

#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {

act::text_t amount_line(int32_t id, unit::unit_t& unit, int32_t number) {
  message_t message(id, 0);
  // The sign is dropped, so -12 is written as 12 and the message id has to carry the direction.
  unit::coloured_name(message, unit).replace_num(number < 0 ? -number : number).replace_col(L"[]");
  return to_string_t(message.str());
}

bool push_line(act::action_t& act, const act::text_t& line, std::shared_ptr<bool> skip) {
  if (line.empty()) return false;
  act.push_show_log<4>(line)->skip = std::move(skip);
  return true;
}

void push_amount_line(act::action_t& act, int32_t id, unit::unit_t& unit, int32_t number) {
  push_line(act, amount_line(id, unit, number));
}

}  // namespace plovik::battle::logic
