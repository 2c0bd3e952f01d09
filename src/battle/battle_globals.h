// The battle's own script globals, set once in each Lua state the script
// host opens: queries of the owned valets and the party, the youriki rank
// trials, and two functions old scripts still call that do nothing.
#pragma once

struct lua_State;

namespace plovik::battle {

// Sets "BTL_GetZakoLevel", "BTL_GetValets", "BTL_GetParty",
// "BTL_GetBuildUpCost", "BTL_ResetDisableZako",
// "BTL_TrySetValetYourikiRank" and "BTL_TryAddValetYourikiRank"; a second
// call on the same state changes nothing. Null does nothing.
void bind_battle_globals(lua_State* lua);

}  // namespace plovik::battle
