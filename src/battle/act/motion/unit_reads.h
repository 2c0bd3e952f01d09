// What the motion parts read of the action's user and subjects, in one
// place: the user's live battle unit gives its race, facing, flag word and
// silence; the records give the rest.
#pragma once

#include <cstdint>

#include "battle/logic/orders/records.h"

namespace plovik::battle::act {

class action_t;

int32_t race_of(const user_t& user);
int32_t race_of(const subject_t& subject);
// The user's flag word: bit 0 the player's unit, bit 1 a valet.
int32_t flag_word(const user_t& user);
// The user's facing, 0 to 7.
int32_t facing_of(const user_t& user);
// Holds the passive 0x24000005: speaks no voice.
bool is_silent(const user_t& user);
bool is_silent(const subject_t& subject);
// The user takes part beyond its motion: it moved in the action (its first
// cell changed).
bool user_engaged(const action_t& action);
// The thrown figure's erase flag: 1 when it vanished on a unit it hit.
int32_t projectile_erase_flag(const action_t& action);

}  // namespace plovik::battle::act
