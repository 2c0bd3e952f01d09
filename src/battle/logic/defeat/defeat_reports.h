// The report hooks that write a fall's gains into a use's act action, and
// the battle messages they use.
#pragma once

#include <cstdint>

#include "battle/logic/defeat/defeat_accounting.h"
#include "plib/basic_string.h"

namespace plovik::battle::logic {

using text_t = basic_string_t<char>;

inline constexpr int32_t kExperienceMessage = 33;
inline constexpr int32_t kPlayerExperienceMessage = 229;  // the removal's form: names the fallen enemy
inline constexpr int32_t kYourikiMessage = 251;
inline constexpr int32_t kMoneyMessage = 273;

// Battle message `message_id` with the unit's coloured name and the amount.
text_t defeat_line(int32_t message_id, unit::unit_t& unit, int32_t amount);

// Hooks that record into `use`: lines at the end of the action, the level,
// DP and held-unit records, dropped items falling after `flight` seconds.
// The removal's form names the fallen enemy in the player's experience line
// and hands its placed items to the action.
defeat_hooks_t action_hooks(act::action_t& use, bool removed_form, double flight);

}  // namespace plovik::battle::logic
