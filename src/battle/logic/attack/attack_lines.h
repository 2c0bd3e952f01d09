// The log lines of the attack and its hit reactions: a unit's name, a number
// and the default colour, pushed as log orders of the act action.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"

namespace plovik::battle::logic {

// The battle messages of the attack and its hit reactions.
enum attack_message : int32_t {
  kTpDrainLine = 19,
  kCriticalLine = 21,
  kStrongLine = 22,
  kSmallDamageLine = 23,  // a change below 1
  kGainLine = 26,         // any other change
  kNamedCounterLine = 218,
  kPassiveKillMessage = 222,
  kCriticalItemLine = 238,
};

// The reaction codes a hit leaves on a subject for the presentation.
enum attack_reaction : int32_t {
  kOptionReaction = 12,
  kPinchReaction = 15,
  kFellReaction = 16,
  kSideFellReaction = 17,
};

// Battle message `id` with the unit's coloured name, |number| and the default colour.
act::text_t amount_line(int32_t id, unit::unit_t& unit, int32_t number);
// Appends the line at timing 4 under a skip flag (none when `skip` is empty);
// nothing for an empty text. Whether it was appended.
bool push_line(act::action_t& act, const act::text_t& line, std::shared_ptr<bool> skip = {});
// Message 19 (TP drained) or 26 (HP recovered) and their like.
void push_amount_line(act::action_t& act, int32_t id, unit::unit_t& unit, int32_t number);

}  // namespace plovik::battle::logic
