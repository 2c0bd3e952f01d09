// Units that follow the player: the follow check, its found and lost outcomes
// (order-list and act forms), the follow token, and the unit operations whose
// bodies are the rules' (actor sync, the pending-action flags, hidden, the
// exit and trail lists); the developer console's enemy clearing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

inline constexpr int32_t kFollowNothing = 0;
inline constexpr int32_t kFollowFound = 1;
inline constexpr int32_t kFollowLost = 2;

// 0 nothing, 1 found (the player is within 4 cells), 2 lost (out of reach for
// more than one turn, or at once with `force`).
int32_t check_follow(unit::unit_t& unit, bool force);

// Marks the unit found and, when it holds no follow token, gives it one with a
// hide order aimed at it (or at `second` while the screen still shows the unit).
void on_follow_found(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* second);
void on_follow_found(unit::unit_t& unit, act::action_t& action);
// Takes the follow token away (shown again with `show`, else discarded, aimed
// at `second` when given) and clears the found mark.
void on_follow_lost(unit::unit_t& unit, act::order_list_t& orders, bool show, unit::unit_t* second);
void on_follow_lost(unit::unit_t& unit, act::action_t& action, bool show);

// The unit follows the player and its decision log has it found.
bool follow_lost(unit::unit_t& unit);
// The unit's follow token when follow_lost holds (made when missing), else empty.
std::shared_ptr<void> follow_token_of(unit::unit_t& unit);

// Attaches the unit's display reference to its figure on the battle screen;
// the player first attaches its sight's scope token.
void sync_actor(unit::unit_t& unit);

// The player's pending extra action (cleared first without passive 27).
uint8_t pc_flag(unit::player_unit_t& player);
void clear_pc_flag(unit::player_unit_t& player);
// The decision log's state value (cleared first without passive 28).
int32_t ai_flag(unit::unit_t& unit);
// An enemy whose own passive map holds the hiding entry; others are never hidden.
bool hidden(unit::unit_t& unit);
// The decision log's remembered exits, newest first (valets and enemies).
std::vector<int32_t> exit_list(unit::unit_t& unit);
// The decision log's trail, newest first.
std::vector<int32_t> trail_list(unit::unit_t& unit);

// Takes every enemy off the floor: the kind-4 floor objects first, then the
// ordinary enemies, then the bosses, each handed to the defeated-enemy handling.
act::order_list_t clear_enemies(system_t& battle);

// Fills the follow entries of the rules table (the follow check and its
// outcomes, the unit operations above, the console's enemy clearing) and the
// turn hooks' follow outcomes.
void register_follow(rules_table_t& rules);

}  // namespace plovik::battle::logic
